#pragma once

// The analog inputs of the measuring devices: their settings, how a configuration keeps them, and the signals and
// the script record that they give.

#include <QString>

#include <array>
#include <cstdint>
#include <span>

class PnxConfigGroup;

/// The settings of one analog input.
struct DeviceChannel {
    /// The two choices of a device's mode columns: the range (0 the wider one) and whether the input reads below
    /// zero (0 only from zero up). A device names them after its own modes.
    static constexpr int wide_range = 0;
    static constexpr int from_zero = 0;

    bool active = false;
    std::array<int, 2> modes{};
    QString name;
    QString parameters;
    QString comment;
    QString unit = "V";
    double factor = 1.0;
    double offset = 0.0;

    bool operator==(const DeviceChannel&) const = default;

    /// The value of a reading; a factor of 0 leaves it unscaled, as 1 does.
    double scaled(double reading) const
    {
        return (factor != 0.0 && factor != 1.0 ? reading * factor : reading) + offset;
    }
    /// The signal's range: 10 or 5 units at the top, from zero or as far below it.
    double range_top() const { return (modes[0] == wide_range ? 10.0 : 5.0) * factor + offset; }
    double range_bottom() const
    {
        return (modes[1] == from_zero ? 0.0 : -(modes[0] == wide_range ? 10.0 : 5.0)) * factor + offset;
    }
};

/// The most inputs of a device.
constexpr int device_channel_count = 16;
using DeviceChannels = std::array<DeviceChannel, device_channel_count>;

/// Inactive inputs named "CHANNEL00" to "CHANNEL15".
DeviceChannels default_device_channels();

/// The keys under which a device keeps its two modes.
struct ChannelModeKeys {
    const char* first;
    const char* second;
};

/// Appends the list "units" with one unnamed group an input.
void write_device_channels(PnxConfigGroup& group, const DeviceChannels& channels, ChannelModeKeys keys);
/// Reads the list "units" into the inputs in order, each missing key keeping the input's value; further groups are
/// ignored.
void read_device_channels(const PnxConfigGroup& group, DeviceChannels& channels, ChannelModeKeys keys);
