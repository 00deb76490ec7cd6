#pragma once

#include "base/fast_path_lock.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

/// Listeners that one thread calls while others add and remove them. A listener may do both while it is called.
///
/// The calling thread walks without a lock of its own as long as nobody changes the list; walks on further threads
/// wait for each other.
template <class Listener>
class ZelListenerList {
public:
    /// Ignores null and a listener that is in the list.
    void add(Listener* listener)
    {
        const std::scoped_lock lock(lock_);
        if (!listener || std::ranges::find(listeners_, listener) != listeners_.end())
            return;
        listeners_.push_back(listener);
        ++count_;
    }

    /// Waits for a walk in progress on another thread, so the listener may be deleted afterwards.
    void remove(Listener* listener)
    {
        const std::scoped_lock lock(lock_);
        const auto found = std::ranges::find(listeners_, listener);
        if (!listener || found == listeners_.end())
            return;
        *found = nullptr;
        --count_;
        close_gaps();
    }

    /// A hint for a caller that would prepare a walk: a listener may come or go at any moment.
    bool is_empty() const { return count_.load(std::memory_order_acquire) == 0; }

    /// Calls `visit(Listener&)` in the order of adding. Listeners that are added meanwhile wait for the next walk.
    template <class Visit>
    void for_each(Visit visit)
    {
        if (count_.load(std::memory_order_acquire) == 0)
            return;
        const ZelFastPathLock::FastPass pass(lock_);
        ++walk_depth_;
        // A listener that adds one may move the list: each is looked up anew.
        for (std::size_t i = 0, end = listeners_.size(); i < end; ++i) {
            if (Listener* listener = listeners_[i])
                visit(*listener);
        }
        --walk_depth_;
        close_gaps();
    }

private:
    void close_gaps()
    {
        if (walk_depth_ == 0 && listeners_.size() != count_)
            std::erase(listeners_, nullptr);
    }

    ZelFastPathLock lock_;
    std::vector<Listener*> listeners_; ///< null where one was removed during a walk
    int walk_depth_ = 0;
    std::atomic<std::size_t> count_ = 0; ///< spares the lock while nobody listens
};
