#include "base/sequence_locked.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

/// Three words that a whole write keeps equal.
struct Triple {
    uint64_t first = 0;
    uint64_t second = 0;
    uint64_t third = 0;
};

} // namespace

TEST(SequenceLocked, ReadersSeeOnlyWholeWritesOfSeveralWriters)
{
    constexpr uint64_t writes = 100'000;
    ZelSequenceLocked<Triple> shared;
    std::atomic<int> writing = 2;
    std::atomic<uint64_t> torn = 0;
    std::atomic<uint64_t> out_of_step = 0;
    {
        std::vector<std::jthread> threads;
        // Two writers meet, and each write adds one to every word: a lost update shows an overlap.
        for (int writer = 0; writer < 2; ++writer) {
            threads.emplace_back([&] {
                for (uint64_t i = 0; i < writes; ++i)
                    shared.update([](Triple& value) { value = {value.first + 1, value.second + 1, value.third + 1}; });
                --writing;
            });
        }
        for (int reader = 0; reader < 2; ++reader) {
            threads.emplace_back([&] {
                ZelSequenceLocked<Triple>::Sequence last = 0;
                while (writing > 0) {
                    const auto [value, sequence] = shared.load();
                    torn += value.first != value.second || value.second != value.third;
                    out_of_step += sequence < last || sequence % 2 != 0 || value.first != sequence / 2;
                    last = sequence;
                }
            });
        }
    }
    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(out_of_step, 0u);
    EXPECT_EQ(shared.load().value.third, 2 * writes);
    EXPECT_EQ(shared.sequence(), 4 * writes);
    EXPECT_EQ(shared.store({7, 7, 7}), 4 * writes + 2);
}
