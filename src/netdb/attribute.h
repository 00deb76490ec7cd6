#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

/// A number or a text. The value of an enumeration is its index or, as a default, its label.
using CANdbAttributeValue = std::variant<double, std::string>;

/// The name of an attribute. The objects of a database that have an attribute of one name share its text.
class CANdbAttributeName {
public:
    explicit CANdbAttributeName(std::string_view name) : text_(name.data(), qsizetype(name.size())) {}

    std::string_view text() const { return {text_.constData(), std::size_t(text_.size())}; }

    bool operator==(const CANdbAttributeName& other) const { return text_ == other.text_; }

private:
    QByteArray text_; ///< one pointer; copies share the text
};

/// The attribute values given to one object, in the order of their names. An object has few, so they are kept side by
/// side, each in three words.
class CANdbAttributes {
public:
    /// A value as it is kept: a number, or a text that other objects may share.
    using StoredValue = std::variant<double, QByteArray>;

    class Entry {
    public:
        CANdbAttributeName name;

        CANdbAttributeValue value() const;
        /// The text of a text value, or null.
        const QByteArray* text() const { return std::get_if<QByteArray>(&stored_); }
        /// The number of a numeric value, or null.
        const double* number() const { return std::get_if<double>(&stored_); }

        bool operator==(const Entry&) const = default;

    private:
        friend class CANdbAttributes;

        Entry(CANdbAttributeName&& name, StoredValue&& stored) : name(std::move(name)), stored_(std::move(stored)) {}

        StoredValue stored_;
    };

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    /// Null when the object has none of that name.
    const Entry* find(std::string_view name) const;
    /// Throws `std::out_of_range` when the object has none of that name.
    CANdbAttributeValue at(std::string_view name) const;
    void insert_or_assign(CANdbAttributeName name, const CANdbAttributeValue& value);
    void insert_or_assign_stored(CANdbAttributeName name, StoredValue value);
    /// As `insert_or_assign_stored` for each value in turn, a later one of a name taking the place of an earlier one.
    /// Leaves `values` in another order, moved from.
    void insert_or_assign_all(std::span<std::pair<CANdbAttributeName, StoredValue>> values);
    /// Makes room for `count` values in all, for an object that is about to get several.
    void reserve(std::size_t count) { entries_.reserve(count); }
    /// Removes the value and hands it over; nothing when the object has none of that name.
    std::optional<CANdbAttributeValue> take(std::string_view name);

    bool operator==(const CANdbAttributes&) const = default;

private:
    std::vector<Entry>::const_iterator lower_bound(std::string_view name) const;

    std::vector<Entry> entries_;
};

/// Declares a user-defined property of one kind of database object.
struct CANdbAttributeDefinition {
    enum class Object { cluster, node, message, signal, env_var };
    enum class Type { integer, hex, real, text, enumeration };

    std::string name;
    Object object = Object::cluster;
    Type type = Type::text;
    double minimum = 0;
    double maximum = 0;
    std::vector<std::string> labels;
    std::optional<CANdbAttributeValue> default_value;

    bool operator==(const CANdbAttributeDefinition&) const = default;
};

/// The text that stands for one raw value.
struct CANdbValueDescription {
    int64_t raw = 0;
    std::string text;

    bool operator==(const CANdbValueDescription&) const = default;
};
