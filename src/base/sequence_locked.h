#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <thread>
#include <type_traits>

/// A small value that any thread may write and read, where a reader never sees half of a write and never holds up a
/// writer.
///
/// A sequence number counts the writes twice: it is odd while one is under way. Writers take turns by raising it to
/// odd; a reader copies the value between two readings of the number and tries again when they differ. A write costs
/// one atomic read-modify-write, where a mutex takes two, and a reader writes nothing.
template <class Value>
class ZelSequenceLocked {
    static_assert(std::is_trivially_copyable_v<Value> && sizeof(Value) % sizeof(uint64_t) == 0);
    using Words = std::array<uint64_t, sizeof(Value) / sizeof(uint64_t)>;

public:
    /// Counts the writes, twice each; changes with every write and never comes back to an earlier number.
    using Sequence = uint64_t;

    explicit ZelSequenceLocked(const Value& initial = {}) { store_words(std::bit_cast<Words>(initial)); }
    ZelSequenceLocked(const ZelSequenceLocked&) = delete;
    ZelSequenceLocked& operator=(const ZelSequenceLocked&) = delete;

    struct Snapshot {
        Value value;
        Sequence sequence; ///< that of the write that stored the value: even
    };

    Snapshot load() const
    {
        for (;;) {
            const Sequence before = sequence_.load(std::memory_order_acquire);
            if (before % 2 != 0) {
                std::this_thread::yield();
                continue;
            }
            // A word from a later write brings its odd number along, so the second reading sees it.
            Words words;
            for (std::size_t i = 0; i < words.size(); ++i)
                words[i] = words_[i].load(std::memory_order_acquire);
            if (sequence_.load(std::memory_order_relaxed) == before)
                return {std::bit_cast<Value>(words), before};
        }
    }

    /// Stores what `change(Value&)` makes of the present value; answers the new sequence number.
    template <class Change>
    Sequence update(Change change)
    {
        const Sequence odd = begin_write();
        Words words;
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = words_[i].load(std::memory_order_relaxed);
        Value value = std::bit_cast<Value>(words);
        change(value);
        store_words(std::bit_cast<Words>(value));
        sequence_.store(odd + 1, std::memory_order_release);
        return odd + 1;
    }

    Sequence store(const Value& value)
    {
        const Sequence odd = begin_write();
        store_words(std::bit_cast<Words>(value));
        sequence_.store(odd + 1, std::memory_order_release);
        return odd + 1;
    }

    Sequence sequence() const { return sequence_.load(std::memory_order_acquire) & ~Sequence{1}; }

private:
    Sequence begin_write()
    {
        Sequence even = sequence_.load(std::memory_order_relaxed) & ~Sequence{1};
        while (!sequence_.compare_exchange_weak(even, even + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
            // Only another writer makes it odd, and writers of one value hardly ever meet.
            if (even % 2 != 0) {
                std::this_thread::yield();
                even &= ~Sequence{1};
            }
        }
        return even + 1;
    }

    /// Each word follows the odd number for every reader that sees it.
    void store_words(const Words& words)
    {
        for (std::size_t i = 0; i < words.size(); ++i)
            words_[i].store(words[i], std::memory_order_release);
    }

    std::atomic<Sequence> sequence_ = 0;
    std::array<std::atomic<uint64_t>, std::tuple_size_v<Words>> words_;
};
