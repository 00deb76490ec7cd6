#include "simrec/video/message_limiter.h"

#include <algorithm>
#include <cstring>
#include <span>

void ZelMessageLimiter::Due::add(std::string_view text, std::uint64_t left_out)
{
    if (count == lines.size())
        return;
    Line& line = lines[count++];
    line.length = std::min(text.size(), line.text.size());
    std::memcpy(line.text.data(), text.data(), line.length);
    line.left_out = left_out;
}

void ZelMessageLimiter::Kind::keep(std::string_view line)
{
    length_of_text = std::min(line.size(), text.size());
    std::memcpy(text.data(), line.data(), length_of_text);
}

void ZelMessageLimiter::Kind::tell_left_out(Due& due)
{
    if (left_out == 0)
        return;
    due.add({text.data(), length_of_text}, left_out);
    left_out = 0;
}

ZelMessageLimiter::Kind& ZelMessageLimiter::find(const void* key, Clock::time_point now, Due& due)
{
    const std::span own(kinds_.data(), kind_capacity);
    const auto same = std::ranges::find_if(own, [key](const Kind& kind) { return kind.used && kind.key == key; });
    if (same != own.end())
        return *same;
    Kind& oldest = *std::ranges::min_element(
        own, [](const Kind& a, const Kind& b) { return !a.used ? b.used : (b.used && a.last_seen < b.last_seen); });
    // Were the place of a kind still busy taken, that kind would start afresh when it comes back, and kinds taking
    // turns would each pass every line.
    const bool busy = oldest.used && now - oldest.last_seen < period;
    Kind& kind = busy ? kinds_.back() : oldest;
    if (busy && kind.used)
        return kind;
    kind.tell_left_out(due);
    kind.used = true;
    kind.key = key;
    kind.start = now;
    kind.last_seen = now;
    kind.length = period;
    kind.passed = 0;
    return kind;
}

ZelMessageLimiter::Due ZelMessageLimiter::admit(const void* key, std::string_view text, Clock::time_point now)
{
    Due due;
    const std::scoped_lock lock(mutex_);
    Kind& kind = find(key, now, due);
    // A kind that has fallen quiet is told now, not only when it comes back; one at a call is soon enough.
    const auto quiet = std::ranges::find_if(kinds_, [&](const Kind& other) {
        return &other != &kind && other.left_out > 0 && now - other.last_seen >= period;
    });
    if (quiet != kinds_.end())
        quiet->tell_left_out(due);

    if (now - kind.last_seen >= period) {
        kind.tell_left_out(due);
        kind.start = now;
        kind.length = period;
        kind.passed = 0;
    } else if (now - kind.start >= kind.length) {
        // A period that had to leave lines out is followed by a longer one, which passes a single line; one that
        // did not starts the count afresh.
        kind.start = now;
        if (kind.left_out > 0) {
            kind.length = std::min<Clock::duration>(kind.length * 2, longest);
            kind.passed = burst - 1;
        } else {
            kind.length = period;
            kind.passed = 0;
        }
    }
    kind.last_seen = now;
    if (kind.passed < burst) {
        ++kind.passed;
        due.add(text, kind.left_out);
        kind.left_out = 0;
        kind.keep(text);
    } else {
        ++kind.left_out;
    }
    return due;
}

ZelMessageLimiter::Due ZelMessageLimiter::flush()
{
    Due due;
    const std::scoped_lock lock(mutex_);
    for (Kind& kind : kinds_) {
        if (due.count == due.lines.size())
            break;
        kind.tell_left_out(due);
    }
    return due;
}
