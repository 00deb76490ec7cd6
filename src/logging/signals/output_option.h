#pragma once

#include <QString>

#include <variant>

enum class OutputOptionKind { none, integer, boolean, real, text };

/// One named setting of an output writer. It has the kind of the value stored last and can be read as any kind.
class OutputOption {
public:
    /// The alternatives stand in the order of OutputOptionKind.
    using Value = std::variant<std::monostate, int, bool, double, QString>;

    OutputOption(QString name, Value value);

    /// The option's key in a configuration.
    const QString& name() const { return name_; }
    OutputOptionKind kind() const { return static_cast<OutputOptionKind>(value_.index()); }

    const Value& value() const { return value_; }
    void set_value(Value value) { value_ = std::move(value); }

    int to_int() const;
    bool to_bool() const;
    double to_double() const;
    QString to_string() const;

    bool operator==(const OutputOption&) const = default;

private:
    QString name_;
    Value value_;
};
