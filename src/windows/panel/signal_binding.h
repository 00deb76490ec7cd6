#pragma once

#include "interfaces/signal_registration.h"

#include <QString>

#include <mutex>
#include <optional>

class ZelPanelItem;

/// What panel files store of a binding, under these names.
struct ZelPanelBindingSettings {
    QString sif;   ///< the interface's unique name
    QString sname; ///< the signal's name
    bool override_range = false;
    double override_range_min = -10.0;
    double override_range_max = 10.0;
    bool default_value_valid = false;
    double default_value = 0.0;
    double active_value = 1.0;   ///< written while a button is down or on
    double inactive_value = 0.0; ///< written while it is up or off

    bool operator==(const ZelPanelBindingSettings&) const = default;
};

/// The link of a panel item to one signal. Values arrive on any thread; all else belongs to the GUI thread.
class ZelPanelSignalBinding : public ZelSignalConsumer, public ZelPanelBindingSettings {
public:
    struct Range {
        double lower;
        double upper;
    };

    /// The latest value, if there is one, and whether the item has yet to show it or its loss.
    struct Reading {
        std::optional<ZelSignalValue> value;
        bool changed = false;
    };

    ZelPanelSignalBinding(ZelPanelItem& item, int index) : item_(item), index_(index) {}

    /// The position among the item's bindings.
    int index() const { return index_; }
    ZelPanelBindingSettings& settings() { return *this; }
    const ZelPanelBindingSettings& settings() const { return *this; }

    /// Null while `sif` and `sname` name nothing.
    ZelSignal* signal() const override { return signal_; }
    /// Looks the signal up anew; true when it is another one now. The item then takes over its range, name and unit.
    bool resolve();
    /// After a change of the settings or of the signal's definition: the item's range follows in any case.
    void refresh();
    /// Lets go of the signal; true when there was one.
    bool release();

    /// The signal's range or the one that overrides it; -10 to 10 in place of an unusable one. None without a signal.
    std::optional<Range> range() const;
    double start_value() const { return default_value_valid ? default_value : 0.0; }

    bool is_input() const;
    bool is_output() const;
    /// Hands the value, in the signal's type, to the interface of an output signal.
    void write(double value) const;

    void process_value(const ZelSignalValue& value) override;
    /// For the start of a measurement: no value, which counts as a change.
    void reset_value();
    /// Drops a value that has been shown and has not been repeated for longer than the time-out.
    void expire_value(ZelTimestamp now, int timeout_ms);
    bool has_value() const;
    /// Ends the change.
    Reading take_reading();
    /// The same, answering only a value that is new.
    std::optional<ZelSignalValue> take_new_value();

    /// Whether the item makes use of `active_value` and `inactive_value`.
    bool has_active_value = false;
    bool has_inactive_value = false;

private:
    void show_name_and_unit();

    ZelPanelItem& item_;
    const int index_;
    ZelSignal* signal_ = nullptr;

    mutable std::mutex mutex_;
    Reading reading_;
    ZelTimestamp value_time_;
};
