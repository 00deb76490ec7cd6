#include "targets/gio_units.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Unit = GioParameter::Unit;

constexpr std::array modes{
    GioUnitMode{0, "ANALOG-OUT", 0x000c3},
    GioUnitMode{1, "DIGITAL-OUT-POTENTIAL", 0x00303},
    GioUnitMode{2, "DIGITAL-OUT-RATIO", 0x0033f},
    GioUnitMode{3, "PWM-OUT-POTENTIAL", 0x000f3},
    GioUnitMode{4, "PWM-OUT-RATIO", 0x0033f},
    GioUnitMode{10, "PWM-CLUSTER-POTENTIAL", 0x000f3},
    GioUnitMode{11, "PWM-CLUSTER-RATIO", 0x0033f},
    GioUnitMode{12, "DIGITAL-ONOFF-SWITCH-OUT-POTENTIAL", 0x00303},
    GioUnitMode{13, "DIGITAL-ONOFF-SWITCH-OUT-RATIO", 0x0000f},
    GioUnitMode{14, "DIGITAL-TRI-SWITCH-OUT-POTENTIAL", 0x01c03},
    GioUnitMode{23, "DIGITAL-TRI-SWITCH-OUT-RATIO", 0x3800f},
    GioUnitMode{30, "ANALOG-IN", 0},
    GioUnitMode{31, "DIGITAL-IN-POTENTIAL", 0},
    GioUnitMode{32, "DIGITAL-IN-RATIO", 0x0000c},
    GioUnitMode{33, "PWM-IN-POTENTIAL", 0},
    GioUnitMode{34, "PWM-IN-RATIO", 0x0000c},
    GioUnitMode{35, "TRIGGER-IN-POTENTIAL", 0},
    GioUnitMode{36, "TRIGGER-IN-RATIO", 0x0000c},
    GioUnitMode{50, "DIGITAL-ONOFF_SWITCH_IN", 0},
};

constexpr std::array<GioParameter, gio_parameter_count> parameters{{
    {0, Unit::millivolt, "Umin"}, {1, Unit::millivolt, "Umax"},  {2, Unit::millivolt, "Uref"},
    {3, Unit::none, "RefMode"},   {4, Unit::hertz, "Freq"},      {5, Unit::percent, "DC"},
    {6, Unit::millivolt, "Ulow"}, {7, Unit::millivolt, "Uhigh"}, {8, Unit::percent, "Rlow"},
    {9, Unit::percent, "Rhigh"},  {10, Unit::millivolt, "P1"},   {11, Unit::millivolt, "P2"},
    {12, Unit::millivolt, "P3"},  {13, Unit::millivolt, "P4"},   {14, Unit::millivolt, "P5"},
    {15, Unit::percent, "R1"},    {16, Unit::percent, "R2"},     {17, Unit::percent, "R3"},
    {18, Unit::percent, "R4"},    {19, Unit::percent, "R5"},
}};

const GioUnitMode* find_mode(int id)
{
    const auto* found = std::ranges::find(modes, id, &GioUnitMode::id);
    return found == modes.end() ? nullptr : found;
}

} // namespace

GioUnits default_gio_units()
{
    GioUnits units;
    for (int i = 0; i < gio_unit_count; ++i)
        units[std::size_t(i)].name = QString("GIO%1").arg(i, 2, 10, QChar('0'));
    return units;
}

std::span<const GioUnitMode> gio_unit_modes()
{
    return modes;
}

int gio_mode_id(std::string_view name)
{
    const auto* found = std::ranges::find(modes, name, &GioUnitMode::name);
    return found == modes.end() ? gio_unit_off : found->id;
}

std::string_view gio_mode_name(int id)
{
    const GioUnitMode* mode = find_mode(id);
    return mode ? mode->name : std::string_view();
}

uint32_t gio_parameter_mask(int id)
{
    const GioUnitMode* mode = find_mode(id);
    return mode ? mode->mask : 0;
}

const GioParameter& gio_parameter(int index)
{
    return parameters.at(std::size_t(index));
}

QString gio_unit_text(Unit unit)
{
    switch (unit) {
    case Unit::millivolt: return "mV";
    case Unit::percent: return "%";
    case Unit::microsecond: return QString::fromUtf8("µs");
    case Unit::hertz: return "Hz";
    case Unit::none: break;
    }
    return {};
}

QString gio_value_text(int thousandths)
{
    const int64_t magnitude = std::abs(int64_t(thousandths));
    const QString text = QString("%1%2.%3")
                             .arg(thousandths < 0 ? "-" : "")
                             .arg(magnitude / 1000)
                             .arg(magnitude % 1000, 3, 10, QChar('0'));
    return text.rightJustified(7, ' ');
}

std::optional<int> gio_value_from_text(const QString& text)
{
    const QString number = text.trimmed();
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(gio_value_pattern));
    if (!decimal.match(number).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double scaled = std::round(value * 1000.0);
    if (scaled < std::numeric_limits<int>::min() || scaled > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(scaled);
}

QString gio_parameters_text(int mode, std::span<const int, gio_parameter_count> values)
{
    const uint32_t mask = gio_parameter_mask(mode);
    QStringList parts;
    for (const GioParameter& parameter : parameters) {
        if (!(mask & (1u << parameter.index)))
            continue;
        QString part = QString::fromLatin1(parameter.name.data(), qsizetype(parameter.name.size())) + '=' +
                       gio_value_text(values[std::size_t(parameter.index)]);
        if (const QString unit = gio_unit_text(parameter.unit); !unit.isEmpty())
            part += " [" + unit + ']';
        parts.append(part);
    }
    return parts.join(", ");
}
