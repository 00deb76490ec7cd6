#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class OutputChannel;
class OutputOption;
class OutputWriter;

/// When a channel without new samples stops repeating its last value. The numbers are stored in configurations.
enum class NoValueMode { never = 0, after_time = 1, after_samples = 2 };

/// Decides, row by row, whether a channel's value is still fresh enough to be written.
class NoValueRule {
public:
    /// Adds the rule's options to the writer.
    explicit NoValueRule(OutputWriter& writer);

    void start(size_t channel_count) { ages_.assign(channel_count, {}); }
    /// To be asked once a row for every channel.
    bool has_value(size_t index, const OutputChannel& channel, int64_t time_ms);

private:
    struct Age {
        int64_t changed_at_ms = 0;
        int64_t rows_without_sample = 0;
    };

    const OutputOption& mode_;
    const OutputOption& hold_rows_;
    const OutputOption& hold_ms_;
    std::vector<Age> ages_;
};
