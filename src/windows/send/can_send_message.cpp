#include "windows/send/can_send_message.h"

#include "base/cross_thread.h"
#include "can/can_if.h"

CanSendMessage::~CanSendMessage()
{
    leave_wheel();
    detach();
}

CanFrame CanSendMessage::frame() const
{
    const std::scoped_lock lock(frame_mutex_);
    return frame_;
}

void CanSendMessage::edit_frame(const std::function<void(CanFrame&)>& change)
{
    const std::scoped_lock lock(frame_mutex_);
    change(frame_);
}

void CanSendMessage::set_rate(uint32_t period_ms)
{
    rate_ = period_ms;
    if (period_ms == 0)
        end_run();
}

void CanSendMessage::send()
{
    if (is_single_step()) {
        transmit();
        return;
    }
    const auto lock = lock_wheel();
    if (running_) {
        end_run();
    } else {
        transmitted_ = 0;
        running_ = true;
        arm(rate_);
    }
}

void CanSendMessage::expired(uint32_t, uint32_t)
{
    if (!running_)
        return;
    transmit();

    const uint32_t limit = count_limit_;
    const uint32_t period_ms = rate_;
    if (period_ms == 0 || (limit != 0 && transmitted_ >= limit))
        running_ = false;
    else
        arm(period_ms);
}

void CanSendMessage::transmit()
{
    ZelCanIf* interface = channel();
    if (!interface)
        return;
    CanFrame copy = frame();
    copy.flags |= CANMSG_FLAG_TXACK;
    interface->send_message(copy, true);
    ++transmitted_;
}

void CanSendMessage::data_changed()
{
    if (!data_change_pending_.exchange(true))
        call_across_threads(this, [this] { emit signal_data_changed(); });
}
