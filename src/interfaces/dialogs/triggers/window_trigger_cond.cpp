/*
 * Gives four kinds of condition their editors by storing a factory in the registered kind, found
 * by the type number of its data class. The settings dialog later calls that factory with itself
 * as the parent.
 */
#include "interfaces/dialogs/triggers/window_trigger_cond.h"

#include "interfaces/dialogs/triggers/window_trigger_cond_can.h"
#include "interfaces/dialogs/triggers/window_trigger_cond_key.h"
#include "interfaces/dialogs/triggers/window_trigger_cond_signal.h"
#include "interfaces/dialogs/triggers/window_trigger_cond_timer.h"
#include "interfaces/triggers/trigger_cond_type.h"

namespace {

template <class Data, class Editor>
void register_editor()
{
    // A kind that is not found is passed over, so the kinds must be registered before this runs.
    if (ZelTriggerCondType* kind = ZelTriggerCondType::find(Data::type_number))
        kind->create_editor = [](QWidget* parent) { return new Editor(parent); };
}

} // namespace

void register_trigger_condition_editors()
{
    register_editor<ZelTriggerCondCanData, ZelWindowTriggerCondCan>();
    register_editor<ZelTriggerCondKeyData, ZelWindowTriggerCondKey>();
    register_editor<ZelTriggerCondSignalData, ZelWindowTriggerCondSignal>();
    register_editor<ZelTriggerCondTimerData, ZelWindowTriggerCondTimer>();
}
