#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

/// The modes of an I/O unit, each with the parameters that apply to it.
struct GioUnitMode {
    int id;
    std::string_view name;
    uint32_t mask; ///< bit n for parameter n
};

struct GioParameter {
    enum class Unit { millivolt, percent, microsecond, hertz, none };

    int index;
    Unit unit;
    std::string_view name;
};

constexpr int gio_unit_count = 32;
constexpr int gio_parameter_count = 20;
constexpr int gio_unit_off = -1;

/// One I/O unit. Parameters are in thousandths of the number shown.
struct GioUnit {
    int type = 30; ///< a mode id; one that is not in the table means off
    QString name;
    std::array<int, gio_parameter_count> param{};

    bool operator==(const GioUnit&) const = default;
};

using GioUnits = std::array<GioUnit, gio_unit_count>;

/// GIO00 to GIO31, analogue inputs.
GioUnits default_gio_units();

std::span<const GioUnitMode> gio_unit_modes();
/// -1 when there is no such mode.
int gio_mode_id(std::string_view name);
/// Empty for an id that is not in the table.
std::string_view gio_mode_name(int id);
/// 0 for an id that is not in the table.
uint32_t gio_parameter_mask(int id);
const GioParameter& gio_parameter(int index);
/// "mV", "%", "µs", "Hz"; empty for none.
QString gio_unit_text(GioParameter::Unit unit);

/// The value in thousandths as a number with three decimals, padded with blanks to 7 characters: "  5.000",
/// " -1.250", "1000.500".
QString gio_value_text(int thousandths);
/// What a value field takes: an optional sign, digits and up to three decimals.
constexpr auto gio_value_pattern = R"([+-]?(\d+(\.\d{0,3})?|\.\d{1,3}))";
/// A number with at most three decimals, in the C locale, rounded to thousandths; nothing for any other text or for a
/// value that does not fit.
std::optional<int> gio_value_from_text(const QString& text);
/// "Umin=  5.000 [mV], Umax=  0.000 [mV]" for the parameters of the mode.
QString gio_parameters_text(int mode, std::span<const int, gio_parameter_count> values);
