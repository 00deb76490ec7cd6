#include "ecudesc/model/property.h"

#include "base/ascii.h"
#include "base/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double smallest_int = std::numeric_limits<int32_t>::min();
constexpr double largest_int = std::numeric_limits<int32_t>::max();
constexpr double largest_unsigned = std::numeric_limits<uint32_t>::max();

/// The digits at the start of a text. A double holds every integer that matters here exactly.
struct LeadingInteger {
    double value = 0;
    bool hexadecimal = false;
    std::string_view rest;
};

LeadingInteger leading_integer(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    const bool hexadecimal = text.starts_with("0x") || text.starts_with("0X");
    if (hexadecimal)
        text.remove_prefix(2);

    const LeadingDigits digits = leading_digits(text, hexadecimal ? 16 : 10);
    const double value = digits.magnitude;
    return {negative ? -value : value, hexadecimal, text.substr(digits.length)};
}

bool starts_with_exponent(std::string_view text)
{
    if (!text.starts_with('e') && !text.starts_with('E'))
        return false;
    text.remove_prefix(1);
    if (text.starts_with('+') || text.starts_with('-'))
        text.remove_prefix(1);
    return starts_with_digit(text);
}

} // namespace

int32_t ph_text_to_int(std::string_view text)
{
    return int32_t(int64_t(std::clamp(leading_integer(text).value, smallest_int, largest_unsigned)));
}

double ph_text_to_double(std::string_view text)
{
    const LeadingInteger integer = leading_integer(text);
    return integer.hexadecimal ? integer.value : leading_double(text);
}

void PhProperty::set_int(int32_t value)
{
    value_flags_ = (value_flags_ & (has_text | has_list)) | has_int;
    int_value_ = value;
}

void PhProperty::set_double(double value)
{
    value_flags_ = (value_flags_ & (has_text | has_list)) | has_double;
    double_value_ = value;
}

void PhProperty::set_string(PhString text)
{
    value_flags_ = (value_flags_ & has_list) | has_text;
    text_value_ = std::move(text);
}

void PhProperty::set_list(PhList<PhProperty> list)
{
    value_flags_ = has_list;
    elements_ = std::move(list);
}

void PhProperty::append(PhProperty* element)
{
    value_flags_ |= has_list;
    elements_.append(element);
}

void PhProperty::set_infinite(bool negative)
{
    value_flags_ = negative ? neg_infinite : pos_infinite;
}

void PhProperty::set_number(double value, bool integral)
{
    if (integral && value >= smallest_int && value <= largest_int)
        set_int(int32_t(value));
    else
        set_double(value);
}

bool PhProperty::from_text(std::string_view text)
{
    if (text.empty())
        return false;
    const LeadingInteger integer = leading_integer(text);
    const bool integral = text.find('.') == text.npos && !starts_with_exponent(integer.rest);
    const bool small = std::abs(integer.value) <= largest_unsigned;
    set_number(integral && small ? integer.value : ph_text_to_double(text), integral);
    return true;
}

void PhProperty::assign(const PhProperty& other)
{
    value_flags_ = other.value_flags_ & ~has_list;
    int_value_ = other.int_value_;
    double_value_ = other.double_value_;
    text_value_ = other.text_value_;
}

int32_t PhProperty::to_int() const
{
    const double value = to_double();
    return std::isnan(value) ? 0 : int32_t(std::clamp(value, smallest_int, largest_int));
}

double PhProperty::to_double() const
{
    if (is_double())
        return double_value_;
    return is_int() ? int_value_ : 0;
}

void PhProperty::negate()
{
    if (is_number())
        set_number(-to_double(), is_int());
}

void PhProperty::add(const PhProperty& other)
{
    if (!other.is_zero())
        set_number(to_double() + other.to_double(), is_int() && other.is_int());
}

void PhProperty::multiply(const PhProperty& other)
{
    if (!other.is_one())
        set_number(to_double() * other.to_double(), is_int() && other.is_int());
}

void PhProperty::divide(double divisor)
{
    if (!is_number())
        return;
    if (divisor == 0)
        set_infinite(to_double() < 0);
    else if (is_int() && std::abs(divisor) >= 1)
        set_number(std::trunc(int_value_ / std::trunc(divisor)), true);
    else
        set_double(to_double() / divisor);
}

PhRef<PhProperty> ph_int(int32_t value)
{
    return ph_new<PhProperty>(value);
}

PhRef<PhProperty> ph_double(double value)
{
    return ph_new<PhProperty>(value);
}

PhRef<PhProperty> ph_string(PhString text)
{
    return ph_new<PhProperty>(std::move(text));
}

int32_t ph_int_or(const PhProperty* property, int32_t fallback)
{
    return property ? property->to_int() : fallback;
}

double ph_double_or(const PhProperty* property, double fallback)
{
    return property ? property->to_double() : fallback;
}

PhProperty* PhPropertyList::add(PhString key, PhProperty* property)
{
    if (property) {
        property->set_name(std::move(key));
        properties.append(property);
    }
    return property;
}

PhProperty* PhPropertyList::find_or_add(std::string_view key)
{
    PhProperty* property = find(key);
    return property ? property : add(key, ph_new<PhProperty>());
}

PhProperty* PhPropertyList::set_int(std::string_view key, int32_t value)
{
    PhProperty* property = find_or_add(key);
    property->set_int(value);
    return property;
}

PhProperty* PhPropertyList::set_string(std::string_view key, PhString text)
{
    PhProperty* property = find_or_add(key);
    property->set_string(std::move(text));
    return property;
}

PhProperty* PhPropertyList::set_list(std::string_view key, PhList<PhProperty> list)
{
    PhProperty* property = find_or_add(key);
    property->set_list(std::move(list));
    return property;
}
