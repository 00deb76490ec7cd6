#pragma once

#include <optional>

class ZelRuntimeHost;

/// The user's preferences that bear on a measurement.
struct ZelTuningSettings {
    bool moderate_priority = false; ///< "BeCarefulWithThatAxe": above normal instead of real-time
    bool lock_memory = false;       ///< the opposite of "DisableMemoryOptimization"
};

/// While it lives the process runs at a raised priority and stays in memory, as far as the start-up options, the
/// user's settings and the system allow.
class ZelProcessTuning {
public:
    ZelProcessTuning(ZelRuntimeHost& host, const ZelTuningSettings& settings);
    ~ZelProcessTuning();
    ZelProcessTuning(const ZelProcessTuning&) = delete;
    ZelProcessTuning& operator=(const ZelProcessTuning&) = delete;

private:
    void raise_priority(bool moderate);
    bool set_priority(int priority);
    void lock_working_set();

    ZelRuntimeHost& host_;
    std::optional<int> former_priority_; ///< set once the priority has been raised
    bool memory_locked_ = false;
};
