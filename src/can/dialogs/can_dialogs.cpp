/*
 * Links interface type names to their configuration dialogs: a registered function builds the
 * dialog, runs it and applies the settings only after acceptance.
 */
#include "can/dialogs/can_dialogs.h"

#include "can/can_if.h"
#include "can/dialogs/dialog_can_bitrate.h"
#include "can/dialogs/dialog_lin_bitrate.h"
#include "widgets/prompts.h"

namespace {

template <class Dialog>
bool run_settings(ZelSignalIf& interface, QWidget* parent)
{
    // The cast is unchecked, so registered types must have interfaces derived from ZelCanIf.
    Dialog dialog(static_cast<ZelCanIf&>(interface), parent);
    if (!run_dialog(dialog))
        return false;
    dialog.apply();
    return true;
}

} // namespace

void register_can_dialogs(ZelSignalIfRegistry& registry)
{
    registry.set_settings_dialog("CAN", run_settings<ZelDialogCANBitrate>);
    registry.set_settings_dialog("CAN-RX", run_settings<ZelDialogCANBitrate>);
    registry.set_settings_dialog("LIN", run_settings<ZelDialogLINBitrate>);
}
