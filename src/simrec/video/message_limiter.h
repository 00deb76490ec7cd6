#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

/// Keeps a source that repeats itself from flooding the output: of each kind of line, a few in a second pass, and the
/// rest are counted and told as one line with the number left out.
///
/// A kind's first lines pass, up to `burst` in its first second. While it goes on without a pause, each further
/// period passes one line, with the number left out since the line before, and the period doubles up to `longest`.
/// Once a kind has been quiet for a second, it starts afresh, and what was left out of it before is told. Other kinds
/// pass on their own, whatever one kind does.
///
/// Any thread may call in: a call takes a short lock, allocates nothing and writes nothing itself; the caller writes
/// out what it is handed, after the lock is let go.
class ZelMessageLimiter {
public:
    using Clock = std::chrono::steady_clock;

    /// Longer lines are cut.
    static constexpr std::size_t line_capacity = 512;
    /// Kinds kept track of at once. A new kind takes the place of the one heard least recently; while all have been
    /// heard within the last second, new kinds share one more place, as if they were one kind.
    static constexpr std::size_t kind_capacity = 32;
    static constexpr int burst = 3;
    static constexpr std::chrono::seconds period{1};
    static constexpr std::chrono::seconds longest{60};

    /// A line to write: the text, and when it is not zero, how many more like it were left out before.
    struct Line {
        std::array<char, line_capacity> text{};
        std::size_t length = 0;
        std::uint64_t left_out = 0;

        std::string_view view() const { return {text.data(), length}; }
    };

    /// What one call hands back to be written, in that order.
    struct Due {
        std::array<Line, 4> lines;
        std::size_t count = 0;

        void add(std::string_view text, std::uint64_t left_out);
    };

    /// A line of the kind (any address that stands for it, such as its format); what is to be written now.
    Due admit(const void* kind, std::string_view text, Clock::time_point now);
    /// What was left out of every kind and not told yet, a few kinds at a call: call until it hands back nothing.
    Due flush();

private:
    struct Kind {
        bool used = false;
        const void* key = nullptr;
        Clock::time_point start; ///< of the kind's current period
        Clock::time_point last_seen;
        Clock::duration length{};               ///< of the current period
        int passed = 0;                         ///< lines in the current period
        std::uint64_t left_out = 0;             ///< since the last line written
        std::array<char, line_capacity> text{}; ///< the last line written, which a count refers to
        std::size_t length_of_text = 0;

        void keep(std::string_view line);
        void tell_left_out(Due& due);
    };

    Kind& find(const void* key, Clock::time_point now, Due& due);

    std::mutex mutex_;
    /// The last place is the one that new kinds share.
    std::array<Kind, kind_capacity + 1> kinds_{};
};
