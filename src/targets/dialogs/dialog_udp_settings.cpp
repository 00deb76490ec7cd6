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
                  {form_->le_remote_ip, form_->le_remote_port, form_->cb_remote, form_->le_local_ip,
                   form_->le_local_port, form_->cb_local},
                  "UdpSettingsDialog", tr("Unable to open file `%1` for reading !\n"));
    show(settings, &PacketIfSettings::remote_port_valid);
}

ZelDialogUdpSettings::~ZelDialogUdpSettings() = default;

PacketIfSettings ZelDialogUdpSettings::settings() const
{
    return read(PacketIfSettings{}, &PacketIfSettings::remote_port_valid);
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
