#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

/// A number or a text. The value of an enumeration is its index or, as a default, its label.
using CANdbAttributeValue = std::variant<double, std::string>;

/// The attribute values given to one object, by attribute name.
using CANdbAttributes = std::map<std::string, CANdbAttributeValue, std::less<>>;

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
