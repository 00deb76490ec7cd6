#pragma once

#include "base/sequence_locked.h"
#include "base/signal_value.h"

#include <QString>

#include <atomic>
#include <cstdint>

class ZelSignalIf;
class ZelSignalRegistration;

// The numbers of these enumerations and of the flags are stored in configuration files.

enum class ZelSignalDirection { none = 0, input = 1, output = 2, input_output = 3 };
enum class ZelSignalType { none = 0, integer = 2, real = 3 };
enum class ZelSignalCharacteristic { none = 0, continuous = 1, digital = 2, sample = 3 };
enum class ZelSignalMode { none = 0, polling = 1, cyclic = 64, event = 128 };

/// A named value that an interface offers to windows, trigger conditions and scripts.
///
/// Its definition changes only on the GUI thread, between measurements. Every setter of the definition raises the flag
/// `changed` when the value differs.
class ZelSignal {
public:
    enum Flag : uint32_t {
        defined = 0x1,    ///< exists in the present script, database or target
        predefined = 0x2, ///< made by the interface itself; a script cannot declare it
        from_script = 0x4,
        from_database = 0x8,
        diagnostic = 0x20, ///< shown by the diagnostics window
        from_envvar = 0x40,
        from_description = 0x100, ///< made from an ECU description
        from_plugin = 0x200,
        from_data_file = 0x400,
        from_device = 0x800,  ///< a channel or item of a device
        placeholder = 0x8000, ///< restored from the configuration, and kept while undefined
        has_value_texts = 0x10000,
        created = 0x20000, ///< new, and not announced yet
        changed = 0x80000, ///< definition changed, and not announced yet
    };

    enum class ChangeState { no_value, fresh, fetched };

    ZelSignal() = default;
    explicit ZelSignal(const QString& name) { set_name(name); }
    virtual ~ZelSignal();

    const QString& name() const { return name_; }
    void set_name(const QString& name);
    /// The name's parts are separated by dots.
    int name_part_count() const;
    /// A null string past the last part; a negative index counts as 0.
    QString name_part(int index) const;

    ZelSignalIf* owner() const { return owner_; }
    void set_owner(ZelSignalIf* owner) { owner_ = owner; }
    /// Position in the owner's signal list; -1 while in none.
    int index() const { return index_; }

    uint32_t flags() const { return flags_; }
    /// True when any of the given flags is set.
    bool has_flag(uint32_t flags) const { return (flags_ & flags) != 0; }
    void set_flags(uint32_t flags) { flags_ |= flags; }
    void clear_flags(uint32_t flags) { flags_ &= ~flags; }
    bool is_defined() const { return has_flag(defined); }

    ZelSignalDirection direction() const { return direction_; }
    void set_direction(ZelSignalDirection direction) { redefine(direction_, direction); }
    bool is_input() const;
    bool is_output() const;
    ZelSignalType value_type() const { return value_type_; }
    void set_value_type(ZelSignalType type) { redefine(value_type_, type); }
    ZelSignalCharacteristic characteristic() const { return characteristic_; }
    void set_characteristic(ZelSignalCharacteristic characteristic) { redefine(characteristic_, characteristic); }
    ZelSignalMode mode() const { return mode_; }
    void set_mode(ZelSignalMode mode) { redefine(mode_, mode); }
    /// Poll period in milliseconds.
    int rate() const { return rate_; }
    void set_rate(int rate_ms) { redefine(rate_, rate_ms); }
    double min() const { return min_; }
    void set_min(double min) { redefine(min_, min); }
    double max() const { return max_; }
    void set_max(double max) { redefine(max_, max); }
    /// Code address of the signal's script block; 0 for none.
    int function() const { return function_; }
    void set_function(int address) { redefine(function_, address); }
    /// Id of the environment variable that the signal mirrors; 0 for none.
    int envvar_id() const { return envvar_id_; }
    void set_envvar_id(int id) { redefine(envvar_id_, id); }

    /// How many window entries and conditions hold the signal. One in use is never deleted by a reload.
    int use_count() const { return use_count_; }
    void add_use() { ++use_count_; }
    void remove_use() { --use_count_; }

    virtual double factor() const { return 1.0; }
    virtual double offset() const { return 0.0; }
    /// Empty for none.
    virtual QString unit() const { return {}; }
    /// The text that stands for a raw value; a null string for none.
    virtual QString value_text(int raw_value) const;

    /// The last stored value; these may be called from any thread. `fetch_value` answers the state before the call.
    ChangeState fetch_value(ZelSignalValue& value);
    void set_value(const ZelSignalValue& value);
    void set_double(double value);
    void set_int(int value);
    void clear_change();

    /// Null while the signal has no consumers, in which case nobody needs its values.
    ZelSignalRegistration* registration() const { return registration_.load(std::memory_order_acquire); }
    /// Hands a new value to the signal's consumers, if it has any.
    void notify_consumers(const ZelSignalValue& value) const;

private:
    friend class ZelSignalList;
    friend class ZelSignalRegistration;

    template <typename T>
    void redefine(T& field, const T& value)
    {
        if (field != value) {
            field = value;
            set_flags(changed);
        }
    }

    QString name_;
    ZelSignalIf* owner_ = nullptr;
    std::atomic<ZelSignalRegistration*> registration_ = nullptr;
    uint32_t flags_ = 0;
    int index_ = -1;
    ZelSignalDirection direction_ = ZelSignalDirection::input;
    ZelSignalType value_type_ = ZelSignalType::integer;
    ZelSignalCharacteristic characteristic_ = ZelSignalCharacteristic::none;
    ZelSignalMode mode_ = ZelSignalMode::none;
    double min_ = 0.0;
    double max_ = 0.0;
    int rate_ = 0;
    int function_ = 0;
    int envvar_id_ = 0;
    int use_count_ = 0;

    // The change state follows from the numbers of the writes: the value is fresh until the write that stored it is
    // fetched, and there is none while it is the one that stood at the last `clear_change`.
    ZelSequenceLocked<ZelSignalValue> value_;
    std::atomic<ZelSequenceLocked<ZelSignalValue>::Sequence> fetched_at_ = 0;
    std::atomic<ZelSequenceLocked<ZelSignalValue>::Sequence> cleared_at_ = 0;
};
