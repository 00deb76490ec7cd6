/*
 * Loads and stores the settings of one CAN or LIN interface in a configuration group. Reading
 * works on an object that already holds values: a stored entry replaces a value only if it passes
 * the checks, and the present value stays otherwise. Both directions return early for CAN, so the
 * LIN entries are neither read nor written for it. Channel names in the older zero-based form are
 * converted while reading.
 */
#include "can/can_settings.h"

#include "config/config_group.h"

#include <QRegularExpression>

namespace {

constexpr int longest_break = 255;

// A stored value of zero or below is ignored, so a positive bitrate stays positive.
void read_bitrate(const PnxConfigGroup& group, const char* key, int& bitrate)
{
    if (const int stored = group.read_int(key); stored > 0)
        bitrate = stored;
}

void read_filter(const PnxConfigGroup& group, const char* key, CanAcceptanceFilter& filter)
{
    // The identifier kind belongs to the member that is being filled, so it is put back in case
    // the stored group changes it.
    const bool extended = filter.extended_id;
    if (const PnxConfigGroup* stored = group.get_group(key))
        filter.read_configuration(*stored);
    filter.extended_id = extended;
}

/// Turns a channel name of older configurations, "Virtual 0 (Channel 0)", into "Virtual #1 (Channel 1)".
QString migrate_channel_name(const QString& name)
{
    // A converted name has a "#" before its number and no longer matches, so reading it again does
    // not count it up twice.
    static const QRegularExpression zero_based(R"(^([a-zA-Z]+) ([0-9]+) \(Channel ([0-9])\)$)");
    const QRegularExpressionMatch match = zero_based.match(name);
    if (!match.hasMatch())
        return name;
    return QString("%1 #%2 (Channel %3)")
        .arg(match.captured(1))
        .arg(match.captured(2).toUInt() + 1)
        .arg(match.captured(3).toUInt() + 1);
}

} // namespace

const char* bus_kind_name(CanBusKind bus)
{
    return bus == CanBusKind::lin ? "LIN" : "CAN";
}

CanSettings CanSettings::defaults(CanBusKind bus)
{
    return {.bitrate = bus == CanBusKind::lin ? default_lin_bitrate : default_can_bitrate};
}

void CanSettings::read_configuration(const PnxConfigGroup& group, CanBusKind bus)
{
    channel = migrate_channel_name(group.read_string("channel", channel));
    read_filter(group, "filter_std", filter_std);
    read_filter(group, "filter_ext", filter_ext);
    read_bitrate(group, "bitrate", bitrate);
    // LIN ends up with false here, whatever is stored or was set before.
    canfd = bus == CanBusKind::can && group.read_bool("canfd", canfd);
    read_bitrate(group, "data_bitrate", data_bitrate);
    connect_to = group.read_string("connect_to", connect_to);
    protocol = group.read_string("protocol", protocol);
    if (bus != CanBusKind::lin)
        return;

    lin_master = group.read_bool("lin_master", lin_master);
    enhanced_checksum = group.read_bool("enhanced_checksum", enhanced_checksum);
    // std::bitset::set throws for a position beyond its size, and a negative number would become a
    // huge one in the cast, so only 0 to 63 get through.
    for (const int id : group.read_int_list("enhanced_checksum_ids")) {
        if (id >= 0 && id < int(lin_id_count))
            enhanced_checksum_ids.set(std::size_t(id));
    }
    if (const int stored = group.read_int("break_length", break_length); stored >= 0 && stored <= longest_break)
        break_length = stored;
}

void CanSettings::write_configuration(PnxConfigGroup& group, CanBusKind bus) const
{
    filter_std.write_configuration(*group.get_or_add_group("filter_std"));
    filter_ext.write_configuration(*group.get_or_add_group("filter_ext"));
    group.write_string("channel", channel);
    group.write_int("bitrate", bitrate);
    group.write_bool("canfd", canfd);
    group.write_int("data_bitrate", data_bitrate);
    group.write_string("connect_to", connect_to);
    group.write_string("protocol", protocol);
    if (bus != CanBusKind::lin)
        return;

    // The set becomes a list in ascending order: bits 60 and 3 are written as 3, 60.
    QList<int> ids;
    for (std::size_t id = 0; id < lin_id_count; ++id) {
        if (enhanced_checksum_ids[id])
            ids.append(int(id));
    }
    group.write_bool("lin_master", lin_master);
    group.write_bool("enhanced_checksum", enhanced_checksum);
    group.write_int_list("enhanced_checksum_ids", ids);
    group.write_int("break_length", break_length);
}
