#include "windows/trace/trace_message_store.h"

#include "base/bit_set.h"
#include "can/id_filter_list.h"
#include "can/protocols/message_protocol.h"
#include "interfaces/signal_if.h"
#include "logging/frames/log_file.h"

namespace {

constexpr std::size_t queue_growth = 5'000;
constexpr std::size_t queue_maximum = 500'000;
/// Half a second of the busiest bus that we measure, 100,000 frames a second, for the first update of a measurement.
constexpr std::size_t queue_initial = 50'000;
/// A second of a busy bus beyond what the rate of the last update asks, for a late update.
constexpr std::size_t queue_spare = 20'000;
constexpr uint32_t pass_set_block_size = 0x8000;

/// Mixes all bits: the identifiers that one J1939 node sends agree in their lowest ones.
std::size_t bucket_of(uint32_t key)
{
    constexpr uint32_t golden_ratio = 0x9e3779b1;
    return (key * golden_ratio) >> (32 - std::countr_zero(TraceMessageStore::max_table_lines));
}

std::unique_ptr<ZelSparseBitSet> make_pass_set(const CanIdFilterList& list)
{
    if (!list.is_active() || (list.filter_type() == CanIdFilterType::block && list.ranges().empty()))
        return nullptr;
    const uint32_t size = list.max_id() + 1;
    auto passing = std::make_unique<ZelSparseBitSet>(0, size, std::min(size, pass_set_block_size));
    list.apply_to_bitset(*passing);
    return passing;
}

} // namespace

// A configuration may hold many windows, so the room comes only with a measurement.
TraceMessageStore::TraceMessageStore() : CanFrameFifo(0, queue_growth, queue_maximum) {}

void TraceMessageStore::prepare_for_measurement()
{
    queue().provision(queue_initial);
    const std::lock_guard lock(lock_);
    lines_.reserve(max_table_lines);
    histograms_.reserve(max_table_lines);
}

void TraceMessageStore::provision()
{
    queue().provision(queue_spare);
}

TraceMessageStore::~TraceMessageStore() = default;

void TraceMessageStore::put(const CanFrame& received)
{
    CanFrame frame = received;
    frame.flags &= ~flag_selected;
    if (frame.has_flag(CANMSG_FLAG_ERROR)) {
        frame.id = 0;
        frame.dlc = 0;
    }

    const ZelSignalIf* told_of_full_table = nullptr;
    {
        const ZelFastPathLock::FastPass pass(lock_);
        if (const ZelSparseBitSet* passing = pass_set_of(frame); passing && !passing->test(frame.id))
            return;
        const uint32_t key = table_key(frame);
        // The lines of a busy bus may lie beyond the caches: the line of the frame comes in while it is queued.
        if (const LineNumber first = buckets_[bucket_of(key)]; first != 0)
            lines_[first - 1].fetch_ahead();
        CanFrameFifo::put(frame);
        if (!put_into_table(key, frame) && !std::exchange(full_reported_, true))
            told_of_full_table = interface_;
    }
    // Behind a lock of its own, so that the window is never held up by a file that waits for its disk. Only the
    // logger seen under that lock counts; the look before spares the lock while nothing is logged.
    if (logger_.load(std::memory_order_relaxed)) {
        const ZelFastPathLock::FastPass pass(logger_lock_);
        if (LogFile* logger = logger_.load(std::memory_order_relaxed))
            logger->log_message(frame);
    }
    if (told_of_full_table)
        told_of_full_table->log_text(tr("Trace window's message list is full - putting the rest on the last line.\n"));
}

uint32_t TraceMessageStore::table_key(const CanFrame& frame) const
{
    return (protocol_ ? protocol_->lookup_key(frame) : frame.id) & ~CANDB_KEY_EXTENDED;
}

bool TraceMessageStore::put_into_table(uint32_t key, const CanFrame& frame)
{
    LineNumber& first = buckets_[bucket_of(key)];
    for (LineNumber number = first; number != 0; number = next_in_bucket_[number]) {
        if (TraceLine& line = lines_[number - 1]; line.matches(key, frame)) {
            line.update(frame, histograms_[number - 1]);
            return true;
        }
    }

    if (lines_.size() == max_table_lines) {
        lines_.back().take_over(key, frame, histograms_.back());
        return false;
    }
    lines_.emplace_back(key, frame);
    histograms_.emplace_back();
    next_in_bucket_[lines_.size()] = std::exchange(first, LineNumber(lines_.size()));
    return true;
}

void TraceMessageStore::clear()
{
    const std::lock_guard lock(lock_);
    flush();
    lines_.clear();
    histograms_.clear();
    buckets_.fill(0);
    full_reported_ = false;
}

void TraceMessageStore::set_interface(const ZelSignalIf* interface, const ScriptMessageProtocol* protocol)
{
    const std::lock_guard lock(lock_);
    interface_ = interface;
    protocol_ = protocol;
}

void TraceMessageStore::set_logger(LogFile* logger)
{
    const std::lock_guard lock(logger_lock_);
    logger_.store(logger, std::memory_order_relaxed);
}

void TraceMessageStore::set_filters(const CanIdFilterList& standard, const CanIdFilterList& extended)
{
    swap_filters(make_pass_set(standard), make_pass_set(extended));
}

void TraceMessageStore::remove_filters()
{
    swap_filters(nullptr, nullptr);
}

/// The former sets are freed with the arguments, when the lock has been released.
void TraceMessageStore::swap_filters(PassSet standard, PassSet extended)
{
    const std::lock_guard lock(lock_);
    std_filter_.swap(standard);
    ext_filter_.swap(extended);
}

ZelSparseBitSet* TraceMessageStore::pass_set_of(const CanFrame& frame) const
{
    return frame.is_extended() ? ext_filter_.get() : std_filter_.get();
}

void TraceMessageStore::block_identifier(const CanFrame& frame)
{
    const std::lock_guard lock(lock_);
    if (ZelSparseBitSet* passing = pass_set_of(frame))
        passing->clear(frame.id);
}

void TraceMessageStore::copy_table(std::vector<TraceRow>& rows) const
{
    rows.reserve(max_table_lines);
    const std::lock_guard lock(lock_);
    rows.resize(lines_.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool selected = rows[i].selected;
        rows[i] = lines_[i].row();
        rows[i].selected = selected;
    }
}

QStringList TraceMessageStore::cycle_time_report() const
{
    const std::lock_guard lock(lock_);
    QStringList report;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        report << lines_[i].cycle_time_text(histograms_[i]);
    return report;
}
