#pragma once

#include "base/fast_path_lock.h"
#include "can/frame_receiver.h"
#include "windows/trace/trace_line.h"

#include <QCoreApplication>

#include <atomic>
#include <mutex>

class CanIdFilterList;
class LogFile;
class ScriptMessageProtocol;
class ZelSignalIf;
class ZelSparseBitSet;

/// The frame receiver behind a trace window. It filters the frames, logs them and keeps them in two shapes: all of them
/// in the queue, and the newest of each message in the fixed-position table.
///
/// `put` runs on the real-time thread, everything else on the GUI thread, which reads the queue without a lock.
class TraceMessageStore : public CanFrameFifo {
    Q_DECLARE_TR_FUNCTIONS(TraceMessageStore)

public:
    static constexpr std::size_t max_table_lines = 2048;
    /// A flag that the reader may set on queued frames. It is clear on a new one.
    static constexpr uint32_t flag_selected = 0x1000;

    TraceMessageStore();
    ~TraceMessageStore() override;

    void put(const CanFrame& received) override;
    /// Empties the queue and the table.
    void clear();
    /// Makes the room that the first update of a measurement needs, before the interface delivers frames.
    void prepare_for_measurement();
    /// Makes memory ahead for the frames that arrive until the next call, since `put` allocates none. The GUI thread
    /// calls it on every update, also while the window is paused, and on the room timer of a window without updates.
    void provision();

    /// The interface hears of a full table, and the message type decides what counts as one message. Either may be
    /// null.
    void set_interface(const ZelSignalIf* interface, const ScriptMessageProtocol* protocol);
    /// Waits for a frame that is being logged, so the former logger may be closed afterwards.
    void set_logger(LogFile* logger);

    /// Lets the identifiers pass that the lists do; all of them for a list that is not active.
    void set_filters(const CanIdFilterList& standard, const CanIdFilterList& extended);
    void remove_filters();
    /// Takes the frame's identifier out of the filter for its kind, if there is one.
    void block_identifier(const CanFrame& frame);

    /// Copies the table into `rows`, whose selection stays.
    void copy_table(std::vector<TraceRow>& rows) const;
    /// One text for each line of the table.
    QStringList cycle_time_report() const;

private:
    using LineNumber = uint16_t; ///< counts from 1; 0 ends a chain
    /// Null lets everything pass.
    using PassSet = std::unique_ptr<ZelSparseBitSet>;

    ZelSparseBitSet* pass_set_of(const CanFrame& frame) const;
    void swap_filters(PassSet standard, PassSet extended);
    /// Of the frame's message, as the table knows it
    uint32_t table_key(const CanFrame& frame) const;
    /// False when the frame's message found no line of its own.
    bool put_into_table(uint32_t key, const CanFrame& frame);

    /// Guards all below but the logger, and is never held while calling out. The thread that puts frames passes it
    /// cheaply.
    mutable ZelFastPathLock lock_;
    std::vector<TraceLine> lines_;
    std::vector<CycleTimeHistogram> histograms_;                   ///< by line
    std::array<LineNumber, max_table_lines> buckets_{};            ///< the first line of each hash bucket
    std::array<LineNumber, max_table_lines + 1> next_in_bucket_{}; ///< by line number, the next line of its bucket
    bool full_reported_ = false;
    PassSet std_filter_;
    PassSet ext_filter_;
    const ZelSignalIf* interface_ = nullptr;
    const ScriptMessageProtocol* protocol_ = nullptr;

    /// Held while a frame is logged, which may take as long as the disk does.
    ZelFastPathLock logger_lock_;
    std::atomic<LogFile*> logger_ = nullptr;
};
