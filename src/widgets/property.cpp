#include "widgets/property.h"

#include "config/config_group.h"

#include <algorithm>
#include <utility>

QProperty::QProperty(QString name) : name_(std::move(name)) {}

QProperty::QProperty(QString name, int value) : QProperty(std::move(name))
{
    set_int(value);
}

QProperty::QProperty(QString name, bool value) : QProperty(std::move(name))
{
    set_bool(value);
}

QProperty::QProperty(QString name, double value) : QProperty(std::move(name))
{
    set_double(value);
}

QProperty::QProperty(QString name, QString value) : QProperty(std::move(name))
{
    set_string(std::move(value));
}

QProperty::QProperty(QString name, const char* value) : QProperty(std::move(name), QString::fromUtf8(value)) {}

void QProperty::set_int(int value)
{
    kind_ = Kind::integer;
    int_value_ = value;
}

void QProperty::set_bool(bool value)
{
    kind_ = Kind::boolean;
    bool_value_ = value;
}

void QProperty::set_double(double value)
{
    kind_ = Kind::real;
    double_value_ = value;
}

void QProperty::set_string(QString value)
{
    kind_ = Kind::string;
    string_value_ = std::move(value);
}

void QProperty::add_choice(const QString& text, int value)
{
    choices_.push_back({text, value});
}

bool QProperty::has_choices() const
{
    return kind_ == Kind::integer && choices_.size() >= 2;
}

QProperty& QPropertyList::append(QProperty property)
{
    return properties_.emplace_back(std::move(property));
}

QProperty* QPropertyList::find(const QString& name)
{
    return const_cast<QProperty*>(std::as_const(*this).find(name));
}

const QProperty* QPropertyList::find(const QString& name) const
{
    const auto found = std::ranges::find(properties_, name, &QProperty::name);
    return found == properties_.end() ? nullptr : &*found;
}

void QPropertyList::write_configuration(PnxConfigGroup& group) const
{
    for (const QProperty& property : properties_) {
        const PnxKey key = property.name();
        switch (property.kind()) {
        case QProperty::Kind::none: break;
        case QProperty::Kind::integer: group.write_int(key, property.int_value()); break;
        case QProperty::Kind::boolean: group.write_bool(key, property.bool_value()); break;
        case QProperty::Kind::real: group.write_exact_double(key, property.double_value()); break;
        case QProperty::Kind::string: group.write_string_utf8(key, property.string_value()); break;
        }
    }
}

void QPropertyList::read_configuration(const PnxConfigGroup& group)
{
    for (QProperty& property : properties_) {
        const PnxKey key = property.name();
        switch (property.kind()) {
        case QProperty::Kind::none: break;
        case QProperty::Kind::integer: property.set_int(group.read_int(key, property.int_value())); break;
        case QProperty::Kind::boolean: property.set_bool(group.read_bool(key, property.bool_value())); break;
        case QProperty::Kind::real: property.set_double(group.read_double(key, property.double_value())); break;
        case QProperty::Kind::string: property.set_string(group.read_string_utf8(key, property.string_value())); break;
        }
    }
}
