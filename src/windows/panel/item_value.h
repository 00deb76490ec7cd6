#pragma once

#include <QVariant>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

/// What scripts see of one property of an item's widget, as an int, a double and Latin-1 bytes at once.
/// The item guards it.
class ZelPanelItemValue {
public:
    enum class Kind { integer = 1, real = 2, string = 3, data = 4 };

    /// The capacity of a text includes its terminator.
    ZelPanelItemValue(Kind kind, QString property, size_t capacity);

    const QString& property() const { return property_; }

    int32_t to_int() const { return int_; }
    double to_double() const { return double_; }
    /// The text, or the bytes of a data value.
    std::string_view bytes() const { return bytes_; }

    /// A script's assignments: they convert to the value's kind, and mark the value as changed when it differs.
    /// Data goes only into a data value, which takes nothing else.
    void set_int(int32_t value);
    void set_double(double value);
    void set_string(std::string_view text);
    void set_data(std::span<const uint8_t> data);

    /// Takes over the widget's property, unless a script's change still waits for the widget.
    void pull(const QVariant& property);
    /// The change that waits for the widget, once; invalid when there is none.
    QVariant take_change();

private:
    void store_number(double value);
    void store_text(std::string_view text);
    std::string_view cut(std::string_view text) const { return text.substr(0, capacity_ - 1); }

    Kind kind_;
    QString property_;
    size_t capacity_;
    std::string bytes_;
    int32_t int_ = 0;
    double double_ = 0.0;
    bool changed_ = false;
};
