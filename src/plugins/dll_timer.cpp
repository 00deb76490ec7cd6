#include "plugins/dll_timer.h"

#include "plugins/dll_if.h"

#include <QLoggingCategory>

#include <atomic>

Q_DECLARE_LOGGING_CATEGORY(plugin_log)

namespace {
// Shared by all plug-in interfaces, so that an id never names two timers.
std::atomic<int> next_timer_id = 1;
} // namespace

ZelDllTimer::ZelDllTimer(ZelDllIf& owner, ZelCallback callback, void* user)
    : owner_(owner), id_(next_timer_id++), callback_(callback), user_(user)
{
}

void ZelDllTimer::start(unsigned interval, unsigned repeat)
{
    interval_ = interval;
    repeat_ = repeat;
    ++changes_;
    owner_.plugin_wheel()->add_timer(*this, interval);
}

void ZelDllTimer::stop()
{
    ++changes_;
    if (ZelTimerWheel* wheel = owner_.plugin_wheel())
        wheel->cancel_timer(*this);
}

bool ZelDllTimer::retire()
{
    stop();
    retired_ = true;
    return !expiring_;
}

void ZelDllTimer::expired(uint32_t /*now*/, uint32_t /*target*/)
{
    const unsigned changes = changes_;
    if (callback_) {
        expiring_ = true;
        try {
            callback_(user_);
        } catch (...) {
            qCWarning(plugin_log, "A plug-in's timer callback let an exception out");
        }
        expiring_ = false;
    }
    if (retired_ || changes != changes_ || repeat_ == 0)
        return;
    if (repeat_ != repeat_forever)
        --repeat_;
    if (ZelTimerWheel* wheel = owner_.plugin_wheel())
        wheel->add_timer(*this, interval_);
}
