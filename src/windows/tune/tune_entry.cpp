/*
 * Holds the rows of a tune window, each keeping the received value apart from the shown and the
 * edited one. process_value stores what arrives under the mutex, and show_latest_value moves it
 * into shown_value_, from which value_text and begin_edit take their text unless the row is
 * edited. An edit goes from begin_edit through edit or step to commit, which writes it to the
 * signal and makes it the shown value. Numbers are held as double for both value types, and
 * integers are clamped to the int32_t range.
 */
#include "windows/tune/tune_entry.h"

#include "base/number_text.h"
#include "interfaces/measurement_time.h"
#include "interfaces/signal.h"
#include "interfaces/signal_if.h"
#include "windows/tune/number_base_validator.h"

#include <utility>

#include <cmath>

namespace {

constexpr int maximum_entries = 100;

std::optional<double> read_integer(const QString& text)
{
    bool ok = false;
    const int32_t number = text_to_int(text.toStdString(), &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

} // namespace

void ZelTuneEntry::process_value(const ZelSignalValue& value)
{
    ZelSignalDisplayEntry::process_value(value);
    const std::scoped_lock lock(mutex_);
    latest_value_ = value.to_double();
}

bool ZelTuneEntry::show_latest_value()
{
    const std::scoped_lock lock(mutex_);
    // Taking the value empties latest_value_. With nothing received since, shown_value_ stands in
    // for it, so the comparison below finds no change.
    const double latest = std::exchange(latest_value_, std::nullopt).value_or(shown_value_);
    return std::exchange(shown_value_, latest) != latest;
}

void ZelTuneEntry::set_base(int base)
{
    base_ = base == 2 || base == 16 ? base : 10;
}

bool ZelTuneEntry::is_integer() const
{
    return signal() && signal()->value_type() == ZelSignalType::integer;
}

bool ZelTuneEntry::is_real() const
{
    return signal() && signal()->value_type() == ZelSignalType::real;
}

bool ZelTuneEntry::is_editable() const
{
    return signal() && signal()->direction() != ZelSignalDirection::input;
}

bool ZelTuneEntry::awaits_commit() const
{
    return edited_ && signal()->is_output();
}

QString ZelTuneEntry::number_text(double number) const
{
    if (is_integer())
        return QString::fromStdString(int_to_text(saturating_cast<int32_t>(number), base_));
    return is_real() ? QString::fromStdString(general_text(number)) : QString();
}

QString ZelTuneEntry::value_text() const
{
    if (!is_integer() && !is_real())
        return "???";
    const double number = edited_ ? edit_value_ : shown_value_;
    if (is_integer() && signal()->has_flag(ZelSignal::has_value_texts)) {
        // Value names are looked up by raw value, so the scaling is undone first: with offset 10
        // and factor 0.5, 12 gives raw 4.
        const double raw = std::round((number - signal()->offset()) / signal()->factor());
        if (const QString name = signal()->value_text(saturating_cast<int32_t>(raw)); !name.isEmpty())
            return name;
    }
    return number_text(number);
}

QString ZelTuneEntry::begin_edit()
{
    if (!edited_)
        edit_value_ = is_integer() ? saturating_cast<int32_t>(shown_value_) : shown_value_;
    return number_text(edit_value_);
}

void ZelTuneEntry::edit(const QString& text)
{
    if (!is_integer() && !is_real())
        return;
    const auto number = is_integer() ? read_integer(text) : ZelNumberBaseValidator::read_real(text);
    // The field is not renewed as values arrive: its own number, typed again, is an edit once the signal has moved on.
    if (number && (*number != edit_value_ || *number != shown_value_)) {
        edit_value_ = *number;
        edited_ = true;
    }
}

// Counts from edit_value_, not from shown_value_, so begin_edit has to come first on a row that is
// not edited yet.
void ZelTuneEntry::step(int distance)
{
    if (!is_integer() && !is_real())
        return;
    edit_value_ += distance;
    if (is_integer())
        edit_value_ = saturating_cast<int32_t>(edit_value_);
    edited_ = true;
}

void ZelTuneEntry::commit()
{
    if (!awaits_commit())
        return;
    const ZelTimestamp now = get_measurement_time();
    const ZelSignalValue value =
        is_integer() ? ZelSignalValue(saturating_cast<int32_t>(edit_value_), now) : ZelSignalValue(edit_value_, now);

    // What arrives from here on may be the interface's answer, and so is newer than the written value.
    show_latest_value();
    // The mutex is free here, so process_value can run during the write; a value stored then
    // replaces the written one at the next show_latest_value.
    if (signal()->owner()->write_signal(signal(), value) != 0)
        return;
    shown_value_ = value.to_double();
    edited_ = false;
}

ZelTuneSignalList::ZelTuneSignalList() : ZelSignalDisplayList(maximum_entries) {}

// The casts in entry and current_entry rely on the rows being made here.
std::shared_ptr<ZelSignalDisplayEntry> ZelTuneSignalList::create_entry(ZelSignal* signal)
{
    return std::make_shared<ZelTuneEntry>(signal);
}
