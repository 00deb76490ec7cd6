#include "logging/signals/no_value_rule.h"

#include "logging/signals/output_channel.h"

NoValueRule::NoValueRule(NoValueMode mode, int hold_rows, int hold_ms, size_t channel_count)
    : mode_(mode), hold_rows_(hold_rows), hold_ms_(hold_ms), ages_(channel_count)
{
}

bool NoValueRule::has_value(size_t index, const OutputChannel& channel, int64_t time_ms)
{
    if (!channel.is_set())
        return false;

    Age& age = ages_.at(index);
    if (channel.is_changed()) {
        age = {.changed_at_ms = time_ms};
        return true;
    }

    ++age.rows_without_sample;
    switch (mode_) {
    case NoValueMode::never: return true;
    case NoValueMode::after_time: return time_ms - age.changed_at_ms < hold_ms_;
    case NoValueMode::after_samples: return age.rows_without_sample <= hold_rows_;
    }
    return false;
}
