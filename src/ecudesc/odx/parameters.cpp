/*
 * Turns PARAM elements into PhParameter objects, for requests and responses alike.
 * read_with_params hands each element of the PARAMS list to read_param, which takes position,
 * length and coded value and then settles type and semantic. The type comes from a coding or
 * structure found through layer_, or else from the parameter's own DIAG-CODED-TYPE, so the layer
 * must know its codings and structures before parameters are read. Unknown keywords and unresolved
 * references are logged, and the parameter is kept.
 */
#include "ecudesc/model/keyword.h"
#include "ecudesc/odx/layer_reader.h"
#include "ecudesc/odx/names.h"

namespace odx {
namespace {

constexpr PhKeyword<PhSemantic> semantics[] = {
    {"UNDEF", PhSemantic::undefined},
    {"LOCAL-ID", PhSemantic::local_id},
    {"DATA-ID", PhSemantic::data_id},
    {"DATAPACKAGE-ID", PhSemantic::data_package_id},
    {"SERVICE-ID", PhSemantic::service_id},
    {"SERVICEIDRQ", PhSemantic::service_id_rq},
    {"DATA", PhSemantic::data},
    {"ACCESSMODE", PhSemantic::access_mode},
    {"SUBFUNCTION", PhSemantic::sub_function},
    {"PARAMETER-ID", PhSemantic::parameter_id},
};

// A typed parameter is expected to end up with a coding or a structure; a reserved one may go
// without and gives no warning.
enum class ParamKind { typed, reserved };

constexpr PhKeyword<ParamKind> param_kinds[] = {
    {"VALUE", ParamKind::typed},  {"CODED-CONST", ParamKind::typed}, {"PHYS-CONST", ParamKind::typed},
    {"SYSTEM", ParamKind::typed}, {"RESERVED", ParamKind::reserved},
};

bool has_type(const PhParameter& parameter)
{
    return parameter.coding || parameter.structure;
}

} // namespace

PhRef<PhStructure> LayerReader::read_with_params(XmlNodeRef node) const
{
    const auto structure = new_identified<PhStructure>(node);
    for (const XmlNodeRef param : reader_.items(node.find_child("PARAMS"_tag), "PARAM"_tag, "PARAMS"))
        structure->parameters.append(read_param(param));
    return structure;
}

PhRef<PhParameter> LayerReader::read_param(XmlNodeRef node) const
{
    const auto parameter = new_identified<PhParameter>(node);
    parameter->byte_position = int_property(node.find_child("BYTE-POSITION"_tag));
    parameter->bit_position = int_property(node.find_child("BIT-POSITION"_tag));
    parameter->coded_value = int_property(node.find_child("CODED-VALUE"_tag));
    parameter->bit_length = int_property(node.find_child("BIT-LENGTH"_tag));
    // A BIT-LENGTH directly below PARAM wins; the one inside DIAG-CODED-TYPE only fills the gap.
    if (!parameter->bit_length)
        parameter->bit_length = int_property(node.find_child("DIAG-CODED-TYPE"_tag, "BIT-LENGTH"_tag));
    read_param_type(*parameter, node);
    read_semantic(*parameter, node.attribute("SEMANTIC"_attribute));
    return parameter;
}

void LayerReader::read_param_type(PhParameter& parameter, XmlNodeRef node) const
{
    const XmlNodeRef xsi_type = node.attribute("xsi:type"_attribute);
    const std::optional<ParamKind> kind = find_keyword(param_kinds, xsi_type.text());
    if (!kind) {
        reader_.log("Warning: Unkown xsi:type attribute '%s' in PARAM '%s'.\n", collect_text(xsi_type).c_str(),
                    parameter.name().c_str());
    }

    // The reference goes first because find_dop assigns both pointers: a coding made from
    // BASE-DATA-TYPE before it would be overwritten.
    find_dop(parameter, node);
    const XmlNodeRef base_data_type = node.find_child("DIAG-CODED-TYPE"_tag).attribute("BASE-DATA-TYPE"_attribute);
    if (!parameter.coding && base_data_type) {
        parameter.coding = ph_new<PhCoding>();
        set_base_type(*parameter.coding, base_data_type);
    }
    // An unknown xsi:type leaves kind empty, which also differs from reserved, so such a parameter
    // is warned about here too if it has no type.
    if (!has_type(parameter) && kind != ParamKind::reserved)
        reader_.log("Warning: PARAM '%s' does not have a type.\n", parameter.name().c_str());
}

// A data object property is a coding or a structure, named by its id or else by its short name.
void LayerReader::find_dop(PhParameter& parameter, XmlNodeRef node) const
{
    // A coding takes precedence over a structure found under the same key. When neither is found,
    // both pointers end up null, which lets the short name be tried next.
    const auto take = [&](PhCoding* coding, PhStructure* structure, const char* reference, const PhString& key) {
        parameter.coding = coding;
        parameter.structure = coding ? nullptr : structure;
        if (!has_type(parameter)) {
            reader_.log("Warning: <%s> '%s' not found in <PARAM> '%s'.\n", reference, key.c_str(),
                        parameter.name().c_str());
        }
    };

    const PhString id = id_ref(node.find_child("DOP-REF"_tag));
    if (!id.is_null())
        take(layer_.find_coding_by_id(id), layer_.find_structure_by_id(id), "DOP-REF", id);
    // The short name is a fallback: once DOP-REF has given a type, DOP-SNREF is not looked up.
    const PhString name = collect_text(node.find_child("DOP-SNREF"_tag).attribute("SHORT-NAME"_attribute));
    if (!name.is_null() && !has_type(parameter))
        take(layer_.find_coding(name), layer_.find_structure(name), "DOP-SNREF", name);
}

void LayerReader::read_semantic(PhParameter& parameter, XmlNodeRef attribute) const
{
    // A missing attribute is passed over in silence, while a value outside the table is logged and
    // leaves the semantic untouched.
    if (const auto semantic = find_keyword(semantics, attribute.text()))
        parameter.semantic = *semantic;
    else if (attribute)
        reader_.log("Warning: Unkown SEMANTIC attribute '%s'\n", collect_text(attribute).c_str());
}

} // namespace odx
