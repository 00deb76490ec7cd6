#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class OutputChannel;

/// When a channel without new samples stops repeating its last value. The numbers are stored in configurations.
enum class NoValueMode { never = 0, after_time = 1, after_samples = 2 };

/// Decides, row by row, whether a channel's value is still fresh enough to be written.
class NoValueRule {
public:
    NoValueRule() = default;
    NoValueRule(NoValueMode mode, int hold_rows, int hold_ms, size_t channel_count);

    /// To be asked once a row for every channel.
    bool has_value(size_t index, const OutputChannel& channel, int64_t time_ms);

private:
    struct Age {
        int64_t changed_at_ms = 0;
        int64_t rows_without_sample = 0;
    };

    NoValueMode mode_ = NoValueMode::never;
    int hold_rows_ = 0;
    int hold_ms_ = 0;
    std::vector<Age> ages_;
};
