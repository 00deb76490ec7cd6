/*
 * Keeps a trigger's state in an atomic flag and tells the registered consumers of its changes. A
 * change stores the new state first and then calls notify, which walks the consumer list under the
 * real-time lock. Consumers enter and leave that list under the GUI lock, which waits until no
 * real-time holder is left.
 */
#include "interfaces/triggers/trigger.h"

#include "interfaces/log_format.h"
#include "platform/clock.h"

#include <array>

namespace {

/// By action number, from 1.
constexpr std::array action_texts{"SetTrigger", "ResetTrigger", "ToggleTrigger", "PulseTrigger"};

} // namespace

QString action_to_text(ZelTriggerAction action)
{
    // A number read from a file may be anything; none and negative ones wrap past the end.
    const auto index = std::size_t(action) - 1;
    return index < action_texts.size() ? action_texts[index] : "???";
}

ZelTrigger::ZelTrigger(QString name, QString comment, bool built_in)
    : name_(std::move(name)), comment_(std::move(comment)), built_in_(built_in)
{
}

ZelTrigger::~ZelTrigger()
{
    // Clears the consumers' pointers, so that their destructors do not reach for a trigger that is
    // gone.
    for (ZelTriggerConsumer* consumer : consumers_)
        consumer->trigger_deleted();
}

void ZelTrigger::set()
{
    // The exchange gives the former state, so of several threads setting at once just one
    // notifies.
    if (!state_.exchange(true))
        notify(true);
}

void ZelTrigger::reset()
{
    if (state_.exchange(false))
        notify(false);
}

void ZelTrigger::toggle()
{
    bool former = state_;
    // A failed exchange loads the current state into `former`, so the next attempt inverts that
    // one. Two simultaneous toggles therefore both count and cancel each other out.
    while (!state_.compare_exchange_weak(former, !former)) {
    }
    notify(!former);
}

void ZelTrigger::pulse()
{
    // Held over both steps, the lock keeps the list of consumers the same for them; notify takes
    // it once more inside, which the counter allows. When it is refused, the state still changes.
    // A trigger that was already set reports only the reset.
    const bool locked = rt_lock() == 0;
    set();
    reset();
    if (locked)
        rt_unlock();
}

void ZelTrigger::apply(ZelTriggerAction action)
{
    switch (action) {
    case ZelTriggerAction::set: set(); break;
    case ZelTriggerAction::reset: reset(); break;
    case ZelTriggerAction::toggle: toggle(); break;
    case ZelTriggerAction::pulse: pulse(); break;
    case ZelTriggerAction::none: break;
    }
}

int ZelTrigger::rt_lock()
{
    // Each side raises its own counter before it looks at the other's. Checking first would let
    // both sides in at the same time.
    ++rt_count_;
    if (gui_count_ == 0)
        return 0;
    --rt_count_;
    qCDebug(runtime_log, "ZelTrigger::rt_lock() FAILED");
    return -1;
}

int ZelTrigger::gui_lock(int polls)
{
    // The counter stays raised during the wait, which turns new real-time holders away so that the
    // present ones can drain. With `polls` at 0 a held lock fails at once, without sleeping.
    ++gui_count_;
    for (; rt_count_ != 0; sleep_ms(1)) {
        if (--polls < 0) {
            --gui_count_;
            qCDebug(runtime_log, "ZelTrigger::gui_lock () FAILED");
            return -1;
        }
    }
    return 0;
}

void ZelTrigger::notify(bool state)
{
    if (rt_lock() != 0)
        return;
    for (const ZelTriggerConsumer* consumer : consumers_)
        consumer->triggered(state);
    rt_unlock();
}

void ZelTrigger::change_consumers(const std::function<void()>& change)
{
    // Giving up is no choice here: a consumer left in the list would be called after its destruction.
    while (gui_lock() != 0) {
    }
    change();
    gui_unlock();
}

ZelTriggerConsumer::ZelTriggerConsumer(ZelTrigger* trigger, QString name, Callback callback)
    : trigger_(trigger), name_(std::move(name)), callback_(std::move(callback))
{
    // Only later changes reach the callback; the present state is not reported on joining.
    if (trigger_)
        trigger_->change_consumers([this] { trigger_->consumers_.push_back(this); });
}

ZelTriggerConsumer::~ZelTriggerConsumer()
{
    if (trigger_)
        trigger_->change_consumers([this] { std::erase(trigger_->consumers_, this); });
}
