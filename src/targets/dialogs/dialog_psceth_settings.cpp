#include "targets/dialogs/dialog_psceth_settings.h"

#include "ui_dialog_psceth_settings.h"
#include "widgets/prompts.h"

ZelDialogPscEthSettings::ZelDialogPscEthSettings(QWidget* parent, const PscEthSettings& settings)
    : ZelTargetSettingsDialog(parent), form_(std::make_unique<Ui::DialogPscEthSettingsBase>())
{
    form_->setupUi(this);
    set_up_common({form_->cb_activate, form_->le_script_file, form_->pb_select_script, form_->pb_popup_script,
                   form_->pb_help, form_->pb_ok, form_->pb_cancel},
                  "PscEthSettingsDialog", tr("Unable to open file `%1` for reading !\n"));
    for (QCheckBox* box : {form_->cb_local, form_->cb_remote_port})
        follow(box);
    form_->cb_activate->setChecked(settings.active);
    form_->le_script_file->setText(settings.script_file);
    form_->le_remote_ip->setText(settings.remote_address);
    form_->le_remote_port->setText(port_text(settings.remote_port));
    form_->cb_remote_port->setChecked(settings.remote_port_changed);
    form_->le_local_ip->setText(settings.local_address);
    form_->le_local_port->setText(port_text(settings.local_port));
    form_->cb_local->setChecked(settings.local_port_valid);
    status_changed();
}

ZelDialogPscEthSettings::~ZelDialogPscEthSettings() = default;

PscEthSettings ZelDialogPscEthSettings::settings() const
{
    return {.active = form_->cb_activate->isChecked(),
            .script_file = form_->le_script_file->text(),
            .remote_address = form_->le_remote_ip->text(),
            .local_address = form_->le_local_ip->text(),
            .remote_port = port_of(form_->le_remote_port->text()),
            .local_port = port_of(form_->le_local_port->text()),
            .local_port_valid = form_->cb_local->isChecked(),
            .remote_port_changed = form_->cb_remote_port->isChecked()};
}

bool ZelDialogPscEthSettings::configure(ZelSignalIf& interface, QWidget* parent)
{
    auto& psceth = dynamic_cast<ZelPscEthIf&>(interface);
    ZelDialogPscEthSettings dialog(parent, psceth.settings());
    return run_dialog(dialog) && psceth.apply_settings(dialog.settings());
}

void ZelDialogPscEthSettings::enable_connection(bool active)
{
    const bool local = active && form_->cb_local->isChecked();
    form_->le_local_ip->setEnabled(local);
    form_->le_local_port->setEnabled(local);
    form_->le_remote_ip->setEnabled(active);
    form_->le_remote_port->setEnabled(active && form_->cb_remote_port->isChecked());
}
