/*
 * Connects conditions to what makes them fire: a key, signal values, or changes of other triggers
 * with a delay. Each start method builds one handler for each condition of its kind that has a
 * trigger, and the matching stop method destroys them. Handlers keep references to their
 * conditions, so they must be stopped before a condition is removed; timer handlers also refer to
 * the condition's data and to the wheel. All paths end in the condition's execute_action, which
 * changes the trigger and can in turn set off further timer conditions.
 */
#include "interfaces/triggers/trigger_cond_handlers.h"

#include "base/timer_wheel.h"
#include "interfaces/global_accel.h"
#include "interfaces/log_format.h"
#include "interfaces/signal_if.h"
#include "interfaces/signal_list.h"
#include "interfaces/signal_registration.h"
#include "interfaces/triggers/trigger_cond.h"
#include "interfaces/triggers/trigger_list.h"

// Runs the condition at each activation of its key. The connection belongs to `item_` and ends
// with it, so the captured condition is not used after the handler is gone.
class KeyTriggerCondHandler {
public:
    KeyTriggerCondHandler(const ZelTriggerCond& condition, const ZelTriggerCondKeyData& data)
        : item_(&global_accel(), data.key)
    {
        QObject::connect(&item_, &ZelGlobalAccelItem::activated, [&condition] { condition.execute_action(); });
    }

private:
    ZelGlobalAccelItem item_;
};

namespace {

/// Follows one relation of a signal condition and reports when its truth changes.
class SignalTriggerCondConsumer final : public ZelSignalConsumer {
public:
    SignalTriggerCondConsumer(ZelSignal& signal, const SignalCondEntry& entry, std::function<void(bool)> changed)
        : signal_(signal), relation_(entry.relation), reference_(entry.value), changed_(std::move(changed))
    {
        signal_.add_use();
        // Converts the reference once here rather than every value later. With offset 10 and
        // factor 2, a reference of 50 becomes (50 - 10) / 2 = 20. A factor of 0 counts as 1 to
        // avoid the division by zero.
        if (entry.raw)
            reference_ = (reference_ - signal.offset()) / (signal.factor() != 0 ? signal.factor() : 1);
    }
    ~SignalTriggerCondConsumer() override { signal_.remove_use(); }

    ZelSignal* signal() const override { return &signal_; }

    void process_value(const ZelSignalValue& value) override
    {
        const auto holds = relation_holds(relation_, value.to_double(), reference_);
        // Only a change of truth is passed on. For "greater than 5", the values 4, 6, 7, 3 report
        // true at 6 and false at 3; the 4 is silent because the relation starts as not holding. An
        // unknown relation gives no result and never reports.
        if (holds && holds_.exchange(*holds) != *holds)
            changed_(*holds);
    }

private:
    ZelSignal& signal_;
    Relation relation_;
    double reference_;
    std::function<void(bool)> changed_;
    std::atomic<bool> holds_ = false;
};

// For `changed` both directions count; otherwise the event must match the new state.
bool is_event(ZelTriggerCondTimerData::Event event, bool is_set)
{
    using Event = ZelTriggerCondTimerData::Event;
    return event == Event::changed || event == (is_set ? Event::set : Event::reset);
}

/// Replaces the handlers by one for each condition of their kind.
template <class Data, class Handler, class... Context>
void make_handlers(std::vector<std::unique_ptr<Handler>>& handlers, const ZelTriggerCondList& conditions,
                   Context&... context)
{
    // The old handlers go before new ones are made, so a repeated start does not leave two
    // handlers for one condition.
    handlers.clear();
    conditions.for_each_of_kind<Data>([&](const ZelTriggerCond& condition, const Data& data) {
        handlers.push_back(std::make_unique<Handler>(condition, data, context...));
    });
}

} // namespace

// Counts the relations that hold and fires at the step that completes them. With three entries
// that is the step from 2 to 3; when one fails and holds again, the condition fires again. Without
// entries nothing is counted and it never fires.
class SignalTriggerCondHandler {
public:
    // An entry whose signal is missing still counts, so that the condition never fires.
    SignalTriggerCondHandler(const ZelTriggerCond& condition, const ZelTriggerCondSignalData& data)
        : condition_(condition), total_(int(data.entries.size()))
    {
        // `total_` already covers all entries, so values that arrive while later ones are still
        // being added cannot complete the count early.
        for (const SignalCondEntry& entry : data.entries)
            follow(entry);
    }

private:
    void follow(const SignalCondEntry& entry)
    {
        ZelSignalIf* interface = ZelSignalIf::find_by_name(entry.interface);
        ZelSignal* signal = interface ? interface->signal_list().find(entry.signal) : nullptr;
        if (!signal)
            return;
        consumers_.push_back(
            std::make_unique<SignalTriggerCondConsumer>(*signal, entry, [this](bool holds) { count(holds); }));
        // The interface gets the address of the consumer itself, which stays put when the vector
        // grows.
        interface->register_signal_consumer(consumers_.back().get());
        qCDebug(runtime_log, "added sig: sif=%s, signal=%s", qUtf8Printable(entry.interface),
                qUtf8Printable(entry.signal));
    }

    void count(bool holds)
    {
        // The decision uses the result of the atomic increment, not a second read, so of several
        // threads counting up only the one that reaches the total fires.
        if (!holds)
            --true_count_;
        else if (++true_count_ == total_)
            condition_.execute_action();
    }

    const ZelTriggerCond& condition_;
    const int total_;
    std::atomic<int> true_count_ = 0;
    // Declared last and so destroyed first, while the counter that the consumers' callbacks use
    // still exists.
    std::vector<std::unique_ptr<SignalTriggerCondConsumer>> consumers_;
};

class TimerTriggerCondHandler final : public ZelTimerEntry {
public:
    // A consumer without a trigger stays silent, which is how a condition with cancelling switched
    // off gets by without a special case.
    TimerTriggerCondHandler(const ZelTriggerCond& condition, const ZelTriggerCondTimerData& data, ZelTimerWheel& wheel,
                            const ZelTriggerList& triggers)
        : condition_(condition), data_(data), wheel_(wheel),
          input_(triggers.find(data.inp_trigger), "TimerConsumer", [this](bool is_set) { restart(is_set); }),
          cancel_(data.cancel_active ? triggers.find(data.cancel_trigger) : nullptr, "CancelTimerConsumer",
                  [this](bool is_set) { cancel(is_set); })
    {
    }

    void expired(uint32_t, uint32_t) override { condition_.execute_action(); }

private:
    void restart(bool is_set)
    {
        if (!is_event(data_.cond, is_set))
            return;
        // One lock spans both calls, so that two triggering threads cannot interleave them.
        // Cancelling first restarts the delay: with a timeout of 1000 ms, events at 0 and 600 ms
        // lead to one expiry at 1600 ms.
        const std::scoped_lock lock(wheel_);
        wheel_.cancel_timer(*this);
        wheel_.add_timer(*this, data_.timeout);
    }

    void cancel(bool is_set)
    {
        if (is_event(data_.cancel_cond, is_set))
            wheel_.cancel_timer(*this);
    }

    const ZelTriggerCond& condition_;
    const ZelTriggerCondTimerData& data_;
    ZelTimerWheel& wheel_;
    // The consumers come after the members their callbacks use, because a callback may run on
    // another thread as soon as a consumer has joined its trigger. In destruction they leave
    // first, so no callback meets a half-destroyed handler.
    ZelTriggerConsumer input_;
    ZelTriggerConsumer cancel_;
};

ZelTriggerCondHandlers::ZelTriggerCondHandlers(const ZelTriggerCondList& conditions) : conditions_(conditions) {}

// Defined here, where the handler classes are complete, as deleting them through unique_ptr
// requires.
ZelTriggerCondHandlers::~ZelTriggerCondHandlers() = default;

void ZelTriggerCondHandlers::start_key_conditions()
{
    make_handlers<ZelTriggerCondKeyData>(key_handlers_, conditions_);
}

void ZelTriggerCondHandlers::start_signal_conditions()
{
    make_handlers<ZelTriggerCondSignalData>(signal_handlers_, conditions_);
}

// The handlers keep a reference to the wheel, so it must outlive them, until stop_timer_conditions
// or the next start.
void ZelTriggerCondHandlers::start_timer_conditions(ZelTimerWheel& wheel)
{
    make_handlers<ZelTriggerCondTimerData>(timer_handlers_, conditions_, wheel, conditions_.triggers());
}

void ZelTriggerCondHandlers::stop_key_conditions()
{
    key_handlers_.clear();
}

void ZelTriggerCondHandlers::stop_signal_conditions()
{
    signal_handlers_.clear();
}

void ZelTriggerCondHandlers::stop_timer_conditions()
{
    timer_handlers_.clear();
}
