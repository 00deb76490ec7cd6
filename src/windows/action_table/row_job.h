#pragma once

#include "base/timer_wheel.h"

#include <QObject>

#include <mutex>

class ZelCanIf;

/// What a row of the send or replay window does on the bus. It knows no widget: `send` comes from the GUI thread or
/// from the thread that sets a trigger, and `expired` from the thread that drives the timer wheel.
///
/// A derived class calls `leave_wheel` at the top of its destructor.
class ZelRowJob : public QObject, public ZelTimerEntry {
    Q_OBJECT

public:
    /// The row's one action: sends a frame, starts a run or stops it.
    virtual void send() = 0;
    /// True when `send` sends one frame and starts no run.
    virtual bool is_single_step() const = 0;

    /// The GUI thread calls these two while no other thread uses the job. A job that is made during a measurement is
    /// told of its start as well.
    virtual void measurement_starts();
    virtual void measurement_stopped() { leave_wheel(); }

    ZelCanIf* channel() const { return channel_; }
    void set_channel(ZelCanIf* channel) { channel_ = channel; }
    /// The row has a channel, and that takes part in measurements.
    bool has_active_channel() const;

    bool is_running() const { return running_; }
    /// The frames handed to an interface since the last start, whether it took them or not.
    uint64_t transmitted() const { return transmitted_; }

protected:
    /// Keeps `expired` out. The job stays with the first wheel that a channel gives it, so that it can cancel its entry
    /// when the channel is gone. The lock is empty while it has none.
    [[nodiscard]] std::unique_lock<ZelTimerWheel> lock_wheel();
    /// Has `expired` called after the delay, and not before. Does nothing without a channel.
    void arm(uint32_t delay_ms);
    /// Ends a run, waiting for an `expired` in progress.
    void end_run();
    /// The same, and forgets the wheel.
    void leave_wheel();

    std::atomic<bool> running_ = false;
    std::atomic<uint64_t> transmitted_ = 0;

private:
    std::atomic<ZelCanIf*> channel_ = nullptr;
    std::atomic<ZelTimerWheel*> run_wheel_ = nullptr;
};
