#include "diag/diag_frame_receiver.h"

#include "diag/masters/ecu_master.h"

void DiagFrameReceiver::receive(std::span<const uint8_t> data, ZelTimestamp time, const ZelFrameRecord& record)
{
    if (sender_ && record.sender_address != *sender_)
        return;
    handler_.set_frame_time({uint32_t(time.seconds), uint32_t(time.microseconds)});
    handler_.receive(key()[0], data);
}
