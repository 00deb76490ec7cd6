#include "base/ring_buffer.h"
#include "support/allocations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <numeric>
#include <random>
#include <thread>

TEST(RingBuffer, BehavesLikeABoundedDeque)
{
    constexpr std::size_t maximum = 50;
    ZelRingBuffer<int> ring(8, 8, maximum);
    std::deque<int> model;
    std::mt19937 random(3);
    int next = 0;
    for (int round = 0; round < 5000; ++round) {
        ring.provision(maximum);
        std::vector<int> batch(random() % 20);
        std::iota(batch.begin(), batch.end(), next);
        next += int(batch.size());
        const bool fits = model.size() + batch.size() <= maximum;
        ASSERT_EQ(batch.size() == 1 ? ring.push(batch[0]) : ring.push_all(batch), fits ? 0 : -1);
        if (fits)
            model.insert(model.end(), batch.begin(), batch.end());

        const std::size_t wanted = random() % 18;
        const std::size_t dropped = std::min(wanted, model.size());
        ASSERT_EQ(ring.advance_head(wanted), wanted - dropped);
        model.erase(model.begin(), model.begin() + int(dropped));

        std::vector<int> stored(ring.count());
        ring.read(0, stored);
        ASSERT_TRUE(std::ranges::equal(stored, model));
        ASSERT_TRUE(model.empty() || ring[model.size() - 1] == model.back());
    }
}

TEST(RingBuffer, TheCursorStopsAtBothEndsAndIsDraggedByTheHead)
{
    ZelChunkQueue<int> ring(10, 4, 100);
    for (int i = 0; i < 10; ++i)
        ring.push(i);
    EXPECT_EQ(ring.advance_cursor(12), 2);
    EXPECT_TRUE(ring.cursor_at_end());
    EXPECT_EQ(ring.advance_cursor(-5), 0);
    ring.advance_head(3);
    EXPECT_EQ(ring.at_cursor(), 5);
    ring.advance_head(4);
    EXPECT_TRUE(ring.cursor_at_start());
    EXPECT_EQ(ring.at_cursor(), 7);
    EXPECT_EQ(ring.advance_cursor(-2), -2);
    ring.flush();
    EXPECT_TRUE(ring.is_empty() && ring.cursor_at_start() && ring.cursor_at_end());
}

TEST(RingBuffer, ADrainedQueueReusesItsBlocks)
{
    ZelRingBuffer<int> ring(32, 16, 1'000'000);
    const auto before = test_support::allocation_count();
    for (int i = 0, taken = 0; i < 10'000; ++i) {
        ring.push(i);
        ring.pop(taken);
    }
    EXPECT_EQ(test_support::allocation_count(), before);
}

TEST(RingBuffer, TheWriterTakesOnlyTheBlocksMadeAhead)
{
    ZelRingBuffer<int> ring(0, 16, 1000);
    const auto fill = [&ring] {
        const auto before = test_support::allocation_count();
        int pushed = 0;
        while (ring.push(pushed) == 0)
            ++pushed;
        EXPECT_EQ(test_support::allocation_count(), before);
        return pushed;
    };
    EXPECT_EQ(fill(), 0);
    ring.provision(40);
    EXPECT_EQ(fill(), 48) << "room for 40, in whole blocks";
    ring.advance_head(24);
    EXPECT_EQ(fill(), 16) << "the block behind the head";
    ring.provision(0);
    EXPECT_EQ(fill(), 4 * 64) << "room for four times what arrived since the last call";
}

TEST(RingBuffer, MakesNoMoreBlocksThanAFullQueueSpans)
{
    constexpr std::size_t maximum = 1000;
    constexpr std::size_t block = 16;
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "made whole at once" : "provisioned as it goes");
        const auto before = test_support::allocation_count();
        ZelRingBuffer<int> ring(whole ? maximum : 0, block, maximum);
        std::mt19937 random(5);
        for (int round = 0; round < 2000; ++round) {
            if (!whole)
                ring.provision(maximum);
            while (ring.push(round) == 0) {
            }
            ASSERT_EQ(ring.count(), maximum);
            ring.advance_head(random() % 40);
        }
        // Two tables, and as many blocks as the maximum spans when it starts at the end of one.
        if (test_support::allocations_are_counted()) {
            EXPECT_EQ(test_support::allocation_count() - before, 2 + maximum / block + 2);
        }
    }
}

TEST(RingBuffer, CarriesEverythingInOrderBetweenTwoThreads)
{
    constexpr int total = 200'000;
    ZelRingBuffer<int> ring(16, 16, 5000);
    std::size_t writer_allocations = 1;
    std::jthread writer([&] {
        const auto before = test_support::allocation_count();
        for (int i = 0; i < total; ++i) {
            while (ring.push(i) != 0)
                std::this_thread::yield();
        }
        writer_allocations = test_support::allocation_count() - before;
    });
    int out_of_order = 0;
    for (int expected = 0, value = 0; expected < total;) {
        if (ring.pop(value)) {
            out_of_order += value != expected++;
        } else {
            ring.provision(64);
            std::this_thread::yield();
        }
    }
    writer.join();
    EXPECT_EQ(out_of_order, 0);
    EXPECT_EQ(writer_allocations, 0u);
}

// Bursts of single and bulk pushes against a reader that drops, copies, indexes and provisions at random moments:
// every element that the writer was told it stored arrives once, in order and intact.
TEST(RingBuffer, KeepsOrderAndCountUnderRandomBurstsAndProvisions)
{
    struct Stamp {
        uint64_t attempt; ///< every push the writer tried counts
        uint64_t stored;  ///< only those that succeeded
        uint64_t check;
    };
    const auto check_of = [](uint64_t attempt, uint64_t stored) { return ~(attempt * 0x9e3779b97f4a7c15 ^ stored); };
    constexpr uint64_t attempts = 1'000'000;
    ZelRingBuffer<Stamp> ring(0, 16, 100'000);
    std::atomic<bool> done = false;
    uint64_t stored_count = 0;
    std::size_t writer_allocations = 1;

    std::jthread writer([&] {
        std::mt19937 random(11);
        std::vector<Stamp> burst;
        burst.reserve(300);
        // On a loaded machine the reader may get few turns: past its attempts the writer goes on until enough of
        // them were stored to tell, within a bound.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const auto enough = [&](uint64_t attempt) {
            return attempt >= attempts && (stored_count > attempts / 10 || std::chrono::steady_clock::now() > deadline);
        };
        const auto before = test_support::allocation_count();
        for (uint64_t attempt = 0; !enough(attempt);) {
            burst.resize(random() % 300 + 1);
            for (std::size_t i = 0; i < burst.size(); ++i)
                burst[i] = {attempt + i, stored_count + i, check_of(attempt + i, stored_count + i)};
            if (random() % 2 == 0 && (random() % 2 == 0 || ring.has_room(burst.size()))) {
                if (ring.push_all(burst) == 0)
                    stored_count += burst.size();
            } else {
                std::size_t pushed = 0;
                while (pushed < burst.size() && ring.push({burst[pushed].attempt, stored_count,
                                                           check_of(burst[pushed].attempt, stored_count)}) == 0) {
                    ++stored_count;
                    ++pushed;
                }
            }
            attempt += burst.size();
            std::this_thread::yield();
        }
        writer_allocations = test_support::allocation_count() - before;
        done = true;
    });

    std::mt19937 random(12);
    uint64_t next_stored = 0;
    uint64_t last_attempt = 0;
    int faults = 0;
    const auto take = [&](const Stamp& stamp) {
        faults += stamp.stored != next_stored++ || (next_stored > 1 && stamp.attempt <= last_attempt) ||
                  stamp.check != check_of(stamp.attempt, stamp.stored);
        last_attempt = stamp.attempt;
    };
    std::vector<Stamp> copied;
    for (bool finished = false; !finished;) {
        finished = done;
        switch (random() % 6) {
        case 0: ring.provision(random() % 4000); break;
        case 1: {
            copied.resize(std::min<std::size_t>(ring.count(), random() % 500));
            ring.read(0, copied);
            std::ranges::for_each(copied, take);
            ring.advance_head(copied.size());
            break;
        }
        case 2:
            if (const std::size_t count = ring.count(); count > 0) {
                const std::size_t index = random() % count;
                const Stamp& stamp = ring[index];
                faults += stamp.stored != ring.head_position() + index ||
                          stamp.check != check_of(stamp.attempt, stamp.stored);
            }
            break;
        case 3: std::this_thread::yield(); break;
        default:
            for (Stamp stamp; random() % 64 != 0 && ring.pop(stamp);)
                take(stamp);
        }
        if (finished) {
            for (Stamp stamp; ring.pop(stamp);)
                take(stamp);
        }
    }
    writer.join();
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(next_stored, stored_count);
    EXPECT_GT(stored_count, attempts / 10) << "the reader provisions often enough for many";
    EXPECT_EQ(writer_allocations, 0u);
}
