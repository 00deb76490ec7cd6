#include "app/registrations.h"

#include "can/dialogs/can_dialogs.h"
#include "can/protocols/message_protocol.h"
#include "can/registration.h"
#include "can/tp/transport_protocol.h"
#include "core/packets/packet_trace.h"
#include "diag/diag_if.h"
#include "diag/dialogs/dialog_diag_if_settings.h"
#include "diag/windows/diag_window.h"
#include "diag/windows/memory_window.h"
#include "ecudesc/fibex/database/fibex_format.h"
#include "flexray/dialogs/dialog_fr_settings.h"
#include "flexray/fr_if.h"
#include "interfaces/dialogs/dialog_serial_settings.h"
#include "interfaces/dialogs/dialog_system_settings.h"
#include "interfaces/dialogs/triggers/window_trigger_cond.h"
#include "interfaces/signal_if_type.h"
#include "interfaces/system/system_if.h"
#include "interfaces/triggers/trigger_cond_type.h"
#include "logging/frames/dialogs/log_dialogs.h"
#include "logging/signals/dialogs/output_dialogs.h"
#include "netdb/file_format.h"
#include "plugins/dialog_dll_settings.h"
#include "plugins/dll_if.h"
#include "simrec/dialog_simrec_settings.h"
#include "simrec/simrec_video.h"
#include "targets/dialogs/target_dialogs.h"
#include "targets/target_types.h"
#include "windows/panel/panel.h"
#include "windows/replay/can_replay.h"
#include "windows/scope/scope.h"
#include "windows/send/can_send.h"
#include "windows/statistics/bus_statistic.h"
#include "windows/trace/trace.h"
#include "windows/tune/tune.h"

// The order within each registry is the order in which menus and lists offer its entries.

namespace {

void register_file_formats()
{
    register_network_database_formats();
    register_fibex_format();
    register_log_facilities_with_dialogs();
    register_output_formats_with_dialogs();
}

void register_bus_support()
{
    register_can_providers();
    register_transport_protocols();
    register_message_protocols();
}

// Serial, RawSerial, CAN, CAN-RX, LIN, System, the network and device targets, FlexRay, SimRec, DLL and Diag.
void register_interface_types(ZelSignalIfRegistry& registry)
{
    register_serial_interface_types(registry);
    for (const char* type : {"Serial", "RawSerial"})
        registry.set_settings_dialog(type, ZelDialogSerialSettings::configure);
    register_can_interface_types(registry);
    register_can_dialogs(registry);
    registry.append(ZelSystemIf::type());
    registry.set_settings_dialog("System", ZelDialogSystemSettings::configure);
    register_target_interface_types(registry);
    register_target_dialogs(registry);
    registry.append(ZelFrIf::type());
    registry.set_settings_dialog(ZelFrIf::type_key, ZelDialogFrSettings::configure);
    register_simrec_interface_type(registry);
    registry.set_settings_dialog(ZelSimRecIf::type_key, ZelDialogSimRecSettings::configure);
    registry.append(ZelDllIf::type());
    registry.set_settings_dialog("DLL", ZelDialogDllIfSettings::configure);
    registry.append(ZelDiagIf::type());
    registry.set_settings_dialog(ZelDiagIf::type_key, ZelDialogDiagIfSettings::configure);
}

} // namespace

// Statistics, CanSend, CanReplay, Trace, Scope, Tune, panel, PacketTrace, DiagWindow, MemoryWindow and SimRecVideo.
void register_window_types()
{
    register_statistics_window();
    register_send_window();
    register_replay_window();
    register_trace_window();
    register_scope_window();
    register_tune_window();
    register_panel_window();
    register_packet_trace_window();
    register_diag_window();
    register_memory_window();
    register_simrec_video_window();
}

void register_everything()
{
    register_file_formats();
    register_bus_support();
    register_trigger_condition_types();
    register_trigger_condition_editors();
    register_interface_types(ZelSignalIfRegistry::global());
    register_window_types();
}
