/*
 * Turns the model's enum codes into fixed texts for display. Most functions use the code as an
 * index into a list of texts, so each list must keep the order of its enum in the header. A member
 * put in the middle of an enum needs its text at the same place, or all later codes show the wrong
 * one. The short base type names come from a switch and do not depend on that order.
 */
#include "ecudesc/model/enums.h"

#include <initializer_list>

namespace {

// The result points to a string literal, so it stays valid after the temporary list is gone.
template <class Code>
const char* text_of(Code code, std::initializer_list<const char*> texts)
{
    // The cast turns a negative code into a huge index, so one comparison covers both ends of the
    // range.
    return std::size_t(code) < texts.size() ? texts.begin()[std::size_t(code)] : "*Undefined*";
}

} // namespace

const char* ph_byte_order_text(PhByteOrder code)
{
    return text_of(code, {"Undefined", "BigEndian", "LittleEndian"});
}

const char* ph_layer_type_text(PhLayerType code)
{
    return text_of(
        code, {"Undefined", "Doc", "Library", "Variant", "BaseVariant", "Protocol", "Functional", "Project", "Module"});
}

const char* ph_semantic_text(PhSemantic code)
{
    return text_of(code, {"Undefined", "Case", "LocalId", "DataId", "DataPackageId", "ServiceId", "ServiceIdRq", "Data",
                          "AccessMode", "Address", "SubFunction", "ParameterId"});
}

const char* ph_memory_type_text(PhMemoryType code)
{
    return text_of(code, {"Undefined", "Ram", "Rom", "Eprom", "Eeprom", "Flash", "Register"});
}

const char* ph_segment_type_text(PhSegmentType code)
{
    return text_of(code, {"Undefined", "Reserved", "Code", "Variables", "Data", "Parameters"});
}

const char* ph_attribute_text(PhMemoryAttribute code)
{
    return text_of(code, {"Undefined", "Intern", "Extern"});
}

const char* ph_protocol_type_text(PhProtocolType code)
{
    // Four texts cover codes 0 to 3, so `gmlan`, which is 4, falls past the end.
    return text_of(code, {"Undefined", "KWP", "CCP", "XCP"});
}

const char* ph_transport_type_text(PhTransportType code)
{
    // Nine texts end at `sci`, which is 8; `flexray` is 9 and gets the fallback.
    return text_of(code, {"Undefined", "CAN", "CAN-ISO15765", "CAN-VWTP2", "CAN-IVLAN", "UDP", "TCP", "SPI", "SCI"});
}

const char* ph_base_type_text(PhBaseType code)
{
    return text_of(code, {"BtUndefined", "BtInteger", "BtUInteger", "BtIeee32", "BtIeee64", "BtStringAscii",
                          "BtStringUtf8", "BtStringUnicode", "BtBytefield", "BtBitfield", "BtBoolean"});
}

const char* ph_base_type_short_text(PhBaseType type)
{
    switch (type) {
    case PhBaseType::integer: return "Int";
    case PhBaseType::uinteger: return "UInt";
    case PhBaseType::ieee32: return "IEEE32";
    case PhBaseType::ieee64: return "IEEE64";
    case PhBaseType::string_ascii: return "ASCII";
    case PhBaseType::string_utf8: return "UTF8";
    case PhBaseType::string_unicode: return "Unicode";
    case PhBaseType::bytefield: return "Bytefield";
    // Bit fields, booleans and undefined types end here.
    default: return "";
    }
}

const char* ph_conversion_type_text(PhConversionType code)
{
    return text_of(code, {"CtUndefined", "CtIdentity", "CtRational", "CtLinear", "CtTable", "CtFormula", "CtCode",
                          "CtInterpolation", "CtScale"});
}
