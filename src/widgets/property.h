#pragma once

#include <QString>

#include <deque>
#include <vector>

class PnxConfigGroup;

/// A named, typed setting with a unit and a description.
///
/// Each kind has a field of its own: reading the value of another kind gives that field's initial value.
class QProperty {
public:
    enum class Kind { none, integer, boolean, real, string };

    /// A text that stands for one value of an integer property.
    struct Choice {
        QString text;
        int value = 0;
    };

    explicit QProperty(QString name);
    QProperty(QString name, int value);
    QProperty(QString name, bool value);
    QProperty(QString name, double value);
    QProperty(QString name, QString value);
    /// Takes UTF-8. Without this overload a string literal would make a boolean property.
    QProperty(QString name, const char* value);

    Kind kind() const { return kind_; }
    const QString& name() const { return name_; }
    const QString& unit() const { return unit_; }
    const QString& description() const { return description_; }
    void set_unit(const QString& unit) { unit_ = unit; }
    void set_description(const QString& description) { description_ = description; }

    int int_value() const { return int_value_; }
    bool bool_value() const { return bool_value_; }
    double double_value() const { return double_value_; }
    const QString& string_value() const { return string_value_; }

    /// Each setter also makes the property one of its kind.
    void set_int(int value);
    void set_bool(bool value);
    void set_double(double value);
    void set_string(QString value);

    void add_choice(const QString& text, int value);
    const std::vector<Choice>& choices() const { return choices_; }
    /// Whether the value is edited by choosing a text: an integer with at least two choices.
    bool has_choices() const;

private:
    Kind kind_ = Kind::none;
    QString name_;
    QString unit_;
    QString description_;
    QString string_value_;
    int int_value_ = 0;
    double double_value_ = 0.0;
    bool bool_value_ = false;
    std::vector<Choice> choices_;
};

/// An ordered list of properties that stores itself in a configuration group, one key a property.
class QPropertyList {
public:
    /// The returned reference, like the results of find(), stays valid until clear().
    QProperty& append(QProperty property);
    void clear() { properties_.clear(); }

    /// The first property of exactly that name, or null.
    QProperty* find(const QString& name);
    const QProperty* find(const QString& name) const;

    int count() const { return static_cast<int>(properties_.size()); }
    auto begin() const { return properties_.begin(); }
    auto end() const { return properties_.end(); }

    void write_configuration(PnxConfigGroup& group) const;
    /// A property whose key is missing keeps its value.
    void read_configuration(const PnxConfigGroup& group);

private:
    std::deque<QProperty> properties_;
};
