#include "interfaces/signal_list.h"

int ZelSignalList::add(std::unique_ptr<ZelSignal> signal)
{
    if (free_indices_.empty()) {
        free_indices_.insert(static_cast<int>(by_index_.size()));
        by_index_.emplace_back();
    }
    const int index = free_indices_.extract(free_indices_.begin()).value();

    signal->index_ = index;
    in_order_.push_back(signal.get());
    by_name_.insert(signal->name(), signal.get());
    by_index_[index] = std::move(signal);
    return index;
}

void ZelSignalList::remove(const ZelSignal* signal)
{
    remove_if([signal](const ZelSignal& candidate) { return &candidate == signal; });
}

void ZelSignalList::remove_if(const std::function<bool(const ZelSignal&)>& is_obsolete)
{
    std::erase_if(in_order_, [&](ZelSignal* signal) {
        if (!is_obsolete(*signal))
            return false;
        by_name_.remove(signal->name(), signal);
        free_indices_.insert(signal->index());
        by_index_[signal->index()].reset();
        return true;
    });
}

void ZelSignalList::clear()
{
    by_name_.clear();
    in_order_.clear();
    free_indices_.clear();
    by_index_.clear();
}

ZelSignal* ZelSignalList::at(int index) const
{
    return index >= 0 && index < std::ssize(by_index_) ? by_index_[index].get() : nullptr;
}
