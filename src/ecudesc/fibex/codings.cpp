// Units, codings with their conversions, and data types.

#include "ecudesc/fibex/names.h"
#include "ecudesc/fibex/project_reader.h"
#include "ecudesc/model/keyword.h"

namespace fibex {
namespace {

struct CodedType {
    PhBaseType base_type;
    int bit_size;
};

constexpr PhKeyword<CodedType> base_data_types[] = {
    {"A_INT8", {PhBaseType::integer, 8}},
    {"A_INT16", {PhBaseType::integer, 16}},
    {"A_INT32", {PhBaseType::integer, 32}},
    {"A_INT64", {PhBaseType::integer, 64}},
    {"A_UINT8", {PhBaseType::uinteger, 8}},
    {"A_UINT16", {PhBaseType::uinteger, 16}},
    {"A_UINT32", {PhBaseType::uinteger, 32}},
    {"A_UINT64", {PhBaseType::uinteger, 64}},
    {"A_FLOAT32", {PhBaseType::ieee32, 32}},
    {"A_FLOAT64", {PhBaseType::ieee64, 64}},
    {"A_ASCIISTRING", {PhBaseType::string_ascii, 8}},
    {"A_UTF8STRING", {PhBaseType::string_utf8, 8}},
    {"A_UNICODE2STRING", {PhBaseType::string_unicode, 16}},
    {"A_BYTEFIELD", {PhBaseType::bytefield, 8}},
    {"A_BITFIELD", {PhBaseType::bitfield, 1}},
    {"OTHER", {PhBaseType::undefined, 8}},
};

constexpr PhKeyword<CodedType> encodings[] = {
    {"SIGNED", {PhBaseType::integer, 1}},
    {"UNSIGNED", {PhBaseType::uinteger, 1}},
    {"OTHER", {PhBaseType::undefined, 1}},
};

constexpr PhKeyword<PhConversionType> categories[] = {
    {"IDENTICAL", PhConversionType::identity},
    {"RAT-FUNC", PhConversionType::rational},
    {"LINEAR", PhConversionType::linear},
    {"TEXTTABLE", PhConversionType::table},
    {"COMPUCODE", PhConversionType::code},
    {"TAB-INTP", PhConversionType::interpolation},
    {"SCALE-LINEAR-TEXTTABLE", PhConversionType::scale},
    {"SCALE-RAT-FUNC", PhConversionType::scale},
};

constexpr XmlScaleNames scale_names{
    .lower_limit = "ho:LOWER-LIMIT"_tag,
    .upper_limit = "ho:UPPER-LIMIT"_tag,
    .interval_type = "INTERVAL-TYPE"_attribute,
    .constant = "ho:COMPU-CONST"_tag,
    .text = "ho:VT"_tag,
    .coefficients = "ho:COMPU-RATIONAL-COEFFS"_tag,
    .numerator = "ho:COMPU-NUMERATOR"_tag,
    .denominator = "ho:COMPU-DENOMINATOR"_tag,
    .value = "ho:V"_tag,
};

constexpr PhKeyword<PhDatatypeKind> datatype_classes[] = {
    {"STRUCTURE", PhDatatypeKind::structure},
    {"UNION", PhDatatypeKind::union_type},
    {"TYPEDEF", PhDatatypeKind::typedef_type},
};

XmlNodeRef first_valid_constraint(XmlNodeRef constraints)
{
    for (const XmlNodeRef constraint : constraints) {
        const XmlNodeRef validity = constraint.attribute("VALIDITY"_attribute);
        if (constraint.tag() == "ho:SCALE-CONSTR"_tag && (!validity || validity.text() == "VALID"))
            return constraint;
    }
    return {};
}

} // namespace

PhRef<PhUnit> ProjectReader::read_unit(XmlNodeRef node) const
{
    const auto unit = new_identified<PhUnit>(node);
    unit->display = collect_text(node.find_child("ho:DISPLAY-NAME"_tag));
    return unit;
}

PhRef<PhCoding> ProjectReader::read_coding(XmlNodeRef node) const
{
    const auto coding = new_identified<PhCoding>(node);
    read_coded_type(*coding, node.find_child("ho:CODED-TYPE"_tag));

    XmlNodeRef method = node.find_child("ho:COMPU-METHOD"_tag);
    if (!method)
        method = node.find_child("ho:COMPU-METHODS"_tag).first_child();
    if (method.tag() == "ho:COMPU-METHOD"_tag)
        read_compu_method(*coding, method);
    return coding;
}

void ProjectReader::read_coded_type(PhCoding& coding, XmlNodeRef node) const
{
    const auto read_type = [&](const auto& table, XmlNodeRef attribute, const char* attribute_name) {
        if (const auto type = find_keyword(table, attribute.text())) {
            coding.base_type = type->base_type;
            coding.base_bit_size = type->bit_size;
        } else if (attribute.text().empty()) {
            reader_.log("%s attribute missing\n", attribute_name);
        } else {
            reader_.log("Invalid %s '%s'\n", attribute_name, collect_text(attribute).c_str());
        }
    };

    if (const XmlNodeRef base_data_type = node.attribute("ho:BASE-DATA-TYPE"_attribute)) {
        read_type(base_data_types, base_data_type, "BaseType");
    } else if (const XmlNodeRef encoding = node.attribute("ENCODING"_attribute)) {
        read_type(encodings, encoding, "ENCODING");
    } else {
        const char* name = coding.name().empty() ? "???" : coding.name().c_str();
        reader_.log("BaseType or ENCODING attribute missing, in '%s'\n", name);
    }
    coding.bit_length = int_value(node.find_child("ho:BIT-LENGTH"_tag)).value_or(0);
}

void ProjectReader::read_compu_method(PhCoding& coding, XmlNodeRef node) const
{
    coding.conversion = new_identified<PhConversion>(node);
    reader_.read_category(*coding.conversion, node.find_child("ho:CATEGORY"_tag), categories);

    coding.unit = layer_.find_unit_by_id(id_ref(node.find_child("ho:UNIT-REF"_tag)));
    const XmlNodeRef constraint = first_valid_constraint(node.find_child("ho:PHYS-CONSTRS"_tag));
    coding.phys_min = double_property(constraint.find_child("ho:LOWER-LIMIT"_tag));
    coding.phys_max = double_property(constraint.find_child("ho:UPPER-LIMIT"_tag));

    const XmlNodeRef scales = node.find_child("ho:COMPU-INTERNAL-TO-PHYS"_tag, "ho:COMPU-SCALES"_tag);
    for (const XmlNodeRef scale : reader_.items(scales, "ho:COMPU-SCALE"_tag, "COMPU_SCALES"))
        reader_.read_compu_scale(*coding.conversion, scale, scale_names);
}

PhRef<PhDatatype> ProjectReader::read_datatype(XmlNodeRef node) const
{
    const auto datatype = new_identified<PhDatatype>(node);
    if (const XmlNodeRef coding_ref = node.find_child("fx:CODING-REF"_tag)) {
        if (const PhString id = id_ref(coding_ref); !id.is_null()) {
            datatype->datatype_kind = PhDatatypeKind::coded;
            datatype->coding = layer_.find_coding_by_id(id);
        }
        return datatype;
    }

    if (const XmlNodeRef class_node = node.find_child("fx:COMPLEX-DATATYPE-CLASS"_tag)) {
        const PhString text = collect_text(class_node);
        if (const auto kind = find_keyword(datatype_classes, text))
            datatype->datatype_kind = *kind;
        else
            reader_.log("Warning: Unknown type '%s' in <fx:COMPLEX-DATATYPE-CLASS>\n", text.c_str());
    }
    if (const XmlNodeRef members = node.find_child("fx:MEMBERS"_tag)) {
        datatype->members = ph_new<PhStructure>();
        for (const XmlNodeRef member : reader_.items(members, "fx:MEMBER"_tag, "fx:MEMBERS"))
            datatype->members->parameters.append(read_member(member, "fx:POSITION"_tag));
    }
    return datatype;
}

/// Reads which data type the owner has, and with which byte order and length it uses it.
void ProjectReader::read_type_use(PhParameter& parameter, XmlNodeRef owner) const
{
    parameter.datatype = found_or_placeholder(layer_.datatypes, owner.find_child("fx:DATATYPE-REF"_tag));
    const XmlNodeRef utilization = owner.find_child("fx:UTILIZATION"_tag);
    if (const XmlNodeRef order = utilization.find_child("fx:IS-HIGH-LOW-BYTE-ORDER"_tag))
        parameter.byte_order = byte_order_of(order);
    parameter.bit_length = int_property(utilization.find_child("fx:BIT-LENGTH"_tag));
}

/// Reads a member of a data type or a parameter of a service.
PhRef<PhParameter> ProjectReader::read_member(XmlNodeRef node, int position_tag) const
{
    const auto member = new_identified<PhParameter>(node);
    read_type_use(*member, node);
    member->byte_position = int_property(node.find_child(position_tag));
    member->signal = found_or_placeholder(layer_.signal_list, node.find_child("fx:SIGNAL-REF"_tag));
    return member;
}

} // namespace fibex
