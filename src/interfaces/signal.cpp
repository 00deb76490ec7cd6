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
    const std::lock_guard lock(value_mutex_);
    value = value_;
    const ChangeState state = change_state_;
    if (state == ChangeState::fresh)
        change_state_ = ChangeState::fetched;
    return state;
}

void ZelSignal::set_value(const ZelSignalValue& value)
{
    const std::lock_guard lock(value_mutex_);
    value_ = value;
    change_state_ = ChangeState::fresh;
}

void ZelSignal::set_double(double value)
{
    const std::lock_guard lock(value_mutex_);
    value_ = ZelSignalValue(value, value_.time);
    change_state_ = ChangeState::fresh;
}

void ZelSignal::set_int(int value)
{
    const std::lock_guard lock(value_mutex_);
    value_ = ZelSignalValue(value, value_.time);
    change_state_ = ChangeState::fresh;
}

void ZelSignal::clear_change()
{
    const std::lock_guard lock(value_mutex_);
    change_state_ = ChangeState::no_value;
}

void ZelSignal::notify_consumers(const ZelSignalValue& value) const
{
    if (const ZelSignalRegistration* consumers = registration())
        consumers->notify_consumers(value);
}
