/*
 * Holds one property value as number and text at once and carries it between a script and a
 * widget. A script's assignment is converted to the value's kind, stored in all forms and flagged
 * as changed. take_change hands the change to the widget and clears the flag; until then pull
 * leaves the value alone.
 */
#include "windows/panel/item_value.h"

#include "base/number_text.h"
#include "base/numeric.h"

namespace {

/// The number that makes up the text, blanks aside, or 0.
double whole_double(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    // With nothing but blanks, find_last_not_of returns npos, and npos + 1 wraps to 0, which
    // leaves an empty text. The next line then removes min(npos, 0), that is nothing.
    text = text.substr(0, text.find_last_not_of(blanks) + 1);
    text.remove_prefix(std::min(text.find_first_not_of(blanks), text.size()));
    if (text.starts_with('+'))
        text.remove_prefix(1);
    return parse_number<double>(text).value_or(0.0);
}

} // namespace

ZelPanelItemValue::ZelPanelItemValue(Kind kind, QString property, size_t capacity)
    : kind_(kind), property_(std::move(property)), capacity_(capacity)
{
    bytes_.reserve(capacity);
}

void ZelPanelItemValue::set_int(int32_t value)
{
    if (kind_ == Kind::string)
        set_string(std::to_string(value));
    else
        set_double(value);
}

void ZelPanelItemValue::set_double(double value)
{
    if (kind_ == Kind::string) {
        set_string(fixed_text(value));
    } else if (kind_ != Kind::data && value != double_) {
        store_number(value);
        changed_ = true;
    }
}

void ZelPanelItemValue::set_string(std::string_view text)
{
    if (kind_ == Kind::integer) {
        set_int(text_to_int(text));
    } else if (kind_ == Kind::real) {
        // The text is cut before the comparison, or an overlong text would count as a change each
        // time. With a capacity of 4, "abcdef" becomes "abc" and equals a stored "abc".
        set_double(leading_double(text));
    } else if (kind_ == Kind::string && cut(text) != bytes_) {
        store_text(text);
        changed_ = true;
    }
}

void ZelPanelItemValue::set_data(std::span<const uint8_t> data)
{
    if (kind_ != Kind::data)
        return;
    // Data has no terminator and may fill the whole capacity. It counts as changed even if the
    // bytes are the same.
    bytes_.assign(reinterpret_cast<const char*>(data.data()), std::min(data.size(), capacity_));
    changed_ = true;
}

void ZelPanelItemValue::pull(const QVariant& property)
{
    if (changed_ || kind_ == Kind::data)
        return;
    store_text(property.toString().toLatin1().constData());
    // The widget's own conversion replaces the numbers read from the text. A checked box gives the
    // text "true", but toInt() makes 1 of it.
    if (kind_ != Kind::string) {
        int_ = property.toInt();
        double_ = property.toDouble();
    }
}

QVariant ZelPanelItemValue::take_change()
{
    if (!std::exchange(changed_, false))
        return {};
    switch (kind_) {
    case Kind::integer: return int_;
    case Kind::real: return double_;
    case Kind::string: return QString::fromLatin1(bytes_.c_str());
    case Kind::data: break;
    }
    return QByteArray::fromStdString(bytes_);
}

void ZelPanelItemValue::store_number(double value)
{
    int_ = saturating_cast<int32_t>(value);
    // An integer value keeps all its forms equal: 3e9 is limited to 2147483647, and the double and
    // the text follow that.
    double_ = kind_ == Kind::integer ? int_ : value;
    bytes_.assign(cut(kind_ == Kind::integer ? std::to_string(int_) : exact_text(value)));
}

void ZelPanelItemValue::store_text(std::string_view text)
{
    bytes_.assign(cut(text));
    int_ = text_to_int(bytes_);
    double_ = whole_double(bytes_);
}
