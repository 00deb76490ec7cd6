// Conversion methods, value tables and units.

#include "ecudesc/a2l/blocks.h"

#include <algorithm>
#include <cmath>

namespace a2l {

namespace {

/// Tables stand in one list with the methods, which may have the same names.
constexpr std::string_view table_prefix = "TAB::";

constexpr Choice<PhConversionType> conversion_types[] = {
    {"IDENTICAL"_enum, PhConversionType::identity},     {"RAT_FUNC"_enum, PhConversionType::rational},
    {"LINEAR"_enum, PhConversionType::linear},          {"TAB_NOINTP"_enum, PhConversionType::table},
    {"TAB_VERB"_enum, PhConversionType::table},         {"FORM"_enum, PhConversionType::formula},
    {"TAB_INTP"_enum, PhConversionType::interpolation},
};

constexpr Ignored default_value[] = {{"DEFAULT_VALUE"_kw, 1}};

using Coefficient = PhRef<PhProperty>; ///< null if the file has no number in its place

PhList<PhProperty> polynomial(std::initializer_list<Coefficient> coefficients)
{
    PhList<PhProperty> list;
    list.create();
    for (PhProperty* coefficient : coefficients)
        list.append(coefficient);
    return list;
}

Coefficient negated(const Coefficient& coefficient)
{
    if (coefficient)
        coefficient->negate();
    return coefficient;
}

bool all_zero(std::initializer_list<Coefficient> coefficients)
{
    return std::ranges::all_of(coefficients, [](const Coefficient& value) { return !value || value->is_zero(); });
}

// The file gives raw = (a p^2 + b p + c) / (d p^2 + e p + f); the model wants the physical value p from the raw one.
void parse_coeffs(Input& in, PhConversion& conversion)
{
    std::array<Coefficient, 6> coefficients;
    std::ranges::generate(coefficients, [&] { return in.read_number(); });
    const auto& [a, b, c, d, e, f] = coefficients;

    if (all_zero({a, d, e})) {
        conversion.numerator = polynomial({f, negated(c)});
        conversion.denominator = polynomial({b});
    } else if (all_zero({a, b, d})) {
        conversion.numerator = polynomial({negated(f), c});
        conversion.denominator = polynomial({e, ph_int(0)});
    } else if (all_zero({a, d, f})) {
        conversion.numerator = polynomial({c});
        conversion.denominator = polynomial({e, negated(b)});
    } else {
        conversion.numerator = polynomial({});
        conversion.denominator = polynomial({});
        in.warning("Unable to compute inverse function in conversion '%s'", conversion.name().c_str());
    }
}

// FORMULA [ string ] { "FORMULA_INV" string }
void parse_formula(Input& in)
{
    in.accept(T_STRING);
    while (in.accept("FORMULA_INV"_kw))
        in.expect(T_STRING);
    in.expect_end("FORMULA"_kw);
}

PhString expect_table_name(Input& in)
{
    return std::string(table_prefix).append(in.expect_identifier());
}

void parse_compu_method_item(Input& in, const PhLayer& layer, PhConversion& conversion, int item)
{
    switch (item) {
    case "COEFFS"_kw: parse_coeffs(in, conversion); break;
    case "COEFFS_LINEAR"_kw: conversion.numerator = polynomial({in.read_number(), in.read_number()}); break;
    case "REF_UNIT"_kw: {
        const PhString name = in.expect_identifier();
        conversion.unit = or_placeholder(layer.find_unit(name), name);
        break;
    }
    case "COMPU_TAB_REF"_kw: {
        const PhString name = expect_table_name(in);
        conversion.table = or_placeholder(layer.find_conversion(name), name);
        break;
    }
    case "STATUS_STRING_REF"_kw: in.skip(1); break;
    case block("FORMULA"_kw): parse_formula(in); break;
    default: in.unexpected_token();
    }
}

/// Reads the name and the long identifier.
PhConversion& add_table(Input& in, PhLayer& layer)
{
    const auto table = ph_new<PhConversion>();
    table->conversion_type = PhConversionType::table;
    table->set_name(expect_table_name(in));
    table->set_long_name(in.expect_string());
    layer.conversions.append(table);
    return *table;
}

double expect_value(Input& in)
{
    in.next_token();
    if (!in.token().is_number())
        in.fail("Double or integer value expected");
    return in.token().number;
}

// rows: count { row }
void parse_rows(Input& in, PhConversion& table, void (*read_row)(Input&, PhCompuScale&))
{
    in.expect(T_INTEGER, "Integer value (element count) expected");
    for (int remaining = in.token().integer; remaining > 0; --remaining) {
        const auto row = ph_new<PhCompuScale>();
        row->lower_limit_type = PhLimitType::closed;
        row->upper_limit_type = PhLimitType::closed;
        read_row(in, *row);
        table.scales.append(row);
    }
}

void read_number_row(Input& in, PhCompuScale& row)
{
    row.lower_limit.set_double(expect_value(in));
    row.upper_limit.assign(row.lower_limit);
    row.const_value.set_double(expect_value(in));
}

void read_text_row(Input& in, PhCompuScale& row)
{
    const double whole = std::trunc(expect_value(in));
    if (whole == in.token().integer)
        row.lower_limit.set_int(in.token().integer);
    else
        row.lower_limit.set_double(whole);
    row.upper_limit.assign(row.lower_limit);
    row.const_value.set_string(in.expect_string("String value expected"));
}

void read_range_row(Input& in, PhCompuScale& row)
{
    row.lower_limit.set_double(expect_value(in));
    row.upper_limit.set_double(expect_value(in));
    row.const_value.set_string(in.expect_string("String value expected"));
}

} // namespace

// COMPU_METHOD name long_identifier type format unit { item }
void parse_compu_method(Input& in, PhLayer& layer)
{
    const auto conversion = ph_new<PhConversion>();
    conversion->set_name(in.expect_identifier());
    conversion->set_long_name(in.expect_string());
    {
        const TableScope scope(in, enumeration_table);
        conversion->conversion_type = in.read_choice(conversion_types);
    }
    in.next_in_string_mode();
    if (in.next_in_string_mode() != T_STRING)
        in.fail("String expected (Unit)");
    conversion->unit = ph_new<PhUnit>();
    conversion->unit->display = in.text();
    layer.conversions.append(conversion);

    while (const int item = in.next_item("COMPU_METHOD"_kw))
        parse_compu_method_item(in, layer, *conversion, item);
}

void parse_compu_tab(Input& in, PhLayer& layer)
{
    PhConversion& table = add_table(in, layer);
    if (const int type = in.next_enumerator(); type != "TAB_INTP"_enum && type != "TAB_NOINTP"_enum)
        in.unexpected_token_warning();
    parse_rows(in, table, read_number_row);
    in.ignore_rest("COMPU_TAB"_kw, default_value);
}

void parse_compu_vtab(Input& in, PhLayer& layer)
{
    PhConversion& table = add_table(in, layer);
    if (in.next_enumerator() != "TAB_VERB"_enum)
        in.unexpected_token_warning();
    parse_rows(in, table, read_text_row);
    while (in.accept("DEFAULT_VALUE"_kw))
        in.expect_string();
    in.expect_end("COMPU_VTAB"_kw);
}

void parse_compu_vtab_range(Input& in, PhLayer& layer)
{
    parse_rows(in, add_table(in, layer), read_range_row);
    in.ignore_rest("COMPU_VTAB_RANGE"_kw, default_value);
}

// UNIT name long_identifier display type { item }
void parse_unit(Input& in, PhLayer& layer)
{
    static constexpr Ignored ignored[] = {{"REF_UNIT"_kw, 1}, {"UNIT_CONVERSION"_kw, 2}, {"SI_EXPONENTS"_kw, 7}};

    const auto unit = ph_new<PhUnit>();
    unit->set_name(in.expect_identifier());
    unit->set_long_name(in.expect_string());
    unit->display = in.expect_string();
    in.expect_identifier();
    layer.units.append(unit);
    in.ignore_rest("UNIT"_kw, ignored);
}

} // namespace a2l
