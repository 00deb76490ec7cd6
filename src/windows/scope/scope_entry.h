#pragma once

#include "base/ring_buffer.h"
#include "core/data_window/signal_display_list.h"

#include <QPointer>

#include <mutex>

class QGraphSignal;

struct ScopeSample {
    double time; ///< seconds of measurement time
    double value;
};

/// One signal of a scope, with the samples received so far. Only `process_value` runs outside the GUI thread.
class ZelScopeEntry : public ZelSignalDisplayEntry {
public:
    static constexpr std::size_t maximum_samples = 500'000;

    explicit ZelScopeEntry(ZelSignal* signal);

    /// Queues the value, unless the queue is full.
    void process_value(const ZelSignalValue& value) override;

    /// The queue's cursor stands on the next sample for the curve, and moves up when that sample is dropped.
    ZelChunkQueue<ScopeSample>& samples() { return samples_; }
    /// The largest time received since `clear`.
    double newest_time() const { return newest_time_.load(std::memory_order_acquire); }
    void clear();
    /// Makes memory ahead for the samples that arrive until the next call, since `process_value` allocates none. The
    /// GUI thread calls it on every update, also while the window is paused, and on the room timer of a window without
    /// updates.
    void provision();
    /// Drops the oldest samples of a queue that is nearly full.
    void keep_reserve();
    void drop_samples_before(double time);
    /// Puts the cursor on the last sample before that time, or on the oldest.
    void rewind_to(double time);

    /// Null for an entry without signal.
    QGraphSignal* graph_signal() const;
    void set_graph_signal(QGraphSignal* curve);

private:
    std::mutex writer_mutex_; ///< The queue takes one writer at a time; a signal's values may come from several.
    ZelChunkQueue<ScopeSample> samples_;
    std::atomic<double> newest_time_ = 0;
    QPointer<QGraphSignal> graph_signal_;
};

/// A display list of `ZelScopeEntry`.
class ZelScopeSignalList : public ZelSignalDisplayList {
public:
    ZelScopeSignalList();

    std::vector<ZelScopeEntry*> entries() const;

protected:
    std::shared_ptr<ZelSignalDisplayEntry> create_entry(ZelSignal* signal) override;
};
