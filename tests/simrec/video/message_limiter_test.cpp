#include "simrec/video/message_limiter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using testing::ElementsAreArray;
using Clock = ZelMessageLimiter::Clock;

namespace {

/// A line of a kind at a time from the start, in milliseconds.
struct Event {
    int ms;
    char kind;
};

/// A line of the kind every `step` milliseconds from `from` up to `to`.
std::vector<Event> repeat(char kind, int from, int to, int step)
{
    std::vector<Event> events;
    for (int ms = from; ms <= to; ms += step)
        events.push_back({ms, kind});
    return events;
}

std::vector<Event> merged(std::vector<Event> a, const std::vector<Event>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    std::ranges::stable_sort(a, {}, &Event::ms);
    return a;
}

/// The limiter's answers to the events and then to the flush, each as "<kind>@<ms>" for the line of that time, with
/// " +<n>" when n more like it were left out. Checks that every event is either written or counted.
std::vector<std::string> run(const std::vector<Event>& events)
{
    static const char kinds[256] = {};
    ZelMessageLimiter limiter;
    std::vector<std::string> written;
    std::vector<std::string> texts;
    std::uint64_t told = 0;
    const auto take = [&](const ZelMessageLimiter::Due& due) {
        for (std::size_t i = 0; i < due.count; ++i) {
            const ZelMessageLimiter::Line& line = due.lines[i];
            std::string text(line.view());
            if (line.left_out > 0)
                text += " +" + std::to_string(line.left_out);
            // A count may repeat a line written before; only a line of its own time is a line of the input.
            if (std::ranges::find(texts, line.view()) == texts.end()) {
                texts.emplace_back(line.view());
                ++told;
            }
            told += line.left_out;
            written.push_back(text);
        }
        return due.count;
    };
    const Clock::time_point start = Clock::now();
    for (const Event& event : events) {
        const std::string text = std::string(1, event.kind) + "@" + std::to_string(event.ms);
        const void* kind = &kinds[static_cast<unsigned char>(event.kind)];
        take(limiter.admit(kind, text, start + std::chrono::milliseconds(event.ms)));
    }
    while (take(limiter.flush()) > 0) {
    }
    EXPECT_EQ(told, events.size());
    return written;
}

struct Case {
    const char* what;
    std::vector<Event> events;
    std::vector<std::string> written;
};

TEST(MessageLimiter, PassesAFewLinesOfEachKindAndCountsTheRest)
{
    const Case cases[] = {
        {"a flood passes three lines, then one a period, each period twice as long as the one before",
         repeat('a', 0, 9999, 1),
         {"a@0", "a@1", "a@2", "a@1000 +997", "a@3000 +1999", "a@7000 +3999", "a@7000 +2999"}},
        {"a kind slower than three lines a second passes whole",
         repeat('a', 0, 4000, 400),
         {"a@0", "a@400", "a@800", "a@1200", "a@1600", "a@2000", "a@2400", "a@2800", "a@3200", "a@3600", "a@4000"}},
        {"another kind passes during a flood, and is told once it is quiet",
         merged(repeat('a', 0, 1998, 2), repeat('b', 501, 507, 2)),
         {"a@0", "a@2", "a@4", "b@501", "b@503", "b@505", "a@1000 +497", "b@505 +1", "a@1000 +499"}},
        {"after a quiet spell a kind starts afresh, once what was left out before is told",
         merged(repeat('a', 0, 99, 1), repeat('a', 1200, 1203, 1)),
         {"a@0", "a@1", "a@2", "a@2 +97", "a@1200", "a@1201", "a@1202", "a@1202 +1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(run(c.events), ElementsAreArray(c.written));
    }
}

// Kinds that take turns faster than the limiter forgets them would each start afresh when they come back, were their
// places given to others. Once they have gone quiet, new kinds take their places, and nothing is lost either way.
TEST(MessageLimiter, MoreKindsThanItKeepsTrackOfStayBounded)
{
    // Forty kinds in turn, a line a millisecond, for twenty seconds.
    std::vector<Event> events;
    for (int ms = 0; ms < 20'000; ++ms)
        events.push_back({ms, char('A' + ms % 40)});
    for (int kind = 0; kind < 40; ++kind)
        events.push_back({25'000, char('A' + 40 + kind)});
    const std::vector<std::string> written = run(events);
    // Each place writes three lines, then one a period up to the twenty seconds, and its count.
    constexpr std::size_t places = ZelMessageLimiter::kind_capacity + 1;
    EXPECT_LE(written.size(), places * 10) << written.size();
    // After the pause the new kinds pass, each in a place of its own or, beyond those, in the shared one.
    const auto after_pause =
        std::ranges::count_if(written, [](const std::string& line) { return line.ends_with("@25000"); });
    EXPECT_GE(after_pause, std::ptrdiff_t(ZelMessageLimiter::kind_capacity));
}

TEST(MessageLimiter, CutsLongLines)
{
    ZelMessageLimiter limiter;
    const std::string long_line(5000, 'x');
    const ZelMessageLimiter::Due due = limiter.admit(nullptr, long_line, Clock::now());
    ASSERT_EQ(due.count, 1u);
    EXPECT_EQ(due.lines[0].view(), long_line.substr(0, ZelMessageLimiter::line_capacity));
}

} // namespace
