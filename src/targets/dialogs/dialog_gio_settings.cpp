/*
 * Lets the user edit a copy of a GIO interface's settings and units, and passes the result to the
 * interface only after the dialog has been confirmed. The units live in a table of their own, put
 * in place of the form's.
 */
#include "targets/dialogs/dialog_gio_settings.h"

#include "targets/dialogs/gio_unit_table.h"
#include "ui_dialog_gio_settings.h"
#include "widgets/prompts.h"

ZelDialogGioSettings::ZelDialogGioSettings(QWidget* parent, const PacketIfSettings& settings, const GioUnits& units)
    : ZelTargetSettingsDialog(parent), given_(settings), form_(std::make_unique<Ui::DialogGioSettingsBase>())
{
    form_->setupUi(this);
    table_ = new ZelDialogGioSettingsTable(form_->tab_units);
    // `replaceWidget` hands back the old layout item, which the caller has to delete, and leaves
    // the old widget alive; hence two deletions. `form_->table_units` must not be used afterwards.
    delete form_->units_layout->replaceWidget(form_->table_units, table_);
    delete form_->table_units;
    table_->set_units(units);
    set_up_common({form_->cb_activate, form_->le_script_file, form_->pb_select_script, form_->pb_popup_script,
                   form_->pb_help, form_->pb_ok, form_->pb_cancel},
                  {form_->le_remote_ip, form_->le_remote_port, form_->cb_remote}, "GioSettingsDialog");
    show(settings, &PacketIfSettings::remote_port_valid);
}

// Defined here because `unique_ptr` needs the complete form class to delete it, and the header
// only declares that class.
ZelDialogGioSettings::~ZelDialogGioSettings() = default;

PacketIfSettings ZelDialogGioSettings::settings() const
{
    return read(given_, &PacketIfSettings::remote_port_valid);
}

GioUnits ZelDialogGioSettings::units() const
{
    return table_->units();
}

bool ZelDialogGioSettings::configure(ZelSignalIf& interface, QWidget* parent)
{
    // An interface of another class makes this cast throw `std::bad_cast`.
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
