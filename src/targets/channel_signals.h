#pragma once

#include "interfaces/signal.h"
#include "targets/channel_settings.h"

class ZelSignalIf;

/// The signal of a device input, "DEVICE." and the input's name.
class ZelChannelSignal final : public ZelSignal {
public:
    using ZelSignal::ZelSignal;

    QString unit() const override { return unit_; }
    void set_unit(const QString& unit) { unit_ = unit; }
    /// The input's number from 1 on; 0 while the input is not active.
    int channel_number() const { return channel_number_; }
    void set_channel_number(int number);

private:
    QString unit_;
    int channel_number_ = 0;
};

/// The signal of each active input, in input order; null past the last.
using ChannelSignals = std::array<ZelChannelSignal*, device_channel_count>;

/// Makes the interface's input signals follow the inputs: each active input has its signal, found again by name or
/// made; one still in use is announced as changed. With `notify`, the signals of inputs no longer active are removed
/// unless something uses them or they stand for stored ones, and every new or changed signal is announced. A signal
/// that the script declared under such a name is replaced, with a warning.
void update_channel_signals(ZelSignalIf& interface, const DeviceChannels& channels, ZelSignalDirection direction,
                            ChannelSignals& references, bool notify);
/// The device signal of that name, found again and marked changed, or made, new and in the list. A signal of the
/// script under that name is replaced, with a warning.
ZelChannelSignal& device_signal(ZelSignalIf& interface, const QString& name);
/// Announces the device signals that are new or changed, and those no longer defined that something uses; removes
/// the others unless they stand for stored ones.
void announce_device_signal_changes(ZelSignalIf& interface);
/// The interface's `create_signal` for a stored signal with the flag `from_device`.
std::unique_ptr<ZelSignal> create_channel_signal(const QString& name, uint32_t flags);
