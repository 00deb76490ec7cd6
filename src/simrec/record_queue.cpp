/*
 * Keeps fixed-size records in one flat byte buffer used as a ring, with every method holding the
 * same mutex.
 */
#include "simrec/record_queue.h"

#include <algorithm>
#include <utility>

void ZelSimRecRecordQueue::reset(std::size_t record_size, std::size_t capacity)
{
    const std::scoped_lock lock(mutex_);
    record_size_ = record_size;
    capacity_ = std::max<std::size_t>(capacity, 1);
    storage_.assign(record_size_ * capacity_, 0);
    first_ = count_ = overwritten_ = 0;
}

void ZelSimRecRecordQueue::push(std::span<const uint8_t> record)
{
    const std::scoped_lock lock(mutex_);
    // Before the first reset the capacity is 0, and the modulo below would divide by zero.
    if (capacity_ == 0)
        return;
    if (count_ == capacity_) {
        // With capacity 3, first_ 1 and count_ 3, this gives first_ 2 and count_ 2, so the new
        // record lands in slot (2 + 2) % 3 = 1, the oldest one's.
        first_ = (first_ + 1) % capacity_;
        --count_;
        ++overwritten_;
    }
    const std::size_t slot = (first_ + count_) % capacity_;
    std::copy_n(record.begin(), std::min(record.size(), record_size_), storage_.begin() + slot * record_size_);
    ++count_;
}

bool ZelSimRecRecordQueue::pop(const std::function<void(std::span<const uint8_t>)>& take)
{
    const std::scoped_lock lock(mutex_);
    if (count_ == 0)
        return false;
    // `take` must not call back into the queue: the mutex is not recursive.
    take(std::span(storage_).subspan(first_ * record_size_, record_size_));
    first_ = (first_ + 1) % capacity_;
    --count_;
    return true;
}

std::size_t ZelSimRecRecordQueue::take_overwritten()
{
    const std::scoped_lock lock(mutex_);
    return std::exchange(overwritten_, 0);
}

std::size_t ZelSimRecRecordQueue::discard()
{
    const std::scoped_lock lock(mutex_);
    // The count of overwritten records stays for take_overwritten().
    first_ = 0;
    return std::exchange(count_, 0);
}
