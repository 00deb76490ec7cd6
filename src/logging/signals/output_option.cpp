/*
 * Reads an option's stored value as whichever kind the caller asks for, without changing it.
 * Numbers and booleans meet in to_double(), from which to_int() and to_bool() derive their
 * results, while text goes to a parser for the wanted kind.
 */
#include "logging/signals/output_option.h"

#include "base/number_text.h"
#include "base/numeric.h"

namespace {

bool is_affirmative(const QString& text)
{
    const QString word = text.toLower();
    if (word == "true" || word == "ok" || word == "yes")
        return true;
    // Text must begin with a digit to count as a number here: "-1" is false, although the stored
    // number -1 is true in to_bool().
    return !text.isEmpty() && text.front().isDigit() && leading_int(text.toStdString()) != 0;
}

} // namespace

OutputOption::OutputOption(QString name, Value value) : name_(std::move(name)), value_(std::move(value)) {}

int OutputOption::to_int() const
{
    if (const auto* text = std::get_if<QString>(&value_))
        return leading_int(text->toStdString());
    return saturating_cast<int>(to_double());
}

bool OutputOption::to_bool() const
{
    if (const auto* text = std::get_if<QString>(&value_))
        return is_affirmative(*text);
    return to_double() != 0.0;
}

double OutputOption::to_double() const
{
    switch (kind()) {
    case OutputOptionKind::integer: return std::get<int>(value_);
    case OutputOptionKind::boolean: return std::get<bool>(value_) ? 1.0 : 0.0;
    case OutputOptionKind::real: return std::get<double>(value_);
    case OutputOptionKind::text: return leading_double(std::get<QString>(value_).toStdString());
    case OutputOptionKind::none: break;
    }
    return 0.0;
}

QString OutputOption::to_string() const
{
    switch (kind()) {
    case OutputOptionKind::integer: return QString::number(to_int());
    case OutputOptionKind::boolean: return to_bool() ? "true" : "false";
    // Fixed notation with Qt's default of six decimals: 0.1 gives "0.100000", and 0.0000001 gives
    // "0.000000".
    case OutputOptionKind::real: return QString::number(to_double(), 'f');
    case OutputOptionKind::text: return std::get<QString>(value_);
    case OutputOptionKind::none: break;
    }
    return {};
}
