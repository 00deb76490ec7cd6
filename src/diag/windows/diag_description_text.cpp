#include "diag/windows/diag_description_text.h"

#include "ecudesc/model/entity.h"
#include "ecudesc/model/enums.h"
#include "ecudesc/model/structure.h"

namespace {

QString utf8(const PhString& text)
{
    return QString::fromUtf8(text.view().data(), int(text.length()));
}

QString escaped(const PhString& text)
{
    return utf8(text).toHtmlEscaped();
}

QString hex2(int32_t value)
{
    return QStringLiteral("%1").arg(uint32_t(value), 2, 16, QLatin1Char('0'));
}

/// A table row: the label in bold, then the value, which the caller has escaped.
QString row(const char* label, const QString& value, bool right = false, bool label_on_top = false)
{
    return QStringLiteral("<tr><td%1><b>%2:</b></td><td%3>%4</td></tr>")
        .arg(label_on_top ? QStringLiteral(" valign=\"top\"") : QString(), QLatin1String(label),
             right ? QStringLiteral(" align=\"right\"") : QString(), value);
}

QString coefficients(const PhList<PhProperty>& list)
{
    QStringList parts;
    for (const PhProperty* property : list)
        parts.prepend(diag_property_text(*property).toHtmlEscaped());
    const QString joined = parts.join(QLatin1Char(' '));
    return joined.isEmpty() ? joined : QLatin1Char('(') + joined + QLatin1Char(')');
}

QString conversion_table(const PhConversion& conversion)
{
    QString html = QStringLiteral("<table>");
    if (!conversion.name().empty())
        html += row("Name", escaped(conversion.name()));
    html += row("Conversion-Type", QString::fromLatin1(ph_conversion_type_text(conversion.conversion_type)));
    if (conversion.scales.exists()) {
        QStringList scales;
        for (const PhCompuScale* scale : conversion.scales)
            scales.append(diag_scale_text(*scale).toHtmlEscaped());
        html += row("Table", scales.join(QStringLiteral("<br>")));
    }
    if (conversion.numerator.exists())
        html += row("Numerator", coefficients(conversion.numerator));
    if (conversion.denominator.exists())
        html += row("Denominator", coefficients(conversion.denominator));
    if (conversion.table)
        html += row("Sub-Conversion", escaped(conversion.table->name()));
    if (conversion.unit)
        html += row("Unit", escaped(conversion.unit->display));
    return html + QStringLiteral("</table>");
}

QString coding_table(const PhCoding& coding, const PhParameter& parameter)
{
    QString html = QStringLiteral("<table>");
    if (!coding.name().empty())
        html += row("Name", escaped(coding.name()));
    if (coding.bit_mask)
        html += row("Bitmask", hex2(coding.bit_mask->to_int()));
    if (coding.bit_length != 0)
        html += row("Bitlength", QString::number(coding.bit_length), true);
    if (coding.bit_shift != 0)
        html += row("Shift", QString::number(coding.bit_shift), true);
    html += row("Base Type", QString::fromLatin1(ph_base_type_text(coding.base_type)));
    html += row("Encoding", QString::fromLatin1(ph_byte_order_text(parameter.byte_order)));
    if (coding.unit)
        html += row("Unit", escaped(coding.unit->display));
    if (coding.conversion)
        html += row("Conversion", conversion_table(*coding.conversion));
    return html + QStringLiteral("</table>");
}

} // namespace

QString diag_property_text(const PhProperty& property)
{
    if (property.is_int())
        return QString::number(property.to_int());
    if (property.is_double())
        return QString::number(property.to_double(), 'g', 6);
    if (property.is_string())
        return utf8(property.string_value());
    if (property.is_pos_infinite())
        return QStringLiteral("+INF");
    if (property.is_neg_infinite())
        return QStringLiteral("-INF");
    if (property.is_zero())
        return QStringLiteral("0");
    if (property.is_one())
        return QStringLiteral("1");
    if (property.is_list())
        return QStringLiteral("LIST");
    if (property.has_value())
        return QStringLiteral("INVALID");
    return QStringLiteral("NaN");
}

QString diag_scale_text(const PhCompuScale& scale)
{
    const bool lower = scale.lower_limit.has_value();
    const bool upper = scale.upper_limit.has_value();
    const bool lower_closed = scale.lower_limit_type == PhLimitType::closed;
    const bool upper_closed = scale.upper_limit_type == PhLimitType::closed;
    QString text;
    if (lower && upper)
        text = (lower_closed ? "[" : "]") + diag_property_text(scale.lower_limit) + " ... " +
               diag_property_text(scale.upper_limit) + (upper_closed ? "]" : "[");
    else if (lower)
        text = (lower_closed ? ">=" : ">") + diag_property_text(scale.lower_limit);
    else if (upper)
        text = (upper_closed ? "<=" : "<") + diag_property_text(scale.upper_limit);
    return text + " -> " + diag_property_text(scale.const_value);
}

QString diag_parameter_position(const PhParameter& parameter)
{
    QString text = parameter.byte_position ? QString::number(parameter.byte_position->to_int()) : QStringLiteral("?");
    if (parameter.bit_position)
        text += QLatin1Char(':') + QString::number(parameter.bit_position->to_int());
    if (parameter.bit_length)
        text += QStringLiteral(" /") + QString::number(parameter.bit_length->to_int());
    else if (parameter.coding)
        text += QStringLiteral(" /") + QString::number(parameter.coding->bit_length) + QStringLiteral(" (T)");
    return text;
}

QString diag_parameter_data(const PhParameter& parameter)
{
    QString text;
    if (parameter.default_value)
        text = hex2(parameter.default_value->to_int()) + QLatin1Char('H');
    if (parameter.coded_value) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += hex2(parameter.coded_value->to_int()) + QLatin1Char('H');
    }
    return text;
}

QString diag_parameter_description(const PhParameter& parameter)
{
    QString html = QStringLiteral("<h2>") + escaped(parameter.name()) + QStringLiteral("</h2><table border=\"1\">");
    html += row("Semantic", QString::fromLatin1(ph_semantic_text(parameter.semantic)));
    if (parameter.coding)
        html += row("Type", coding_table(*parameter.coding, parameter), false, true);
    const struct {
        const char* label;
        const PhRef<PhProperty>& property;
        bool hexadecimal;
    } numbers[] = {
        {"Byte Position", parameter.byte_position, false}, {"Bit Position", parameter.bit_position, false},
        {"Bit Length", parameter.bit_length, false},       {"Default Value", parameter.default_value, true},
        {"Const Value", parameter.coded_value, true},
    };
    for (const auto& number : numbers) {
        if (number.property) {
            const int32_t value = number.property->to_int();
            html += row(number.label, number.hexadecimal ? hex2(value) : QString::number(value), true);
        }
    }
    return html + QStringLiteral("</table>");
}

QString diag_entity_address(const PhEntity& entity)
{
    if (!entity.address)
        return {};
    const QString address = QString::number(uint32_t(entity.address->to_int()), 16);
    if (!entity.address_extension)
        return address;
    return QString::number(uint32_t(entity.address_extension->to_int()), 16) + QLatin1Char('.') + address;
}

QString diag_entity_type(const PhEntity& entity)
{
    if (!entity.coding)
        return {};
    QString text = QString::fromLatin1(ph_base_type_short_text(entity.coding->base_type)) + QLatin1Char('/');
    if (entity.byte_order == PhByteOrder::big_endian)
        text += QStringLiteral("BE");
    else if (entity.byte_order == PhByteOrder::little_endian)
        text += QStringLiteral("LE");
    return text + QLatin1Char(' ');
}
