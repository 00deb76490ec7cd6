#include "interfaces/process_tuning.h"

#include "interfaces/log_format.h"
#include "interfaces/runtime_host.h"
#include "interfaces/startup_options.h"
#include "platform/scheduling.h"

ZelProcessTuning::ZelProcessTuning(ZelRuntimeHost& host, const ZelTuningSettings& settings) : host_(host)
{
    if (startup_options().no_realtime)
        host_.log_message(ZelLogLevel::info, "*** Realtime Class OFF ***\n");
    else
        raise_priority(settings.moderate_priority);

    if (settings.lock_memory)
        lock_working_set();
}

ZelProcessTuning::~ZelProcessTuning()
{
    if (memory_locked_)
        platform::unlock_memory();
    if (former_priority_)
        set_priority(*former_priority_);
}

void ZelProcessTuning::raise_priority(bool moderate)
{
    const int former = platform::process_priority();
    if (set_priority(moderate ? platform::above_normal_process_priority : platform::realtime_process_priority))
        former_priority_ = former;
}

bool ZelProcessTuning::set_priority(int priority)
{
    const bool succeeded = platform::set_process_priority(priority);
    if (!succeeded)
        host_.log_message(ZelLogLevel::error, "SetPriorityClass() failed\n");
    return succeeded;
}

void ZelProcessTuning::lock_working_set()
{
    memory_locked_ = platform::lock_current_memory();
    if (!memory_locked_)
        qCDebug(runtime_log, "The program's memory could not be locked");
}
