#include "windows/scope/scope_entry.h"

#include "widgets/graph/graph_signal.h"

#include <ranges>

namespace {

constexpr std::size_t queue_block_samples = 5000;
/// A second of a signal sampled every millisecond, beyond what the rate of the last update asks.
constexpr std::size_t queue_spare_samples = 1000;
constexpr std::size_t queue_reserve_percent = 10;
constexpr int maximum_entries = 1024;

} // namespace

ZelScopeEntry::ZelScopeEntry(ZelSignal* signal)
    : ZelSignalDisplayEntry(signal), samples_(queue_block_samples, queue_block_samples, maximum_samples)
{
}

void ZelScopeEntry::process_value(const ZelSignalValue& value)
{
    ZelSignalDisplayEntry::process_value(value);

    const double time = value.time.to_seconds();
    const std::scoped_lock lock(writer_mutex_);
    samples_.push({time, value.to_double()});
    if (time > newest_time())
        newest_time_.store(time, std::memory_order_release);
}

void ZelScopeEntry::clear()
{
    samples_.flush();
    newest_time_ = 0;
}

void ZelScopeEntry::provision()
{
    samples_.provision(queue_spare_samples);
}

void ZelScopeEntry::keep_reserve()
{
    const std::size_t free_percent = (maximum_samples - samples_.count()) * 100 / maximum_samples;
    if (free_percent < queue_reserve_percent)
        samples_.advance_head(maximum_samples * queue_reserve_percent * 2 / 100);
}

void ZelScopeEntry::drop_samples_before(double time)
{
    const std::size_t count = samples_.count();
    std::size_t expired = 0;
    while (expired < count && samples_[expired].time < time)
        ++expired;
    samples_.advance_head(expired);
}

void ZelScopeEntry::rewind_to(double time)
{
    const auto indices = std::views::iota(0, int(samples_.count()));
    const auto is_earlier = [&](int index) { return samples_[index].time < time; };
    const auto earlier = std::ranges::partition_point(indices, is_earlier) - indices.begin();
    samples_.set_cursor_index(earlier > 0 ? earlier - 1 : 0);
}

QGraphSignal* ZelScopeEntry::graph_signal() const
{
    return graph_signal_;
}

void ZelScopeEntry::set_graph_signal(QGraphSignal* curve)
{
    graph_signal_ = curve;
}

ZelScopeSignalList::ZelScopeSignalList() : ZelSignalDisplayList(maximum_entries) {}

std::vector<ZelScopeEntry*> ZelScopeSignalList::entries() const
{
    std::vector<ZelScopeEntry*> all;
    for (ZelSignalDisplayEntry* entry : *this)
        all.push_back(static_cast<ZelScopeEntry*>(entry));
    return all;
}

std::shared_ptr<ZelSignalDisplayEntry> ZelScopeSignalList::create_entry(ZelSignal* signal)
{
    return std::make_shared<ZelScopeEntry>(signal);
}
