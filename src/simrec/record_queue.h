#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

/// The records of the replayed lines on their way from the thread that reads them to the thread that runs the script's
/// hook: a fixed number of fixed-size records, so that neither side allocates. When the hook falls that far behind,
/// the oldest record gives way, and is counted.
class ZelSimRecRecordQueue {
public:
    /// Empties the queue and makes room for `capacity` records of that many bytes. Not while the two threads use it.
    void reset(std::size_t record_size, std::size_t capacity);

    /// Any thread.
    void push(std::span<const uint8_t> record);
    /// Hands the oldest record to `take`, under the queue's lock; false when there is none.
    bool pop(const std::function<void(std::span<const uint8_t>)>& take);
    /// How many records gave way since the reset or the last call.
    std::size_t take_overwritten();
    /// Drops the records that wait and answers how many there were.
    std::size_t discard();

private:
    std::mutex mutex_;
    std::vector<uint8_t> storage_;
    std::size_t record_size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    std::size_t overwritten_ = 0;
};
