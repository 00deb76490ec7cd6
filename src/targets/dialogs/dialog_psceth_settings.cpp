#include "targets/dialogs/dialog_psceth_settings.h"

#include "ui_dialog_psceth_settings.h"
#include "widgets/prompts.h"

ZelDialogPscEthSettings::ZelDialogPscEthSettings(QWidget* parent, const PscEthSettings& settings)
    : ZelTargetSettingsDialog(parent), form_(std::make_unique<Ui::DialogPscEthSettingsBase>())
{
    form_->setupUi(this);
    set_up_common({form_->cb_activate, form_->le_script_file, form_->pb_select_script, form_->pb_popup_script,
                   form_->pb_help, form_->pb_ok, form_->pb_cancel},
                  {form_->le_remote_ip, form_->le_remote_port, form_->cb_remote_port, form_->le_local_ip,
                   form_->le_local_port, form_->cb_local},
                  "PscEthSettingsDialog", tr("Unable to open file `%1` for reading !\n"));
    show(settings, &PscEthSettings::remote_port_changed);
}

ZelDialogPscEthSettings::~ZelDialogPscEthSettings() = default;

PscEthSettings ZelDialogPscEthSettings::settings() const
{
    return read(PscEthSettings{}, &PscEthSettings::remote_port_changed);
}

bool ZelDialogPscEthSettings::configure(ZelSignalIf& interface, QWidget* parent)
{
    auto& psceth = dynamic_cast<ZelPscEthIf&>(interface);
    ZelDialogPscEthSettings dialog(parent, psceth.settings());
    return run_dialog(dialog) && psceth.apply_settings(dialog.settings());
}

// The address is always needed; the port only when it is not the usual one.
void ZelDialogPscEthSettings::enable_connection(bool active)
{
    const bool local = active && form_->cb_local->isChecked();
    form_->le_local_ip->setEnabled(local);
    form_->le_local_port->setEnabled(local);
    form_->le_remote_ip->setEnabled(active);
    form_->le_remote_port->setEnabled(active && form_->cb_remote_port->isChecked());
}
