#include "config/config_group.h"

#include <algorithm>

PnxConfigValue& PnxConfigGroup::append(PnxConfigValue value, const PnxKey& name)
{
    entries_.push_back({name.name(), std::move(value)});
    return entries_.back().value;
}

int PnxConfigGroup::remove(const PnxConfigValue* value)
{
    const auto position = std::ranges::find(entries_, value, [](const PnxConfigEntry& entry) { return &entry.value; });
    if (position == entries_.end())
        return -1;
    if (cursor_ == position)
        ++cursor_;
    entries_.erase(position);
    return 0;
}

void PnxConfigGroup::clear()
{
    entries_.clear();
    cursor_ = entries_.end();
}

const PnxConfigValue* PnxConfigGroup::find(const PnxKey& name) const
{
    cursor_ = position_of(name);
    return current();
}

const PnxConfigValue* PnxConfigGroup::first() const
{
    cursor_ = entries_.begin();
    return current();
}

const PnxConfigValue* PnxConfigGroup::next() const
{
    if (cursor_ != entries_.end())
        ++cursor_;
    return current();
}

const char* PnxConfigGroup::current_name() const
{
    return cursor_ == entries_.end() || cursor_->name.empty() ? nullptr : cursor_->name.c_str();
}

PnxConfigGroup* PnxConfigGroup::get_group(const PnxKey& name) const
{
    const PnxConfigValue* value = find(name);
    return value ? value->to_group() : nullptr;
}

PnxConfigGroup* PnxConfigGroup::first_group() const
{
    first();
    return current_group();
}

PnxConfigGroup* PnxConfigGroup::next_group() const
{
    next();
    return current_group();
}

PnxConfigGroup* PnxConfigGroup::current_group() const
{
    while (current() && !current()->to_group())
        ++cursor_;
    return current() ? current()->to_group() : nullptr;
}

std::vector<const PnxConfigGroup*> PnxConfigGroup::groups_in(const PnxKey& list_name) const
{
    std::vector<const PnxConfigGroup*> groups;
    if (const PnxConfigGroup* list = get_group(list_name)) {
        for (const PnxConfigEntry& element : list->entries()) {
            if (const PnxConfigGroup* group = element.value.to_group())
                groups.push_back(group);
        }
    }
    return groups;
}

PnxConfigGroup* PnxConfigGroup::add_group(const PnxKey& name)
{
    return name.is_null() ? nullptr : append(PnxConfigValue(std::make_unique<PnxConfigGroup>()), name).to_group();
}

PnxConfigGroup* PnxConfigGroup::get_or_add_group(const PnxKey& name)
{
    PnxConfigGroup* group = get_group(name);
    return group ? group : add_group(name);
}

QString PnxConfigGroup::read_string(const PnxKey& key, const QString& fallback) const
{
    const PnxConfigValue* value = value_to_read(key);
    const PnxKey own_key = key.is_null() ? PnxKey(current_name()) : key;
    if (const PnxConfigValue* twin = value_of(position_of(own_key.utf8_twin())))
        return twin->to_string_utf8();
    return value ? value->to_string() : fallback;
}

QString PnxConfigGroup::read_string_utf8(const PnxKey& key, const QString& fallback) const
{
    const PnxConfigValue* value = value_to_read(key);
    return value ? value->to_string_utf8() : fallback;
}

int PnxConfigGroup::read_int(const PnxKey& key, int fallback) const
{
    const PnxConfigValue* value = value_to_read(key);
    return value ? value->to_int() : fallback;
}

double PnxConfigGroup::read_double(const PnxKey& key, double fallback) const
{
    const PnxConfigValue* value = value_to_read(key);
    return value ? value->to_double() : fallback;
}

bool PnxConfigGroup::read_bool(const PnxKey& key, bool fallback) const
{
    const PnxConfigValue* value = value_to_read(key);
    return value ? value->to_bool() : fallback;
}

QRect PnxConfigGroup::read_rect(const PnxKey& key, const QRect& fallback) const
{
    const QList<int> numbers = read_int_list(key);
    if (numbers.size() != 4)
        return fallback;
    // Far beyond any screen, and small enough that QRect's sums cannot overflow.
    constexpr int limit = 1 << 29;
    const auto at = [&](int index) { return std::clamp(numbers[index], -limit, limit); };
    return {at(0), at(1), at(2), at(3)};
}

QList<int> PnxConfigGroup::read_int_list(const PnxKey& key, const QList<int>& fallback) const
{
    const PnxConfigValue* value = value_to_read(key);
    if (!value || !value->to_group())
        return fallback;
    QList<int> numbers;
    for (const PnxConfigEntry& element : value->to_group()->entries())
        numbers.append(element.value.to_int());
    return numbers;
}

void PnxConfigGroup::write_value(const PnxKey& key, PnxConfigValue value)
{
    if (key.is_null())
        return;
    const auto position = std::ranges::find(entries_, key.name(), &PnxConfigEntry::name);
    cursor_ = position;
    if (position == entries_.end() || key.name().empty())
        append(std::move(value), key);
    else
        position->value = std::move(value);
}

void PnxConfigGroup::write_string(const PnxKey& key, const QString& text)
{
    const QByteArray latin1 = text.toLatin1();
    write_value(key, PnxConfigValue(latin1.toStdString()));
    // A twin that is there already must not keep the former text, since reading prefers it.
    if (QString::fromLatin1(latin1) != text || position_of(key.utf8_twin()) != entries_.end())
        write_string_utf8(key.utf8_twin(), text);
}

void PnxConfigGroup::write_string_utf8(const PnxKey& key, const QString& text)
{
    write_value(key, PnxConfigValue(text.toStdString()));
}

void PnxConfigGroup::write_string_twice(const PnxKey& key, const QString& text)
{
    write_string(key, text);
    write_string_utf8(key.utf8_twin(), text);
}

void PnxConfigGroup::write_exact_double(const PnxKey& key, double value)
{
    write_value(key, PnxConfigValue(value, PnxConfigValue::Digits::exact));
}

void PnxConfigGroup::write_rect(const PnxKey& key, const QRect& rect)
{
    write_int_list(key, {rect.left(), rect.top(), rect.width(), rect.height()});
}

void PnxConfigGroup::write_int_list(const PnxKey& key, const QList<int>& values)
{
    auto list = std::make_unique<PnxConfigGroup>();
    for (const int value : values)
        list->append(PnxConfigValue(value));
    write_value(key, PnxConfigValue(std::move(list)));
}

PnxConfigGroup::Entries::const_iterator PnxConfigGroup::position_of(const PnxKey& name) const
{
    return name.name().empty() ? entries_.end() : std::ranges::find(entries_, name.name(), &PnxConfigEntry::name);
}

const PnxConfigValue* PnxConfigGroup::value_of(Entries::const_iterator position) const
{
    return position == entries_.end() ? nullptr : &position->value;
}
