#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

/// A lock for data that one thread uses for every frame while others need it now and then. That thread passes with
/// one exchange and no call, as long as nobody else asks (`FastPass`); the others take it like a mutex (`lock`), which
/// first waits for the pass in progress to end. Both sides may lock again on a thread that holds it already, and a
/// thread within its own pass may call `lock`. It deadlocks only where a recursive mutex in its place would.
///
/// The two sides meet in Dekker's way: the pass marks itself inside and then looks for a waiting `lock`; `lock`
/// announces itself and then looks for a pass inside. Both store before they load, in one order for all threads, so at
/// least one of them sees the other. A pass that sees somebody waiting, and a second thread that asks for the pass
/// while another has it, take the slow way: the mutex.
///
/// On the slow way a pass lets the calls of `lock` that have asked so far have the mutex first, so a thread that
/// passes without a break keeps a `lock` waiting for about one pass, not for as long as the mutex's own unfairness
/// would: each call of `lock` draws a ticket before it announces itself and settles it once it holds the mutex, and
/// the pass sleeps until the tickets drawn before it looked are settled. A pass skips this while its thread holds the
/// mutex or a pass of this lock already (the waiters could not get in before it leaves), so passes and locks nest as
/// they would on a recursive mutex. Among the calls of `lock` the mutex decides the order, with no promise of
/// fairness: a thread that takes the lock with `lock` for every frame may keep the others waiting.
///
/// `lock` waits for a pass in progress by yielding, not by sleeping, so a pass is to be short: the others spin for as
/// long as it takes, and a waiting thread of real-time priority lets no thread of lower priority on its processor go
/// on, not even the one inside the pass. Keep waiting for a disk or another thread out of passes where others need
/// the lock meanwhile. A pass that hands over sleeps instead, so a waiter of lower priority gets its turn.
class ZelFastPathLock {
public:
    /// Holds the lock for the frame-by-frame thread.
    class FastPass {
    public:
        explicit FastPass(ZelFastPathLock& lock) : lock_(lock), outer_(innermost_)
        {
            if (lock_.inside_.exchange(true, std::memory_order_seq_cst)) {
                // Another thread passes, or this one does further out.
                lock_.take_after_waiters();
                slow_ = true;
            } else if (lock_.waiting_.load(std::memory_order_seq_cst) != 0) {
                lock_.inside_.store(false, std::memory_order_release);
                lock_.take_after_waiters();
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
        // Drawn before the announcement, so that a pass that sees the one sees the other.
        tickets_.fetch_add(1, std::memory_order_seq_cst);
        take();
        settled_.fetch_add(1, std::memory_order_seq_cst);
        settled_.notify_all();
    }

    void unlock()
    {
        if (--depth_ == 0) {
            owner_.store(std::thread::id(), std::memory_order_relaxed);
            mutex_.unlock();
        }
        waiting_.fetch_sub(1, std::memory_order_release);
    }

private:
    void take()
    {
        waiting_.fetch_add(1, std::memory_order_seq_cst);
        if (!holds_fast_pass()) {
            while (inside_.load(std::memory_order_seq_cst))
                std::this_thread::yield();
        }
        if (holds_mutex()) {
            ++depth_;
            return;
        }
        mutex_.lock();
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        depth_ = 1;
    }

    /// The slow way of a pass. Tickets drawn later are left to the mutex, so that a stream of calls of `lock` cannot
    /// keep the pass out either.
    void take_after_waiters()
    {
        if (!holds_mutex() && !holds_fast_pass()) {
            const uint32_t drawn = tickets_.load(std::memory_order_seq_cst);
            for (uint32_t settled = settled_.load(std::memory_order_seq_cst); int32_t(settled - drawn) < 0;
                 settled = settled_.load(std::memory_order_seq_cst))
                settled_.wait(settled, std::memory_order_seq_cst);
        }
        take();
    }

    /// Within its own pass a thread is alone but for those that wait, so it must not wait itself.
    bool holds_fast_pass() const
    {
        for (const FastPass* pass = innermost_; pass; pass = pass->outer_) {
            if (&pass->lock_ == this)
                return true;
        }
        return false;
    }

    /// Only the holder stores its own id, so another thread never reads its own id here by mistake.
    bool holds_mutex() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

    static inline thread_local FastPass* innermost_ = nullptr;

    std::atomic<bool> inside_ = false;
    std::atomic<int> waiting_ = 0;
    std::atomic<uint32_t> tickets_ = 0; ///< drawn by calls of `lock`, wrapping around
    std::atomic<uint32_t> settled_ = 0; ///< tickets of calls of `lock` that have had the mutex
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_;
    int depth_ = 0; ///< of the holder's locks, touched by the holder only
};
