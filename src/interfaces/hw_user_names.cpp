#include "interfaces/hw_user_names.h"

#include "base/settings.h"
#include "interfaces/log_format.h"

namespace {

constexpr char settings_group[] = "HwUserNames";

QString key_of(const QString& type, const QString& card_name, const QString& serial, int channel)
{
    return QStringList{type, card_name, serial, QString::number(channel)}.join('_');
}

} // namespace

void HwUserNames::add_channel(const QString& type, const QString& card_name, const QString& serial, int channel)
{
    entries_.push_back({type, card_name, serial, channel, user_name(type, card_name, serial, channel)});
}

void HwUserNames::set_user_name(std::size_t index, const QString& user_name)
{
    Entry& entry = entries_.at(index);
    if (entry.user_name == user_name)
        return;
    qCDebug(runtime_log, "#%u: user_name '%s' -> '%s'", unsigned(index), qUtf8Printable(entry.user_name),
            qUtf8Printable(user_name));
    entry.user_name = user_name;

    ZelSettings settings;
    settings.begin_group(settings_group);
    settings.write_string(key_of(entry.type, entry.card_name, entry.serial, entry.channel), user_name);
}

QString HwUserNames::serial_text(uint32_t serial_number)
{
    return QString::asprintf("%09u", serial_number);
}

QString HwUserNames::user_name(const QString& type, const QString& card_name, const QString& serial, int channel)
{
    ZelSettings settings;
    settings.begin_group(settings_group);
    return settings.read_string(key_of(type, card_name, serial, channel));
}

QString HwUserNames::list_keys(const QString& type, const QString& card_name, const QString& user_name)
{
    // The card's name may hold underscores of its own.
    const QString prefix = type + '_' + card_name + '_';
    ZelSettings settings;
    const QStringList keys = settings.entry_list(settings_group);
    settings.begin_group(settings_group);
    for (const QString& key : keys) {
        const QStringList serial_and_channel = key.mid(prefix.size()).split('_');
        if (key.startsWith(prefix) && serial_and_channel.size() == 2 && settings.read_string(key) == user_name)
            return serial_and_channel.front();
    }
    return {};
}
