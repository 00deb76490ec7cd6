/*
 * Turns a cluster's and a controller's settings into a text of register statements. The settings
 * are first gathered into one array of words indexed by Parameter, then packed into register
 * values, and the writes that set up the buffers one by one follow. A source does not copy its
 * settings: it looks them up through a stored function that refers to the list it was built from,
 * so that list has to live until the script is done.
 */
#include "flexray/register_script.h"

#include "ecudesc/model/network.h"
#include "ecudesc/model/property.h"
#include "flexray/parameter_list.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

// The text, one statement a line:
//
//   SET_CONFIGMODE();
//   CHECK_CTRL_TYPE(0x1010);
//   WRITE32(<value>, <register offset>);                 eight lower-case hex digits each
//   WAIT_TILL_CLEARED32(<mask>, <register offset>);
//   CONFIG_COMPLETE();

namespace {

// The enumerators index both parameter_names and the array that collect fills, so their order has
// to match the rows of that table. An enumerator added without its row still compiles, but the
// names after it then move by one and the last row is empty. parameter_count has to stay last, as
// it sizes both arrays.
enum Parameter : std::size_t {
    decoding_correction,
    cluster_drift_damping,
    max_drift,
    extern_offset_correction,
    extern_rate_correction,
    latest_tx,
    micro_per_cycle,
    offset_correction_out,
    rate_correction_out,
    delay_compensation_a,
    delay_compensation_b,
    wakeup_pattern,
    allow_halt_due_to_clock,
    accepted_startup_range,
    micro_initial_offset_a,
    micro_initial_offset_b,
    single_slot_enabled,
    listen_timeout,
    allow_passive_to_active,
    cold_start_attempts,
    action_point_offset,
    dynamic_slot_idle_phase,
    minislot,
    minislot_action_point_offset,
    n_i_t,
    static_slot,
    t_s_s_transmitter,
    wakeup_symbol_rx_idle,
    wakeup_symbol_rx_low,
    wakeup_symbol_rx_window,
    wakeup_symbol_tx_idle,
    wakeup_symbol_tx_low,
    listen_noise,
    macro_per_cycle,
    max_without_clock_correction_fatal,
    max_without_clock_correction_passive,
    network_management_vector_length,
    number_of_minislots,
    number_of_static_slots,
    offset_correction_start,
    payload_length_static,
    sync_node_max,
    macro_initial_offset_a,
    macro_initial_offset_b,
    cas_rx_low_max,
    cas_rx_low_min,
    parameter_count
};

struct ParameterName {
    std::string_view name;
    std::string_view stored_name; ///< how descriptions and the driver's lists spell it, if otherwise
};

constexpr std::array<ParameterName, parameter_count> parameter_names{{
    {"DECODING_CORRECTION", {}},
    {"CLUSTER_DRIFT_DAMPING", {}},
    {"MAX_DRIFT", {}},
    {"EXTERN_OFFSET_CORRECTION", {}},
    {"EXTERN_RATE_CORRECTION", {}},
    {"LATEST_TX", {}},
    {"MICRO_PER_CYCLE", {}},
    {"OFFSET_CORRECTION_OUT", {}},
    {"RATE_CORRECTION_OUT", {}},
    {"DELAY_COMPENSATION_A", {}},
    {"DELAY_COMPENSATION_B", {}},
    {"WAKEUP_PATTERN", "WAKE_UP_PATTERN"},
    {"ALLOW_HALT_DUE_TO_CLOCK", {}},
    {"ACCEPTED_STARTUP_RANGE", {}},
    {"MICRO_INITIAL_OFFSET_A", {}},
    {"MICRO_INITIAL_OFFSET_B", {}},
    {"SINGLE_SLOT_ENABLED", {}},
    {"LISTEN_TIMEOUT", {}},
    {"ALLOW_PASSIVE_TO_ACTIVE", {}},
    {"COLD_START_ATTEMPTS", {}},
    {"ACTION_POINT_OFFSET", {}},
    {"DYNAMIC_SLOT_IDLE_PHASE", {}},
    {"MINISLOT", {}},
    {"MINISLOT_ACTION_POINT_OFFSET", {}},
    {"N_I_T", {}},
    {"STATIC_SLOT", {}},
    {"T_S_S_TRANSMITTER", {}},
    {"WAKEUP_SYMBOL_RX_IDLE", "WAKE_UP_SYMBOL_RX_IDLE"},
    {"WAKEUP_SYMBOL_RX_LOW", "WAKE_UP_SYMBOL_RX_LOW"},
    {"WAKEUP_SYMBOL_RX_WINDOW", "WAKE_UP_SYMBOL_RX_WINDOW"},
    {"WAKEUP_SYMBOL_TX_IDLE", "WAKE_UP_SYMBOL_TX_IDLE"},
    {"WAKEUP_SYMBOL_TX_LOW", "WAKE_UP_SYMBOL_TX_LOW"},
    {"LISTEN_NOISE", {}},
    {"MACRO_PER_CYCLE", {}},
    {"MAX_WITHOUT_CLOCK_CORRECTION_FATAL", {}},
    {"MAX_WITHOUT_CLOCK_CORRECTION_PASSIVE", {}},
    {"NETWORK_MANAGEMENT_VECTOR_LENGTH", {}},
    {"NUMBER_OF_MINISLOTS", {}},
    {"NUMBER_OF_STATIC_SLOTS", {}},
    {"OFFSET_CORRECTION_START", {}},
    {"PAYLOAD_LENGTH_STATIC", {}},
    {"SYNC_NODE_MAX", {}},
    {"MACRO_INITIAL_OFFSET_A", {}},
    {"MACRO_INITIAL_OFFSET_B", {}},
    {"CAS_RX_LOW_MAX", {}},
    {"CAS_RX_LOW_MIN", {}},
}};

// Holds the offset before the value, whereas a WRITE32 statement names the value first;
// fr_register_script swaps them.
struct Register {
    uint32_t offset;
    uint32_t value;
};

struct BufferSetup {
    uint32_t header_1;
    uint32_t header_2;
    uint32_t header_3;
};

constexpr uint32_t buffer_header_1 = 0x500;
constexpr uint32_t buffer_header_2 = 0x504;
constexpr uint32_t buffer_header_3 = 0x508;
constexpr uint32_t buffer_command_mask = 0x510;
constexpr uint32_t buffer_command = 0x514;
// Bit 31 of the register at buffer_command, used as the mask of the wait statement.
constexpr uint32_t buffer_busy = 0x80000000;
constexpr uint32_t buffer_count = 21;

/// What the side's value of a parameter is as a 32-bit word: truncated, and wrapped like the integer it came from.
std::optional<uint32_t> word_of(const FrParameterSource& source, const ParameterName& name)
{
    std::optional<double> value = source.find(name.name);
    // The stored spelling is tried in the same source before the parameter counts as missing
    // there, so a controller's WAKE_UP_PATTERN still wins over a cluster's WAKEUP_PATTERN.
    if (!value && !name.stored_name.empty())
        value = source.find(name.stored_name);
    if (!value)
        return std::nullopt;
    const double truncated = std::trunc(*value);
    // The range is checked on the double, because converting one that does not fit an int32_t is
    // undefined. NaN, infinity and values such as 3000000000 give 0 rather than no value, so on
    // the controller's side they still hide the cluster's setting.
    if (!std::isfinite(truncated) || truncated < std::numeric_limits<int32_t>::min() ||
        truncated > std::numeric_limits<int32_t>::max())
        return 0;
    // The step through int32_t keeps negative values defined: -2.7 was truncated to -2 and becomes
    // 0xfffffffe.
    return uint32_t(int32_t(truncated));
}

std::array<uint32_t, parameter_count> collect(const FrParameterSource& cluster, const FrParameterSource& controller)
{
    std::array<uint32_t, parameter_count> values{};
    for (std::size_t i = 0; i < parameter_count; ++i) {
        // The choice is made for each parameter by itself, and by presence, not by value: a
        // controller's 0 hides a cluster's 5.
        if (const std::optional<uint32_t> own = word_of(controller, parameter_names[i]))
            values[i] = *own;
        else if (const std::optional<uint32_t> shared = word_of(cluster, parameter_names[i]))
            values[i] = *shared;
    }
    return values;
}

// Packs the parameters into register words, listed in the order in which the script writes them.
// Fields are added without masks, modulo 2^32, so a value has to fit its field or it carries into
// the one above.
std::vector<Register> registers(const std::array<uint32_t, parameter_count>& p)
{
    const auto shifted = [](uint32_t value, int bits) { return uint32_t(value << bits); };
    // The nested products at 0x80 are shifts: cold_start_attempts starts at bit 11,
    // allow_passive_to_active at 16, single_slot_enabled at 22, allow_halt_due_to_clock at 23, and
    // the 16 sets bit 26. With 8 attempts, halt allowed and the other two 0, that is ((2 + 16) *
    // 64 * 32 + 8) * 2048 = 0x04804000. The lower half at 0xac is macro_per_cycle - n_i_t - 1:
    // 5000 and 30 give 4969, and with an offset_correction_start of 4980 the word is 0x13741369.
    return {
        {0x28, 0},
        {0x2c, 0x03037fff},
        {0x30, 0},
        {0x38, 0xec18},
        {0x40, 0},
        {0x44, 0},
        {0x48, 0x20000},
        {0x4c, 0},
        {0x80,
         ((((p[single_slot_enabled] + 2 * p[allow_halt_due_to_clock] + 16) * 64 + p[allow_passive_to_active]) * 32 +
           p[cold_start_attempts]) *
          2048)},
        {0x84, shifted(p[listen_noise], 24) + p[listen_timeout]},
        {0x88, p[max_without_clock_correction_fatal] * 16 + p[max_without_clock_correction_passive]},
        {0x8c, p[network_management_vector_length]},
        {0x90, shifted(p[wakeup_pattern], 26) + shifted(p[wakeup_symbol_rx_window], 16) + p[cas_rx_low_max] * 16 +
                   p[t_s_s_transmitter]},
        {0x94, shifted(p[wakeup_symbol_tx_low], 24) + shifted(p[wakeup_symbol_tx_idle], 16) +
                   shifted(p[wakeup_symbol_rx_low], 8) + p[wakeup_symbol_rx_idle]},
        {0x98, shifted(p[latest_tx], 16) + p[payload_length_static]},
        {0xa0, p[micro_per_cycle]},
        {0xa4, shifted(p[sync_node_max], 16) + p[macro_per_cycle]},
        {0xa8, shifted(p[macro_initial_offset_b], 26) + shifted(p[macro_initial_offset_a], 16) +
                   shifted(p[micro_initial_offset_b], 8) + p[micro_initial_offset_a]},
        {0xac, shifted(p[offset_correction_start], 16) - p[n_i_t] + p[macro_per_cycle] - 1},
        {0xb0, shifted(p[decoding_correction], 24) + shifted(p[cluster_drift_damping], 16) +
                   shifted(p[delay_compensation_b], 8) + p[delay_compensation_a]},
        {0xb4, shifted(p[max_drift], 16) + p[accepted_startup_range]},
        {0xb8, shifted(p[number_of_static_slots], 16) + p[static_slot]},
        {0xbc, shifted(p[number_of_minislots], 16) + p[minislot]},
        {0xc0, shifted(p[dynamic_slot_idle_phase], 16) + shifted(p[minislot_action_point_offset], 8) +
                   p[action_point_offset]},
        {0xc4, shifted(p[rate_correction_out], 16) + p[offset_correction_out]},
        {0xc8, shifted(p[extern_rate_correction], 24) + shifted(p[extern_offset_correction], 16)},
        {0x300, 0x140180},
        {0x304, 0},
        {0x308, 0},
    };
}

// Buffer 0 has words of its own. The third word of the others advances by 16 for each buffer: 90
// for number 1, 106 for number 2, 394 for number 20.
BufferSetup buffer_setup(uint32_t number)
{
    if (number == 0)
        return {0x17000002, 0x000a032d, 0x55};
    return {0, 0x00200000, 90 + 16 * (number - 1)};
}

void append(QString& text, const char* statement, uint32_t first, uint32_t second)
{
    // The longest statement used, WAIT_TILL_CLEARED32, takes 45 characters with its line break. A
    // name of more than 37 characters would be cut off at the end, since snprintf stops at the
    // size of the array.
    std::array<char, 64> line{};
    std::snprintf(line.data(), line.size(), "%s(0x%08x, 0x%08x);\n", statement, first, second);
    text += QLatin1String(line.data());
}

} // namespace

FrParameterSource::FrParameterSource(const PhPropertyList* properties)
{
    // Without properties find_ stays empty, and the source then has no value for any name.
    if (!properties)
        return;
    find_ = [properties](std::string_view name) -> std::optional<double> {
        const PhProperty* property = properties->find(name);
        return property ? std::optional<double>(property->to_int()) : std::nullopt;
    };
}

FrParameterSource::FrParameterSource(const FrParameterList& parameters)
{
    find_ = [&parameters](std::string_view name) -> std::optional<double> {
        const FrParameter* parameter = parameters.find(name);
        return parameter ? std::optional(parameter->number()) : std::nullopt;
    };
}

// The test is needed because calling an empty std::function throws.
std::optional<double> FrParameterSource::find(std::string_view name) const
{
    return find_ ? find_(name) : std::nullopt;
}

QString fr_register_script(const FrParameterSource& cluster, const FrParameterSource& controller)
{
    const std::array<uint32_t, parameter_count> values = collect(cluster, controller);
    QString text = "SET_CONFIGMODE();\nCHECK_CTRL_TYPE(0x1010);\n";
    for (const auto& [offset, value] : registers(values))
        append(text, "WRITE32", value, offset);
    // The three header words and the command mask are written before the buffer's number goes to
    // buffer_command. The wait stands directly before that last write, so the number is written
    // only once bit 31 of the same register is clear.
    for (uint32_t number = 0; number < buffer_count; ++number) {
        const BufferSetup setup = buffer_setup(number);
        append(text, "WRITE32", setup.header_1, buffer_header_1);
        append(text, "WRITE32", setup.header_2, buffer_header_2);
        append(text, "WRITE32", setup.header_3, buffer_header_3);
        append(text, "WRITE32", 1, buffer_command_mask);
        append(text, "WAIT_TILL_CLEARED32", buffer_busy, buffer_command);
        append(text, "WRITE32", number, buffer_command);
    }
    text += "CONFIG_COMPLETE();\n";
    return text;
}

// A null cluster or controller, or one without properties, becomes an empty source. With both
// empty the script is still complete, built from parameters that are all 0.
QString fr_register_script(const PhCluster* cluster, const PhController* controller)
{
    return fr_register_script(FrParameterSource(cluster ? cluster->properties.get() : nullptr),
                              FrParameterSource(controller ? controller->properties.get() : nullptr));
}
