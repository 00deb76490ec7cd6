#include "targets/dialogs/dialog_udp_settings.h"

#include "targets/udp_if.h"
#include "ui_dialog_udp_settings.h"
#include "widgets/prompts.h"

ZelDialogUdpSettings::ZelDialogUdpSettings(QWidget* parent, const PacketIfSettings& settings)
    : ZelTargetSettingsDialog(parent), form_(std::make_unique<Ui::DialogUdpSettingsBase>())
{
    form_->setupUi(this);
    set_up_common({form_->cb_activate, form_->le_script_file, form_->pb_select_script, form_->pb_popup_script,
                   form_->pb_help, form_->pb_ok, form_->pb_cancel},
                  "UdpSettingsDialog", tr("Unable to open file `%1` for reading !\n"));
    for (QCheckBox* box : {form_->cb_local, form_->cb_remote})
        follow(box);
    form_->cb_activate->setChecked(settings.active);
    form_->le_script_file->setText(settings.script_file);
    form_->le_remote_ip->setText(settings.remote_address);
    form_->le_remote_port->setText(port_text(settings.remote_port));
    form_->cb_remote->setChecked(settings.remote_port_valid);
    form_->le_local_ip->setText(settings.local_address);
    form_->le_local_port->setText(port_text(settings.local_port));
    form_->cb_local->setChecked(settings.local_port_valid);
    status_changed();
}

ZelDialogUdpSettings::~ZelDialogUdpSettings() = default;

PacketIfSettings ZelDialogUdpSettings::settings() const
{
    return {.active = form_->cb_activate->isChecked(),
            .script_file = form_->le_script_file->text(),
            .remote_address = form_->le_remote_ip->text(),
            .local_address = form_->le_local_ip->text(),
            .remote_port = port_of(form_->le_remote_port->text()),
            .local_port = port_of(form_->le_local_port->text()),
            .local_port_valid = form_->cb_local->isChecked(),
            .remote_port_valid = form_->cb_remote->isChecked()};
}

bool ZelDialogUdpSettings::configure(ZelSignalIf& interface, QWidget* parent)
{
    auto& udp = dynamic_cast<ZelPacketIf&>(interface);
    ZelDialogUdpSettings dialog(parent, udp.settings());
    return run_dialog(dialog) && udp.apply_settings(dialog.settings());
}

void ZelDialogUdpSettings::enable_connection(bool active)
{
    const bool local = active && form_->cb_local->isChecked();
    const bool remote = active && form_->cb_remote->isChecked();
    form_->le_local_ip->setEnabled(local);
    form_->le_local_port->setEnabled(local);
    form_->le_remote_ip->setEnabled(remote);
    form_->le_remote_port->setEnabled(remote);
}
