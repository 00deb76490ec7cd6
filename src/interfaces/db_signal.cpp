/*
 * Answers for a signal from the database signal it is bound to; while unbound, scaling comes from
 * the base class and unit and value texts are empty.
 */
#include "interfaces/db_signal.h"

#include "netdb/db_signal.h"

void ZelDbSignal::set_db_signal(CANdbSignal* db_signal)
{
    db_signal_ = db_signal;
    // Decided anew at each binding, so unbinding with null also clears the flag.
    if (db_signal && !db_signal->value_descriptions.empty())
        set_flags(has_value_texts);
    else
        clear_flags(has_value_texts);
}

double ZelDbSignal::factor() const
{
    return db_signal_ ? db_signal_->factor : ZelSignal::factor();
}

double ZelDbSignal::offset() const
{
    return db_signal_ ? db_signal_->offset : ZelSignal::offset();
}

QString ZelDbSignal::unit() const
{
    return db_signal_ && is_defined() ? QString::fromStdString(db_signal_->unit) : QString();
}

QString ZelDbSignal::value_text(int raw_value) const
{
    if (!db_signal_ || !is_defined())
        return {};

    // For an unsigned signal, -1 without a text is looked up again as 4294967295.
    const std::string* text = db_signal_->value_text(raw_value);
    // The upper half of an unsigned 32-bit signal's range arrives as negative numbers.
    if (!text && db_signal_->value_type == CANdbValueType::unsigned_int)
        text = db_signal_->value_text(static_cast<uint32_t>(raw_value));
    return text ? QString::fromStdString(*text) : QString();
}
