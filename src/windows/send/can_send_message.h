#pragma once

#include "can/can_frame.h"
#include "netdb/message.h"
#include "windows/action_table/row_job.h"

/// The frame of a send row, sent once for each action or cyclically.
///
/// As the default link of a database message it takes the values that are written to that message's signals. Every
/// send takes a copy under a short lock, so a frame never goes out half edited.
class CanSendMessage final : public ZelRowJob, public CANdbDefaultMessageData {
    Q_OBJECT

public:
    ~CanSendMessage() override;

    CanFrame frame() const;
    /// `change` runs under the frame's lock.
    void edit_frame(const std::function<void(CanFrame&)>& change);

    /// The period in milliseconds; 0 sends one frame for each action.
    uint32_t rate() const { return rate_; }
    /// 0 ends a run. Any other rate applies after the frame that is due next.
    void set_rate(uint32_t period_ms);
    /// The frames after which a run ends by itself; 0 for no limit.
    uint32_t count_limit() const { return count_limit_; }
    void set_count_limit(uint32_t count) { count_limit_ = count; }

    /// True when a signal was written into the frame since the last call.
    bool take_data_change() { return data_change_pending_.exchange(false); }

    void send() override;
    bool is_single_step() const override { return rate_ == 0; }
    void expired(uint32_t now, uint32_t target) override;

signals:
    /// On the GUI thread, after another thread or this one wrote a signal; not again before `take_data_change`.
    void signal_data_changed();

private:
    void transmit();

    std::unique_lock<std::mutex> lock_data() override { return std::unique_lock(frame_mutex_); }
    uint8_t* message_data() override { return frame_.data.data(); }
    void data_changed() override;
    /// Only the row attaches, and it is shown anew afterwards.
    void message_changed() override {}

    mutable std::mutex frame_mutex_;
    CanFrame frame_;
    std::atomic<uint32_t> rate_ = 0;
    std::atomic<uint32_t> count_limit_ = 0;
    std::atomic<bool> data_change_pending_ = false;
};
