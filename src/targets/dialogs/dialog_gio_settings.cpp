#include "targets/dialogs/dialog_gio_settings.h"

#include "targets/dialogs/gio_unit_table.h"
#include "ui_dialog_gio_settings.h"
#include "widgets/prompts.h"

ZelDialogGioSettings::ZelDialogGioSettings(QWidget* parent, const PacketIfSettings& settings, const GioUnits& units)
    : ZelTargetSettingsDialog(parent), given_(settings), form_(std::make_unique<Ui::DialogGioSettingsBase>())
{
    form_->setupUi(this);
    table_ = new ZelDialogGioSettingsTable(form_->tab_units);
    delete form_->units_layout->replaceWidget(form_->table_units, table_);
    delete form_->table_units;
    table_->set_units(units);
    set_up_common({form_->cb_activate, form_->le_script_file, form_->pb_select_script, form_->pb_popup_script,
                   form_->pb_help, form_->pb_ok, form_->pb_cancel},
                  "GioSettingsDialog");
    follow(form_->cb_remote);
    form_->cb_activate->setChecked(settings.active);
    form_->le_script_file->setText(settings.script_file);
    form_->le_remote_ip->setText(settings.remote_address);
    form_->le_remote_port->setText(port_text(settings.remote_port));
    form_->cb_remote->setChecked(settings.remote_port_valid);
    status_changed();
}

ZelDialogGioSettings::~ZelDialogGioSettings() = default;

PacketIfSettings ZelDialogGioSettings::settings() const
{
    PacketIfSettings chosen = given_;
    chosen.active = form_->cb_activate->isChecked();
    chosen.script_file = form_->le_script_file->text();
    chosen.remote_address = form_->le_remote_ip->text();
    chosen.remote_port = port_of(form_->le_remote_port->text());
    chosen.remote_port_valid = form_->cb_remote->isChecked();
    return chosen;
}

GioUnits ZelDialogGioSettings::units() const
{
    return table_->units();
}

bool ZelDialogGioSettings::configure(ZelSignalIf& interface, QWidget* parent)
{
    auto& gio = dynamic_cast<ZelGioIf&>(interface);
    ZelDialogGioSettings dialog(parent, gio.settings(), gio.units());
    return run_dialog(dialog) && gio.apply(dialog.settings(), dialog.units());
}

void ZelDialogGioSettings::enable_connection(bool active)
{
    const bool remote = active && form_->cb_remote->isChecked();
    form_->le_remote_ip->setEnabled(remote);
    form_->le_remote_port->setEnabled(remote);
}
