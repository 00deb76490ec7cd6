#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

/// A first-in first-out queue that grows by blocks up to a maximum, for one writing and one reading thread without a
/// lock. The writer only calls `push`. The reader indexes the stored elements in constant time, drops the oldest and
/// moves a cursor among them.
///
/// Elements are numbered by an ever-growing position, and a table maps the block of a position to its memory. Blocks
/// that the head has left are used again. The writer, often a real-time thread, never allocates: it takes new blocks
/// only from those that `provision` has made ahead, and a push that finds none fails as one at the maximum does.
template <class Element>
class ZelRingBuffer {
public:
    using Position = uint64_t;

    /// All sizes count elements. The block size is rounded up to a power of two. The initial room is made at once; at
    /// the maximum, the queue needs no `provision` ever.
    ZelRingBuffer(std::size_t initial, std::size_t block_size, std::size_t maximum)
        : block_size_(std::bit_ceil(std::max<std::size_t>(block_size, 1))), block_shift_(std::countr_zero(block_size_)),
          maximum_(maximum), table_(std::bit_ceil(maximum / block_size_ + 3)), blocks_(most_blocks())
    {
        if (initial >= maximum)
            make_blocks(blocks_.size());
        else
            provision(initial);
    }

    /// Appends the element and answers 0; or answers -1 when the maximum is stored already, or no block is spare.
    int push(const Element& element)
    {
        const Position position = write_.load(std::memory_order_relaxed);
        if (!make_room(position + 1))
            return -1;
        slot(position) = element;
        write_.store(position + 1, std::memory_order_release);
        return 0;
    }

    /// Appends all the elements, which become visible together, and answers 0; or appends none and answers -1.
    int push_all(std::span<const Element> elements)
    {
        const Position position = write_.load(std::memory_order_relaxed);
        if (!make_room(position + elements.size()))
            return -1;
        for_each_run(position, elements.size(), [&](Element* run, std::size_t done, std::size_t length) {
            std::copy_n(elements.data() + done, length, run);
        });
        write_.store(position + elements.size(), std::memory_order_release);
        return 0;
    }

    /// For the writer: true when a `push_all` of that many elements will succeed, so that it may append to another
    /// queue first.
    bool has_room(std::size_t count) { return make_room(write_.load(std::memory_order_relaxed) + count); }

    /// Makes blocks for the writer ahead, so that it can append four times as many elements as arrived since the
    /// previous call and `least` more, within the maximum. Only one thread at a time calls it: the reader, or one
    /// that stands in for it, often enough that the writer cannot use up what was made in between. Without memory it
    /// makes what it can, and the writer drops what finds no room.
    void provision(std::size_t least)
    {
        const Position head = head_position(); // first, so that it lies below the write position
        const Position write = write_position();
        const std::size_t arrived = std::size_t(write - std::exchange(write_provisioned_, write));
        // The spare comes on top, so that a late reader finds it also at a steady rate.
        const std::size_t room = std::min(least + arrived * spare_per_arrival, maximum_);
        // The writer frees the blocks wholly behind the head before it takes new ones.
        const std::size_t needed =
            std::size_t(((write + room + block_size_ - 1) >> block_shift_) - (head >> block_shift_));
        try {
            make_blocks(std::min(needed, blocks_.size()));
        } catch (const std::bad_alloc&) {
        }
    }

    std::size_t count() const
    {
        const Position head = head_position();
        return std::size_t(write_position() - head);
    }
    bool is_empty() const { return count() == 0; }
    std::size_t maximum() const { return maximum_; }

    /// Index 0 is the oldest element. The index is below a `count` that the reader has seen.
    Element& operator[](std::size_t index) { return slot(head_position() + index); }
    const Element& operator[](std::size_t index) const { return slot(head_position() + index); }

    /// Copies stored elements, from that index on.
    void read(std::size_t index, std::span<Element> destination) const
    {
        for_each_run(head_position() + index, destination.size(),
                     [&](const Element* run, std::size_t done, std::size_t length) {
                         std::copy_n(run, length, destination.data() + done);
                     });
    }

    /// Takes the oldest element; false when there is none.
    bool pop(Element& element)
    {
        const Position head = head_.load(std::memory_order_relaxed);
        if (head >= write_seen_ && head >= (write_seen_ = write_position()))
            return false;
        element = slot(head);
        move_head_to(head + 1);
        return true;
    }

    /// Drops up to n oldest elements, taking the cursor along when it stood on one. Answers how many were missing.
    std::size_t advance_head(std::size_t n)
    {
        const std::size_t dropped = std::min(n, count());
        move_head_to(head_position() + dropped);
        return n - dropped;
    }
    void flush() { move_head_to(write_position()); }

    /// Moves the cursor, forward up to the end or backward up to the oldest element. Answers the steps not taken,
    /// with the sign of n.
    int64_t advance_cursor(int64_t n)
    {
        const int64_t steps = std::clamp(n, -int64_t(cursor_index()), int64_t(write_position() - cursor_));
        cursor_ += Position(steps);
        return n - steps;
    }
    std::size_t cursor_index() const { return std::size_t(cursor_ - head_position()); }
    void set_cursor_index(std::size_t index) { cursor_ = head_position() + std::min(index, count()); }
    bool cursor_at_start() const { return cursor_ == head_position(); }
    bool cursor_at_end() const { return cursor_ == write_position(); }
    /// The element under a cursor that is not at the end.
    Element& at_cursor() { return slot(cursor_); }

    /// How many elements were ever dropped, and ever pushed. An element keeps its position while older ones go.
    Position head_position() const { return head_.load(std::memory_order_acquire); }
    Position write_position() const { return write_.load(std::memory_order_acquire); }

private:
    static constexpr std::size_t cache_line = 64;
    static constexpr std::size_t spare_per_arrival = 4; ///< for a reader that comes late

    /// The writer takes a new block only when none lies wholly behind the head, so that it uses no more blocks than
    /// `maximum_` elements span when they start at the end of one.
    std::size_t most_blocks() const { return (maximum_ + 2 * block_size_ - 2) >> block_shift_; }

    void make_blocks(std::size_t total)
    {
        for (std::size_t made = provided_.load(std::memory_order_relaxed); made < total;
             provided_.store(++made, std::memory_order_release))
            blocks_[made] = std::make_unique_for_overwrite<Element[]>(block_size_);
    }

    std::size_t table_index(Position position) const { return (position >> block_shift_) & (table_.size() - 1); }
    Element& slot(Position position) const { return table_[table_index(position)][position & (block_size_ - 1)]; }

    /// Calls `visit(first element, elements before it, length)` for each piece of the range that lies in one block.
    template <class Visit>
    void for_each_run(Position start, std::size_t size, Visit visit) const
    {
        for (std::size_t done = 0; done < size;) {
            const std::size_t length = std::min(size - done, block_size_ - ((start + done) & (block_size_ - 1)));
            visit(&slot(start + done), done, length);
            done += length;
        }
    }

    void move_head_to(Position head)
    {
        cursor_ = std::max(cursor_, head);
        head_.store(head, std::memory_order_release);
    }

    /// Gives memory to all positions below `end`, unless that would exceed the maximum.
    bool make_room(Position end)
    {
        if (end <= mapped_end_ && end - head_seen_ <= maximum_)
            return true;
        head_seen_ = head_position();
        if (end - head_seen_ > maximum_)
            return false;
        for (; mapped_end_ < end; mapped_end_ += block_size_) {
            Element* block = take_free_block();
            if (!block)
                return false;
            table_[table_index(mapped_end_)] = block;
        }
        return true;
    }

    /// Null when all blocks are in use. Those in use are always the first ones made.
    Element* take_free_block()
    {
        if (Element* block = take_block_behind_head())
            return block;
        const std::size_t in_use = (mapped_end_ - mapped_start_) >> block_shift_;
        if (in_use < provided_seen_ || in_use < (provided_seen_ = provided_.load(std::memory_order_acquire)))
            return blocks_[in_use].get();
        // `provision` may have counted on blocks that the head has left since it was last seen.
        head_seen_ = head_position();
        return take_block_behind_head();
    }

    Element* take_block_behind_head()
    {
        if (mapped_start_ + block_size_ > head_seen_)
            return nullptr;
        return table_[table_index(std::exchange(mapped_start_, mapped_start_ + block_size_))];
    }

    const std::size_t block_size_;
    const int block_shift_;
    const std::size_t maximum_;
    std::vector<Element*> table_;
    /// Never resized, so that the writer reads the blocks below `provided_` while `provision` makes more.
    std::vector<std::unique_ptr<Element[]>> blocks_;

    // The writer's side.
    alignas(cache_line) std::atomic<Position> write_ = 0;
    Position head_seen_ = 0;
    Position mapped_start_ = 0;
    Position mapped_end_ = 0;
    std::size_t provided_seen_ = 0;

    // The reader's side.
    alignas(cache_line) std::atomic<Position> head_ = 0;
    Position write_seen_ = 0;
    Position cursor_ = 0;

    // The side of `provision`.
    alignas(cache_line) std::atomic<std::size_t> provided_ = 0;
    Position write_provisioned_ = 0;
};

/// The ring's name where it queues frames or samples.
template <class Record>
using ZelChunkQueue = ZelRingBuffer<Record>;
