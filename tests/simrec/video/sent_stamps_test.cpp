/*
 * Checks when the end of a shown frame can be told from the stamps of the packets sent so far.
 * Packets go in through sent() in decoding order, and end_after() answers with the presentation
 * stamp of the frame shown next, or nothing while that is uncertain. The table holds orders and
 * stamps that do or do not settle the answer; the later tests cover how far back packets are kept
 * and what restart() clears.
 */
#include "simrec/video/sent_stamps.h"

#include "simrec/video/av_types.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Presentation stamp first, then decoding stamp: {40, 10} is decoded at 10 and shown at 40. Both
// have the same type, so the compiler does not notice a swap.
struct Sent {
    int64_t pts;
    int64_t dts;
};

constexpr uint64_t longest_step = 100;
// FFmpeg defines this as INT64_MIN, so the lowest real stamp in the cases is INT64_MIN + 1.
constexpr int64_t none = AV_NOPTS_VALUE;

/// `count` packets of one frame each in decoding order, from the decoding stamp `from` on, shown in that order.
std::vector<Sent> in_order(int64_t from, int count)
{
    std::vector<Sent> packets;
    for (int64_t i = 0; i < count; ++i)
        packets.push_back({from + i * 10, from + i * 10});
    return packets;
}

// A new object for each call keeps one case's packets out of the next; restart() comes first,
// since no end is told before it.
std::optional<int64_t> end_after(const std::vector<Sent>& packets, int64_t pts)
{
    ZelSentStamps stamps;
    stamps.restart(longest_step);
    for (const Sent& sent : packets)
        stamps.sent(sent.pts, sent.dts);
    return stamps.end_after(pts);
}

} // namespace

// An expected end is the lowest later presentation stamp, once the last decoding stamp has reached
// it. After {30, 30} a packet decoded and shown at 35 could still come before 40, so 30 has no end
// yet; {70, 40} rules that out.
TEST(SentStamps, TellTheEndOfAFrameOnceNoPacketToComeCanBeShownBeforeIt)
{
    // I P B B in decoding order, frames of 10 units: shown I B B P.
    const std::vector<Sent> reordered = {{10, 0}, {40, 10}, {20, 20}, {30, 30}};
    std::vector<Sent> first_packet_after = in_order(0, 3);
    // Gives 0, 100, 10, 20 as presentation stamps: 0 and 100 lie exactly longest_step apart, which
    // still leaves the end known.
    first_packet_after.insert(first_packet_after.begin() + 1, {100, 5});
    const struct {
        const char* name;
        std::vector<Sent> packets;
        int64_t pts;
        std::optional<int64_t> end;
    } cases[] = {
        {"a B-frame sent after the anchor before it", reordered, 10, 20},
        {"the last B-frame, whose anchor sent before it may still have frames come before", reordered, 30,
         std::nullopt},
        {"the last B-frame, ended by the anchor sent before it",
         {{10, 0}, {40, 10}, {20, 20}, {30, 30}, {70, 40}},
         30,
         40},
        {"frames in order", in_order(0, 4), 10, 20},
        {"a B-frame may still come before the anchor", {{10, 0}, {40, 10}}, 10, std::nullopt},
        {"the last frame sent", reordered, 40, std::nullopt},
        {"a frame shown before it is decoded", {{10, 0}, {5, 10}, {20, 20}}, 10, std::nullopt},
        {"decoding stamps that repeat", {{10, 0}, {20, 10}, {30, 10}, {40, 30}}, 10, std::nullopt},
        {"a second packet with the frame's presentation stamp",
         {{10, 0}, {10, 5}, {40, 10}, {20, 20}, {30, 30}},
         10,
         std::nullopt},
        {"presentation stamps that repeat after the frame's",
         {{10, 0}, {40, 10}, {40, 20}, {30, 30}, {70, 40}},
         10,
         std::nullopt},
        {"decoding stamps that fall back", {{10, 0}, {20, 10}, {30, 5}, {40, 30}}, 10, std::nullopt},
        {"a packet without a presentation stamp", {{10, 0}, {none, 10}, {30, 20}}, 10, std::nullopt},
        {"a packet without a decoding stamp", {{10, 0}, {20, none}, {30, 20}}, 10, std::nullopt},
        {"a gap in the decoding stamps", {{10, 0}, {20, 10}, {300, 300}, {310, 310}}, 10, std::nullopt},
        {"a stamp shown long after its decoding", {{10, 0}, {500, 10}, {20, 20}}, 10, std::nullopt},
        {"stamps as far apart as they may lie", first_packet_after, 10, 20},
        {"stamps at the ends of their range",
         {{INT64_MAX - 20, INT64_MAX - 20}, {INT64_MAX, INT64_MAX - 10}},
         INT64_MAX - 20,
         std::nullopt},
        {"stamps from the lowest that a stamp may be",
         {{INT64_MIN + 1, INT64_MIN + 1}, {INT64_MIN + 11, INT64_MIN + 11}},
         INT64_MIN + 1,
         INT64_MIN + 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(end_after(c.packets, c.pts), c.end);
    }
}

// Only the recent packets are kept: once the packet of the frame after the one asked about is no longer among them,
// the end is not known, though a later one is.
TEST(SentStamps, KnowNoEndWhereThePacketThatTellsItIsNoLongerKept)
{
    for (const int count : {60, 200}) {
        SCOPED_TRACE(count);
        const std::vector<Sent> packets = in_order(0, count);
        EXPECT_EQ(end_after(packets, 0), count <= 64 ? std::optional<int64_t>(10) : std::nullopt);
        // The third packet from the end has two after it: of 200, the one at 1970 ends at 1980, as
        // decoding has reached 1990.
        EXPECT_EQ(end_after(packets, (count - 3) * 10), (count - 2) * 10);
    }
}

TEST(SentStamps, ForgetThePacketsSentOnRestart)
{
    ZelSentStamps stamps;
    stamps.sent(10, 10);
    stamps.sent(20, 20);
    EXPECT_EQ(stamps.end_after(10), std::nullopt) << "before the first restart";
    stamps.restart(longest_step);
    for (const Sent& sent : in_order(0, 3))
        stamps.sent(sent.pts, sent.dts);
    // Shown at 5 but decoded at 30, this packet takes away the end at 10 that the three before it
    // would give.
    stamps.sent(5, 30);
    EXPECT_EQ(stamps.end_after(0), std::nullopt) << "a packet shown before it is decoded";
    stamps.restart(longest_step);
    EXPECT_EQ(stamps.end_after(0), std::nullopt);
    // A jump from 30 to 1000 exceeds longest_step, so the end below also depends on the restart
    // having dropped the earlier stamps.
    for (const Sent& sent : in_order(1000, 3))
        stamps.sent(sent.pts, sent.dts);
    EXPECT_EQ(stamps.end_after(1000), 1010);
}
