#pragma once

// A benchmark that names another program runs it on the same input, in the same run, as many times, and times it the
// same way. These counters then say how the two compare.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bench_support {

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::ranges::nth_element(values, values.begin() + std::ssize(values) / 2);
    return values[values.size() / 2];
}

/// Our median and worst time in milliseconds, the peer's, and how many times as fast we are: at the medians, and at
/// our worst against the peer's median. Where a benchmark compares with two peers on different clocks, `clock` names
/// the one of these times (like "wall_"), and begins the names of our own counters.
inline void compare_with_peer(benchmark::State& state, const std::string& peer, const std::vector<double>& our_seconds,
                              const std::vector<double>& peer_seconds, const std::string& clock = {})
{
    if (our_seconds.empty() || peer_seconds.empty())
        return state.SkipWithError(("no times of " + peer).c_str());
    const double ours = median(our_seconds);
    const double worst = std::ranges::max(our_seconds);
    const double theirs = median(peer_seconds);
    state.counters[clock + "median_ms"] = ours * 1000;
    state.counters[clock + "worst_ms"] = worst * 1000;
    state.counters[peer + "_median_ms"] = theirs * 1000;
    state.counters[peer + "_worst_ms"] = std::ranges::max(peer_seconds) * 1000;
    state.counters["times_" + peer] = theirs / ours;
    state.counters["times_" + peer + "_at_worst"] = theirs / worst;
}

} // namespace bench_support
