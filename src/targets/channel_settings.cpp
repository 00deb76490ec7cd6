/*
 * Makes the default inputs and carries their settings to and from the "units" list of a
 * configuration group. Only the position in that list ties a group to its input, so the writer
 * adds a group for inactive inputs too, and the reader counts along.
 */
#include "targets/channel_settings.h"

#include "config/config_group.h"

DeviceChannels default_device_channels()
{
    DeviceChannels channels;
    for (int i = 0; i < device_channel_count; ++i)
        channels[i].name = QString("CHANNEL%1").arg(i, 2, 10, QChar('0'));
    return channels;
}

void write_device_channels(PnxConfigGroup& group, const DeviceChannels& channels, ChannelModeKeys keys)
{
    // Nothing here empties a list that exists: the new groups join those already in it, while the
    // reader stops after the first sixteen.
    PnxConfigGroup* units = group.get_or_add_group("units");
    for (const DeviceChannel& channel : channels) {
        PnxConfigGroup* unit = units->add_group(QString(""));
        unit->write_bool("active", channel.active);
        unit->write_int(keys.first, channel.modes[0]);
        unit->write_int(keys.second, channel.modes[1]);
        unit->write_exact_double("factor", channel.factor);
        unit->write_exact_double("offset", channel.offset);
        unit->write_string_twice("name", channel.name);
        unit->write_string_twice("parameters", channel.parameters);
        unit->write_string_twice("comment", channel.comment);
        unit->write_string_twice("unit", channel.unit);
    }
}

void read_device_channels(const PnxConfigGroup& group, DeviceChannels& channels, ChannelModeKeys keys)
{
    const PnxConfigGroup* units = group.get_group("units");
    if (!units)
        return;
    std::size_t index = 0;
    // Ends with the shorter side: with three groups, inputs 0 to 2 are read and the others keep
    // what the caller put in them.
    for (const PnxConfigGroup* unit = units->first_group(); unit && index < channels.size();
         unit = units->next_group(), ++index) {
        DeviceChannel& channel = channels[index];
        channel.active = unit->read_bool("active", channel.active);
        channel.modes[0] = unit->read_int(keys.first, channel.modes[0]);
        channel.modes[1] = unit->read_int(keys.second, channel.modes[1]);
        channel.factor = unit->read_double("factor", channel.factor);
        channel.offset = unit->read_double("offset", channel.offset);
        // The inner read gives the fallback of the outer one: "name_utf8" wins over "name", and
        // that over the present value. The other texts follow the same order.
        channel.name = unit->read_string_utf8("name_utf8", unit->read_string("name", channel.name));
        channel.parameters =
            unit->read_string_utf8("parameters_utf8", unit->read_string("parameters", channel.parameters));
        channel.comment = unit->read_string_utf8("comment_utf8", unit->read_string("comment", channel.comment));
        channel.unit = unit->read_string_utf8("unit_utf8", unit->read_string("unit", channel.unit));
    }
}
