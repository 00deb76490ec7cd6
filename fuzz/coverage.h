#pragma once

/// Lets libFuzzer see which code the readers run. Called once, before it starts.
void register_coverage_counters();
