#pragma once

#include "base/timer_wheel.h"
#include "plugins/zel_plugin.h"

class ZelDllIf;

/// A timer of a plug-in on the measurement's timer wheel.
///
/// Its fields change with the wheel locked, so that an expiry sees them whole. What the callback does to its own timer
/// (stop, start again, delete) holds: the expiry then does not arm it again.
class ZelDllTimer final : public ZelTimerEntry {
public:
    static constexpr unsigned repeat_forever = 0xffffffff;

    ZelDllTimer(ZelDllIf& owner, ZelCallback callback, void* user);

    int id() const { return id_; }
    void start(unsigned interval, unsigned repeat);
    void stop();
    /// Disarms the timer for good. True when it may be freed now, false while its own callback runs.
    bool retire();
    /// True while its callback runs.
    bool is_expiring() const { return expiring_; }

    void expired(uint32_t now, uint32_t target) override;

private:
    ZelDllIf& owner_;
    const int id_;
    const ZelCallback callback_;
    void* const user_;
    unsigned repeat_ = 0;
    unsigned interval_ = 0;
    unsigned changes_ = 0; ///< counts starts, stops and the retirement
    bool retired_ = false;
    bool expiring_ = false;
};
