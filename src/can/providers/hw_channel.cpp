#include "can/providers/hw_channel.h"

#include "base/time_base.h"
#include "interfaces/measurement_time.h"

const char* can_status_name(CanHwStatus status)
{
    switch (status) {
    case CanHwStatus::Success: return "Success";
    case CanHwStatus::NoMessage: return "NoMessage";
    case CanHwStatus::ErrorTxQueueFull: return "ErrorTxQueueFull";
    case CanHwStatus::ErrorBusOff: return "ErrorBusOff";
    case CanHwStatus::ErrorInvalidFrame: return "ErrorInvalidFrame";
    case CanHwStatus::ErrorNotSupported: return "ErrorNotSupported";
    case CanHwStatus::ErrorChannelNotFound: return "ErrorChannelNotFound";
    case CanHwStatus::ErrorChannelDown: return "ErrorChannelDown";
    case CanHwStatus::ErrorDriver: return "ErrorDriver";
    case CanHwStatus::ErrorHardwareBusy: return "ErrorHardwareBusy";
    }
    return "Unknown";
}

int64_t can_time_now_us()
{
    return current_time().to_microseconds() - measurement_start_time().to_microseconds();
}
