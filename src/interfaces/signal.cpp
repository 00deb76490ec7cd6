#include "interfaces/signal.h"

#include "interfaces/signal_registration.h"

#include <QStringList>

#include <algorithm>

ZelSignal::~ZelSignal()
{
    if (ZelSignalRegistration* bound = registration())
        bound->signal_ = nullptr;
}

void ZelSignal::set_name(const QString& name)
{
    redefine(name_, name);
}

int ZelSignal::name_part_count() const
{
    return name_.isNull() ? 0 : 1 + name_.count('.');
}

QString ZelSignal::name_part(int index) const
{
    return name_.split('.').value(std::max(index, 0));
}

bool ZelSignal::is_input() const
{
    return direction_ == ZelSignalDirection::input || direction_ == ZelSignalDirection::input_output;
}

bool ZelSignal::is_output() const
{
    return direction_ == ZelSignalDirection::output || direction_ == ZelSignalDirection::input_output;
}

QString ZelSignal::value_text(int /*raw_value*/) const
{
    return {};
}

ZelSignal::ChangeState ZelSignal::fetch_value(ZelSignalValue& value)
{
    const auto [stored, sequence] = value_.load();
    value = stored;
    // The mark only moves forward: a reader that took an older value after another took a newer one must not make
    // the newer one fresh again. Whoever moves it onto a write has that write fresh.
    auto fetched_before = fetched_at_.load();
    while (fetched_before < sequence && !fetched_at_.compare_exchange_weak(fetched_before, sequence)) {
    }
    if (sequence == cleared_at_.load())
        return ChangeState::no_value;
    return fetched_before < sequence ? ChangeState::fresh : ChangeState::fetched;
}

void ZelSignal::set_value(const ZelSignalValue& value)
{
    value_.store(value);
}

void ZelSignal::set_double(double value)
{
    value_.update([value](ZelSignalValue& stored) { stored = ZelSignalValue(value, stored.time); });
}

void ZelSignal::set_int(int value)
{
    value_.update([value](ZelSignalValue& stored) { stored = ZelSignalValue(value, stored.time); });
}

void ZelSignal::clear_change()
{
    cleared_at_ = value_.sequence();
}

void ZelSignal::notify_consumers(const ZelSignalValue& value) const
{
    if (const ZelSignalRegistration* consumers = registration())
        consumers->notify_consumers(value);
}
