#pragma once

#include "can/providers/hw_channel.h"

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CanStatistics;
class ZelCanIf;

/// An interface's way to its channel. It lets any thread send, also while the channel is opened or closed, brings
/// frames into the form that the bus takes, and reports each kind of failure once in a measurement.
class CanPort {
    Q_DECLARE_TR_FUNCTIONS(CanPort)

public:
    CanPort(const ZelCanIf& owner, CanStatistics& statistics);

    // For the GUI thread while no thread receives
    void open(std::unique_ptr<CANhwChannel> channel);
    void close();

    // For the receiving thread
    /// Null while closed.
    CANhwChannel* channel() const { return channel_.get(); }
    /// Until this is called the frames stay in the channel.
    void begin_reading() { is_reading_ = channel_ != nullptr; }
    bool is_reading() const { return is_reading_; }
    /// The next frames, valid until the next call. The port is open.
    std::span<CanFrame> read();
    bool was_last_read_full() const { return last_read_ == batch_.size(); }

    // For any thread. These answer 0, or -1 on a failure and while closed.
    bool is_open() const { return is_open_; }
    int write(CanFrame frame) { return transmit(frame, FullQueue::reported) == CanHwStatus::Success ? 0 : -1; }
    int set_lin_response(CanFrame frame);
    int driver_send_block(int kind, std::span<const uint8_t> data);
    /// For a sender that tries again, to whom a full transmit queue is no failure worth a report.
    CanHwStatus offer(CanFrame frame) { return transmit(frame, FullQueue::expected); }

private:
    enum class FullQueue { reported, expected };
    enum class Counting { none, sent };
    using Operation = CanHwStatus (CANhwChannel::*)(const CanFrame&);

    CanHwStatus transmit(CanFrame& frame, FullQueue full_queue);
    /// Answers why the frame cannot be sent, or null.
    const char* shape_can_frame(CanFrame& frame) const;
    static const char* shape_lin_frame(CanFrame& frame);
    CanHwStatus hand_over(CanFrame& frame, Operation operation, FullQueue full_queue, Counting counting);
    void report_once(const CanFrame& frame, const char* reason);

    const ZelCanIf& owner_;
    CanStatistics& statistics_;

    std::mutex mutex_; ///< held to shape, send and count a frame, and to replace the channel
    std::unique_ptr<CANhwChannel> channel_;
    std::atomic<bool> is_open_ = false;
    std::vector<const char*> reported_reasons_;

    bool is_reading_ = false;
    std::vector<CanFrame> batch_;
    std::size_t last_read_ = 0;
};
