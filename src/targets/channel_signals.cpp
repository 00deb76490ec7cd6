/*
 * Keeps the interface's signals in step with the device's inputs. An update takes `defined` from
 * the device signals and gives it back to those of active inputs, so whatever is left without it
 * belongs to no active input. The announcing pass then reports or removes signals by their flags.
 * The list owns the signals; `references` holds plain pointers into it.
 */
#include "targets/channel_signals.h"

#include "interfaces/notification.h"
#include "interfaces/signal_if.h"
#include "interfaces/signal_list.h"

// Marks the signal only when the number differs. A signal found again by an update is marked even
// so, since its number goes, say, from 3 to 0 and back to 3.
void ZelChannelSignal::set_channel_number(int number)
{
    if (number != channel_number_) {
        channel_number_ = number;
        set_flags(changed);
    }
}

namespace {

void announce(ZelSignalIf& interface, const ZelSignal& signal)
{
    if (interface.notification())
        interface.notification()->notify_signal_changed(interface.name(), signal.name());
}

} // namespace

ZelChannelSignal& device_signal(ZelSignalIf& interface, const QString& name)
{
    ZelSignalList& list = interface.signal_list();
    if (ZelSignal* found = list.find(name)) {
        // A signal of another class cannot hold a unit and an input number, so it is taken out of
        // the list and a new one made under its name.
        if (auto* signal = dynamic_cast<ZelChannelSignal*>(found)) {
            signal->set_flags(ZelSignal::changed);
            return *signal;
        }
        interface.log_warning_printf("Signal [%s] is pre-defined\n", qUtf8Printable(name));
        list.remove(found);
    }
    auto made = std::make_unique<ZelChannelSignal>(name);
    made->set_owner(&interface);
    made->set_flags(ZelSignal::created);
    // Taken before the move, which leaves `made` null; the signal itself stays where it is.
    ZelChannelSignal& signal = *made;
    list.add(std::move(made));
    return signal;
}

void announce_device_signal_changes(ZelSignalIf& interface)
{
    ZelSignalList& list = interface.signal_list();
    // Removal waits until the loop is over, because the loop is still walking the same list.
    std::vector<const ZelSignal*> unused;
    for (ZelSignal* signal : list) {
        if (!signal->has_flag(ZelSignal::from_device))
            continue;
        if (signal->is_defined()) {
            if (signal->has_flag(ZelSignal::changed | ZelSignal::created)) {
                // Cleared so that the next pass is silent about this signal unless it is marked
                // again. A signal in use but no longer defined has no such brake and is announced
                // on each pass.
                signal->clear_flags(ZelSignal::changed | ZelSignal::created);
                announce(interface, *signal);
            }
        } else if (signal->use_count() > 0) {
            announce(interface, *signal);
        } else if (!signal->has_flag(ZelSignal::placeholder)) {
            unused.push_back(signal);
        }
    }
    for (const ZelSignal* signal : unused)
        list.remove(signal);
}

void update_channel_signals(ZelSignalIf& interface, const DeviceChannels& channels, ZelSignalDirection direction,
                            ChannelSignals& references, bool notify)
{
    interface.discard_signal_selection();
    for (ZelSignal* signal : interface.signal_list()) {
        if (!signal->has_flag(ZelSignal::from_device))
            continue;
        signal->clear_flags(ZelSignal::defined);
        if (auto* channel = dynamic_cast<ZelChannelSignal*>(signal))
            channel->set_channel_number(0);
    }
    references.fill(nullptr);
    std::size_t next = 0;
    for (int i = 0; i < device_channel_count; ++i) {
        const DeviceChannel& channel = channels[i];
        if (!channel.active)
            continue;
        // Has to be asked before `device_signal`, which makes a missing signal, so that a later
        // search would find one in either case.
        const bool existed = interface.signal_list().find("DEVICE." + channel.name) != nullptr;
        ZelChannelSignal& signal = device_signal(interface, "DEVICE." + channel.name);
        if (!channel.unit.isEmpty())
            signal.set_unit(channel.unit);
        signal.clear_flags(ZelSignal::placeholder);
        signal.set_flags(ZelSignal::from_device | ZelSignal::defined);
        signal.set_direction(direction);
        signal.set_mode(ZelSignalMode::event);
        signal.set_characteristic(ZelSignalCharacteristic::continuous);
        signal.set_channel_number(i + 1);
        signal.set_value_type(ZelSignalType::real);
        // With the wide range, factor 2 and offset 1, the top is 10 * 2 + 1 = 21; the bottom is 1
        // when reading from zero, or else -10 * 2 + 1 = -19.
        signal.set_min(channel.range_bottom());
        signal.set_max(channel.range_top());
        if (existed && signal.use_count() > 0)
            announce(interface, signal);
        // Filled without gaps: if only inputs 2 and 5 are active, they take places 0 and 1. The
        // place is thus not the input's number; `channel_number` tells that.
        references[next++] = &signal;
    }
    if (notify)
        announce_device_signal_changes(interface);
}

std::unique_ptr<ZelSignal> create_channel_signal(const QString& name, uint32_t flags)
{
    auto signal = std::make_unique<ZelChannelSignal>(name);
    // Of the flags passed in, only `from_device` is kept.
    signal->set_flags(flags & ZelSignal::from_device);
    return signal;
}
