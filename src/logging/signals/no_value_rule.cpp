/*
 * Tracks for each channel when its last new sample came and how many rows have passed since, and
 * compares this with the limit of the chosen mode.
 */
#include "logging/signals/no_value_rule.h"

#include "logging/signals/output_writer.h"

NoValueRule::NoValueRule(OutputWriter& writer)
    : mode_(writer.add_option("novalue_mode", int(NoValueMode::after_time))),
      hold_rows_(writer.add_option("novalue_samples", 100)), hold_ms_(writer.add_option("novalue_time", 1000))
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
    // With a limit of 1000 ms, a change at 5000 holds up to 5999; with 100 samples, the 101st row
    // without a new one has no value.
    switch (NoValueMode(mode_.to_int())) {
    case NoValueMode::never: return true;
    case NoValueMode::after_time: return time_ms - age.changed_at_ms < hold_ms_.to_int();
    case NoValueMode::after_samples: return age.rows_without_sample <= hold_rows_.to_int();
    }
    return false;
}
