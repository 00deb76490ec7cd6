#include "ecudesc/model/keyword.h"
#include "ecudesc/odx/layer_reader.h"
#include "ecudesc/odx/names.h"

namespace odx {
namespace {

constexpr PhKeyword<PhBaseType> base_types[] = {
    {"A_INT32", PhBaseType::integer},
    {"A_UINT32", PhBaseType::uinteger},
    {"A_FLOAT32", PhBaseType::ieee32},
    {"A_FLOAT64", PhBaseType::ieee64},
    {"A_ASCIISTRING", PhBaseType::string_ascii},
    {"A_UTF8STRING", PhBaseType::string_utf8},
    {"A_UNICODE2STRING", PhBaseType::string_unicode},
    {"A_BYTEFIELD", PhBaseType::bytefield},
};

constexpr XmlScaleNames scale_names{
    .lower_limit = "LOWER-LIMIT"_tag,
    .upper_limit = "UPPER-LIMIT"_tag,
    .interval_type = "INTERVAL-TYPE"_attribute,
    .constant = "COMPU-CONST"_tag,
    .text = "VT"_tag,
    .coefficients = "COMPU-RATIONAL-COEFFS"_tag,
    .numerator = "COMPU-NUMERATOR"_tag,
    .denominator = "COMPU-DENOMINATOR"_tag,
    .value = "V"_tag,
};

constexpr PhKeyword<PhConversionType> categories[] = {
    {"IDENTICAL", PhConversionType::identity}, {"RAT-FUNC", PhConversionType::rational},
    {"LINEAR", PhConversionType::linear},      {"TEXTTABLE", PhConversionType::table},
    {"COMPUCODE", PhConversionType::code},     {"TAB-INTP", PhConversionType::interpolation},
    {"SCALE-LINEAR", PhConversionType::scale}, {"SCALE-RAT-FUNC", PhConversionType::scale},
};

} // namespace

void LayerReader::read_data_dictionary(XmlNodeRef node)
{
    const XmlNodeRef units = node.find_child("UNIT-SPEC"_tag, "UNITS"_tag);
    for (const XmlNodeRef unit : reader_.items(units, "UNIT"_tag, "UNITS"))
        layer_.units.append(read_unit(unit));

    const XmlNodeRef dops = node.find_child("DATA-OBJECT-PROPS"_tag);
    for (const XmlNodeRef dop : reader_.items(dops, "DATA-OBJECT-PROP"_tag, "DATA-OBEJECT-PROPS"))
        layer_.codings.append(read_dop(dop));

    for (const XmlNodeRef structure : reader_.items(node.find_child("STRUCTURES"_tag), "STRUCTURE"_tag, "STRUCTURES"))
        layer_.structures.append(read_structure(structure));
    for (const XmlNodeRef mux : reader_.items(node.find_child("MUXS"_tag), "MUX"_tag, "MUXS"))
        layer_.structures.append(read_mux(mux));
    for (const XmlNodeRef table : reader_.items(node.find_child("TABLES"_tag), "TABLE"_tag, "TABLES"))
        layer_.structures.append(read_table(table));

    const XmlNodeRef fields = node.find_child("END-OF-PDU-FIELDS"_tag);
    for (const XmlNodeRef field : reader_.items(fields, "END-OF-PDU-FIELD"_tag, "END-OF-PDU-FIELDS"))
        reader_.log("END-OF-PDU-FIELD: '%s'\n", collect_text(field.find_child("SHORT-NAME"_tag)).c_str());
}

PhRef<PhUnit> LayerReader::read_unit(XmlNodeRef node) const
{
    const auto unit = new_identified<PhUnit>(node);
    unit->display = collect_text(node.find_child("DISPLAY-NAME"_tag));
    return unit;
}

PhRef<PhCoding> LayerReader::read_dop(XmlNodeRef node) const
{
    const auto coding = new_identified<PhCoding>(node);
    const PhString unit_id = id_ref(node.find_child("UNIT-REF"_tag));
    coding->unit = layer_.find_unit_by_id(unit_id);
    if (!coding->unit && !unit_id.is_null())
        reader_.log("Warning: Unit '%s' not resolved\n", unit_id.c_str());

    const XmlNodeRef coded_type = node.find_child("DIAG-CODED-TYPE"_tag);
    set_base_type(*coding, coded_type.attribute("BASE-DATA-TYPE"_attribute));
    coding->bit_length = int_value(coded_type.find_child("BIT-LENGTH"_tag)).value_or(0);
    if (const XmlNodeRef method = node.find_child("COMPU-METHOD"_tag))
        coding->conversion = read_compu_method(method);
    return coding;
}

void LayerReader::set_base_type(PhCoding& coding, XmlNodeRef base_data_type) const
{
    if (const auto type = find_keyword(base_types, base_data_type.text()))
        coding.base_type = *type;
    else if (base_data_type)
        reader_.log("Invalid BaseType '%s'\n", collect_text(base_data_type).c_str());
    else
        reader_.log("BaseType attribute missing\n");
}

PhRef<PhConversion> LayerReader::read_compu_method(XmlNodeRef node) const
{
    const auto conversion = ph_new<PhConversion>();
    reader_.read_category(*conversion, node.find_child("CATEGORY"_tag), categories);

    const XmlNodeRef scales = node.find_child("COMPU-INTERNAL-TO-PHYS"_tag, "COMPU-SCALES"_tag);
    for (const XmlNodeRef scale : reader_.items(scales, "COMPU-SCALE"_tag, "COMPU_SCALESS"))
        read_compu_scale(*conversion, scale);
    return conversion;
}

void LayerReader::read_compu_scale(PhConversion& conversion, XmlNodeRef node) const
{
    PhCompuScale& scale = reader_.read_compu_scale(conversion, node, scale_names);
    scale.inverse_value.from_text(collect_text(node.find_child("COMPU-INVERSE-VALUE"_tag, "V"_tag)));
}

void LayerReader::read_limits(PhCompuScale& scale, XmlNodeRef node) const
{
    reader_.read_limits(scale, node.find_child("LOWER-LIMIT"_tag), node.find_child("UPPER-LIMIT"_tag),
                        "INTERVAL-TYPE"_attribute);
}

PhRef<PhStructure> LayerReader::read_structure(XmlNodeRef node) const
{
    const auto structure = read_with_params(node);
    structure->structure_type = PhStructureType::structure;
    if (const auto size = int_value(node.find_child("BYTE-SIZE"_tag)))
        structure->byte_length = ph_int(*size);
    return structure;
}

PhRef<PhStructure> LayerReader::read_mux(XmlNodeRef node) const
{
    const auto mux = new_identified<PhStructure>(node);
    mux->structure_type = PhStructureType::multiplexer;
    for (const XmlNodeRef mux_case : reader_.items(node.find_child("CASES"_tag), "CASE"_tag, "CASESS"))
        mux->alternatives.append(read_case(mux_case));
    return mux;
}

PhRef<PhStructure> LayerReader::read_table(XmlNodeRef node) const
{
    const auto table = new_identified<PhStructure>(node);
    table->structure_type = PhStructureType::table;
    for (const XmlNodeRef child : node) {
        if (child.tag() == "TABLE-ROW"_tag)
            table->alternatives.append(read_table_row(child));
    }
    return table;
}

PhRef<PhCompuScale> LayerReader::read_case(XmlNodeRef node) const
{
    const auto mux_case = new_identified<PhCompuScale>(node);
    read_limits(*mux_case, node);
    choose_structure(*mux_case, node.find_child("COMPLEX-DOP-REF"_tag),
                     "Warning: <COMPLEX-DOP-REF> '%s' not found in <CASE> '%s'.\n");
    return mux_case;
}

PhRef<PhCompuScale> LayerReader::read_table_row(XmlNodeRef node) const
{
    const auto row = new_identified<PhCompuScale>(node);
    choose_structure(*row, node.find_child("STRUCTURE-REF"_tag),
                     "Warning: <STRUCTURE-REF> '%s' not found in <TABLE-ROW> '%s'.\n");
    return row;
}

void LayerReader::choose_structure(PhCompuScale& alternative, XmlNodeRef reference, const char* miss_format) const
{
    const PhString id = id_ref(reference);
    if (PhStructure* structure = layer_.find_structure_by_id(id)) {
        alternative.parameter = ph_new<PhParameter>();
        alternative.parameter->semantic = PhSemantic::case_member;
        alternative.parameter->structure = structure;
    } else if (!id.is_null()) {
        reader_.log(miss_format, id.c_str(), alternative.name().c_str());
    }
}

} // namespace odx
