#pragma once

#include "ecudesc/model/list.h"

/// A value, named where it stands in a list. A field of type `PhRef<PhProperty>` is null when the file gave none.
/// Making, assigning and computing with a nameless number allocates nothing.
class PhProperty : public PhElementOf<PhKind::property> {
public:
    PhProperty() = default;
    explicit PhProperty(int32_t value) { set_int(value); }
    explicit PhProperty(double value) { set_double(value); }
    explicit PhProperty(PhString text) { set_string(std::move(text)); }
    explicit PhProperty(PhList<PhProperty> list) { set_list(std::move(list)); }

    /// A number replaces a number or an infinity, but leaves a text standing beside it.
    void set_int(int32_t value);
    void set_double(double value);
    void set_string(PhString text);
    void set_list(PhList<PhProperty> list);
    void set_infinite(bool negative);

    /// Makes the property a list if it is none yet, and appends to it.
    void append(PhProperty* element);

    /// Takes the number at the start of the text, decimal or with "0x": an integer unless it has a point or an
    /// exponent or is too large for one. False, and no change, for an empty text.
    bool from_text(std::string_view text);

    /// Copies the value, but neither a list nor the name.
    void assign(const PhProperty& other);

    /// 0 without a number. A double is truncated and limited to 32 bits.
    int32_t to_int() const;
    double to_double() const;
    const PhString& string_value() const { return text_value_; }
    const PhList<PhProperty>& elements() const { return elements_; }

    bool has_value() const { return value_flags_ != 0; }
    bool is_int() const { return value_flags_ & has_int; }
    bool is_double() const { return value_flags_ & has_double; }
    bool is_string() const { return value_flags_ & has_text; }
    bool is_list() const { return value_flags_ & has_list; }
    bool is_pos_infinite() const { return value_flags_ & pos_infinite; }
    bool is_neg_infinite() const { return value_flags_ & neg_infinite; }
    bool is_zero() const { return is_number() && to_double() == 0; }
    bool is_one() const { return is_number() && to_double() == 1; }

    /// Integers stay integers as long as the result fits into one. Division by 0 gives an infinity.
    void negate();
    void add(const PhProperty& other);
    void multiply(const PhProperty& other);
    void divide(double divisor);

private:
    enum Flag : uint8_t {
        has_int = 1,
        has_double = 2,
        has_text = 4,
        has_list = 16,
        pos_infinite = 32,
        neg_infinite = 64,
    };

    bool is_number() const { return value_flags_ & (has_int | has_double); }
    void set_number(double value, bool integral);

    uint8_t value_flags_ = 0;
    int32_t int_value_ = 0;
    double double_value_ = 0;
    PhString text_value_;
    PhList<PhProperty> elements_;
};

PhRef<PhProperty> ph_int(int32_t value);
PhRef<PhProperty> ph_double(double value);
PhRef<PhProperty> ph_string(PhString text);

/// The number of a field that may be null.
int32_t ph_int_or(const PhProperty* property, int32_t fallback = 0);
double ph_double_or(const PhProperty* property, double fallback = 0);

/// The integer at the start of the text, decimal or with "0x", or 0. From 2^31 to 2^32 - 1 it keeps its bit pattern.
int32_t ph_text_to_int(std::string_view text);

/// The number at the start of the text, decimal or with "0x", or 0.
double ph_text_to_double(std::string_view text);

/// Properties by name.
class PhPropertyList : public PhElementOf<PhKind::property_list> {
public:
    int count() const { return properties.count(); }
    PhProperty* find(std::string_view key) const { return properties.find(key); }

    /// Names the property and appends it. Null is ignored.
    PhProperty* add(PhString key, PhProperty* property);

    /// Each changes the property of that name, or else appends a new one.
    PhProperty* set_int(std::string_view key, int32_t value);
    PhProperty* set_string(std::string_view key, PhString text);
    PhProperty* set_list(std::string_view key, PhList<PhProperty> list);

    PhList<PhProperty> properties;

private:
    PhProperty* find_or_add(std::string_view key);
};
