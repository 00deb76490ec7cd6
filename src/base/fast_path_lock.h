#pragma once

#include <atomic>
#include <mutex>
#include <thread>

/// A lock for data that one thread uses for every frame while others need it now and then. That thread passes with
/// one exchange and no call, as long as nobody else asks (`FastPass`); the others take it like a mutex (`lock`), which
/// first waits for the pass in progress to end. Both sides may lock again on a thread that holds it already.
///
/// The two sides meet in Dekker's way: the pass marks itself inside and then looks for a waiting `lock`; `lock`
/// announces itself and then looks for a pass inside. Both store before they load, in one order for all threads, so at
/// least one of them sees the other. A second thread that asks for the pass while another has it takes the slow way.
///
/// `lock` waits for a pass in progress by yielding, not by sleeping, so a pass is to be short: the others spin for as
/// long as it takes, and a waiting thread of real-time priority lets no thread of lower priority on its processor go
/// on, not even the one inside the pass. Keep waiting for a disk or another thread out of passes where others need
/// the lock meanwhile. While somebody waits, the frame-by-frame thread takes the mutex like the others, which is not
/// fair: a thread that passes without a break may keep a `lock` waiting for a long time.
class ZelFastPathLock {
public:
    /// Holds the lock for the frame-by-frame thread.
    class FastPass {
    public:
        explicit FastPass(ZelFastPathLock& lock) : lock_(lock), outer_(innermost_)
        {
            if (lock_.inside_.exchange(true, std::memory_order_seq_cst)) {
                // Another thread passes, or this one does further out.
                lock_.lock();
                slow_ = true;
            } else if (lock_.waiting_.load(std::memory_order_seq_cst) != 0) {
                lock_.inside_.store(false, std::memory_order_release);
                lock_.lock();
                slow_ = true;
            } else {
                innermost_ = this;
            }
        }
        ~FastPass()
        {
            if (slow_) {
                lock_.unlock();
                return;
            }
            innermost_ = outer_;
            lock_.inside_.store(false, std::memory_order_release);
        }
        FastPass(const FastPass&) = delete;
        FastPass& operator=(const FastPass&) = delete;

    private:
        friend class ZelFastPathLock;

        ZelFastPathLock& lock_;
        FastPass* outer_; ///< the passes that this thread holds form a chain on its stack
        bool slow_ = false;
    };

    /// For the other threads, and for this one within its own pass.
    void lock()
    {
        waiting_.fetch_add(1, std::memory_order_seq_cst);
        if (!holds_fast_pass()) {
            while (inside_.load(std::memory_order_seq_cst))
                std::this_thread::yield();
        }
        mutex_.lock();
    }

    void unlock()
    {
        mutex_.unlock();
        waiting_.fetch_sub(1, std::memory_order_release);
    }

private:
    /// Within its own pass a thread is alone but for those that wait, so it must not wait itself.
    bool holds_fast_pass() const
    {
        for (const FastPass* pass = innermost_; pass; pass = pass->outer_) {
            if (&pass->lock_ == this)
                return true;
        }
        return false;
    }

    static inline thread_local FastPass* innermost_ = nullptr;

    std::atomic<bool> inside_ = false;
    std::atomic<int> waiting_ = 0;
    std::recursive_mutex mutex_;
};
