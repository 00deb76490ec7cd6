#include "targets/dialogs/target_dialogs.h"

#include "interfaces/signal_if_type.h"
#include "targets/dialogs/dialog_gio_settings.h"
#include "targets/dialogs/dialog_lj_settings.h"
#include "targets/dialogs/dialog_msx_settings.h"
#include "targets/dialogs/dialog_opc_settings.h"
#include "targets/dialogs/dialog_psceth_settings.h"
#include "targets/dialogs/dialog_udp_settings.h"
#include "targets/dialogs/dialog_usb_settings.h"
#include "targets/udp_if.h"

void register_target_dialogs(ZelSignalIfRegistry& registry)
{
    registry.set_settings_dialog(ZelGioIf::type_key, ZelDialogGioSettings::configure);
    registry.set_settings_dialog(ZelUdpIf::type_key, ZelDialogUdpSettings::configure);
    registry.set_settings_dialog(ZelPscEthIf::type_key, ZelDialogPscEthSettings::configure);
    registry.set_settings_dialog(ZelMsxIf::type_key, ZelDialogMsxSettings::configure);
    registry.set_settings_dialog(ZelUsbIf::type_key, ZelDialogUsbSettings::configure);
    registry.set_settings_dialog(ZelOpcWtIf::type_key, ZelDialogOpcWtSettings::configure);
    registry.set_settings_dialog(ZelLjIf::type_key, ZelDialogLjSettings::configure);
}
