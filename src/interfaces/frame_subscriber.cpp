#include "interfaces/frame_subscriber.h"

#include <algorithm>

void ZelFrameSubscriberList::add(ZelFrameSubscriber* subscriber)
{
    const std::lock_guard lock(mutex_);
    if (!subscriber || std::ranges::find(subscribers_, subscriber) != subscribers_.end())
        return;
    subscribers_.push_back(subscriber);
    ++count_;
}

void ZelFrameSubscriberList::remove(ZelFrameSubscriber* subscriber)
{
    const std::lock_guard lock(mutex_);
    const auto entry = std::ranges::find(subscribers_, subscriber);
    if (!subscriber || entry == subscribers_.end())
        return;
    if (dispatch_depth_ > 0)
        *entry = nullptr;
    else
        subscribers_.erase(entry);
    --count_;
}

void ZelFrameSubscriberList::dispatch(std::span<const uint8_t> data, ZelTimestamp time, const ZelFrameRecord& record,
                                      const ZelFrameKey& key)
{
    if (count_ == 0)
        return;

    const std::lock_guard lock(mutex_);
    ++dispatch_depth_;
    // By position, because a subscriber may add another one, which gets only the following frames.
    for (size_t i = 0, count = subscribers_.size(); i < count; ++i) {
        ZelFrameSubscriber* subscriber = subscribers_[i];
        if (subscriber && subscriber->key() == key)
            subscriber->receive(data, time, record);
    }
    if (--dispatch_depth_ == 0)
        std::erase(subscribers_, nullptr);
}
