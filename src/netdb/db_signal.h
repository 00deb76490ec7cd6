#pragma once

#include "netdb/attribute.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CANdbMessage;

enum class CANdbValueType : uint8_t { none = 0, signed_int = 1, unsigned_int = 2, float32 = 3, float64 = 4 };

/// The kind of number that a signal's physical value is.
enum class CANdbConversionKind : uint8_t { signed_int, unsigned_int, real };

/// A raw value taken from a frame, before factor and offset.
struct CANdbRawValue {
    bool is_real = false; ///< from a float or double signal: only `real` is set
    int64_t integer = 0;  ///< an unsigned 64-bit value keeps its bit pattern here
    double real = 0;      ///< set for every type
};

/// Multiplexor values from `first` to `last`, both included.
struct CANdbMultiplexRange {
    uint64_t first = 0;
    uint64_t last = 0;

    bool operator==(const CANdbMultiplexRange&) const = default;
};

/// A run of bits in a message, and how to read it as a physical value. All texts are UTF-8.
///
/// Bit n of a payload is bit n % 8 of byte n / 8. `start_bit` is the least significant bit in both byte orders: from
/// there an Intel signal continues in the following bytes, a Motorola signal in the preceding ones.
class CANdbSignal {
public:
    /// Called on the decoding thread with each value and the time of its frame.
    using Listener = std::function<void(const CANdbRawValue& value, int64_t time_us)>;

    static constexpr int64_t not_multiplexed = -1;
    static constexpr uint32_t max_bit_length = 64;

    uint32_t start_bit = 0;
    uint32_t bit_length = 0;
    bool motorola = false;
    CANdbValueType value_type = CANdbValueType::none;
    bool is_multiplexor = false;

    /// The value of the message's multiplexor with which this signal is present.
    int64_t multiplex_value = not_multiplexed;
    /// Extended multiplexing: the signal of the same message that switches this one, and the values that select it.
    const CANdbSignal* extended_multiplexor = nullptr;
    std::vector<CANdbMultiplexRange> multiplex_ranges;

    double factor = 1;
    double offset = 0;
    double minimum = 0; ///< physical
    double maximum = 0; ///< physical
    std::string unit;
    std::string comment;
    std::vector<std::string> receivers;
    std::vector<CANdbValueDescription> value_descriptions;
    CANdbAttributes attributes;

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    /// The message that owns the signal; null until it is added to one.
    CANdbMessage* message() const { return message_; }

    /// True for a float or double signal.
    bool is_real() const { return value_type == CANdbValueType::float32 || value_type == CANdbValueType::float64; }
    CANdbConversionKind conversion_kind() const { return conversion_kind_; }
    /// To be called after a change of the value type, the factor or the offset.
    void update_conversion_kind();

    double to_physical(double raw) const { return raw * factor + offset; }
    /// Not rounded; 0 when the factor is 0.
    double to_raw(double physical) const { return factor == 0 ? 0 : (physical - offset) / factor; }
    /// The text of the first description of that raw value, or null.
    const std::string* value_text(int64_t raw) const;

    /// These return 0, or -1 and the value 0 when the signal does not lie wholly within the `length` bytes.
    /// The unsigned form reads the bits as they are; the double form gives the raw value of any value type. None of
    /// them looks at the multiplexor.
    int extract_unsigned(const uint8_t* data, size_t length, uint64_t& value) const;
    int extract_double(const uint8_t* data, size_t length, double& value) const;
    int extract(const uint8_t* data, size_t length, CANdbRawValue& value) const;

    /// Writes the low bits of a raw value; a float or double signal gets the number.
    /// Returns 0, or -1 and writes nothing when the signal does not lie wholly within the `length` bytes.
    int encode_int(uint8_t* data, size_t length, int64_t raw) const;
    /// As `encode_int`. An integer signal gets the rounded value and refuses one that is not a number.
    int encode_double(uint8_t* data, size_t length, double raw) const;

    /// False when the multiplexors in this payload select other signals.
    bool is_present(const uint8_t* data, size_t length) const;

    /// Listeners must not be added or removed while another thread decodes. `context` only serves to remove them.
    void add_listener(Listener callback, const void* context = nullptr);
    void remove_listeners(const void* context);

private:
    friend class CANdbMessage;

    struct Registration {
        Listener callback;
        const void* context;
    };

    bool is_selected_by(uint64_t multiplexor_value) const;
    void notify_listeners(const uint8_t* data, size_t length, int64_t time_us) const;

    std::vector<Registration> listeners_;
    std::string name_;
    CANdbMessage* message_ = nullptr;
    CANdbConversionKind conversion_kind_ = CANdbConversionKind::real;
};

/// Turns the number of a Motorola signal's most significant bit into that of its least significant bit.
int64_t motorola_lsb(int64_t msb, uint32_t bit_length);
/// The reverse of `motorola_lsb`; negative when the signal would begin before the first byte.
int64_t motorola_msb(int64_t lsb, uint32_t bit_length);
