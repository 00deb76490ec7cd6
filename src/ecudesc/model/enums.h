#pragma once

// The codes that the model can show as text.

enum class PhByteOrder { undefined, big_endian, little_endian };

enum class PhLayerType { undefined, doc, library, variant, base_variant, protocol, functional, project, module };

enum class PhSemantic {
    undefined,
    case_member,
    local_id,
    data_id,
    data_package_id,
    service_id,
    service_id_rq,
    data,
    access_mode,
    address,
    sub_function,
    parameter_id,
};

enum class PhMemoryType { undefined, ram, rom, eprom, eeprom, flash, registers };

enum class PhSegmentType { undefined, reserved, code, variables, data, parameters };

enum class PhMemoryAttribute { undefined, internal, external };

enum class PhProtocolType { undefined, kwp, ccp, xcp, gmlan };

enum class PhTransportType { undefined, can, can_iso15765, can_vwtp2, can_ivlan, udp, tcp, spi, sci, flexray };

enum class PhBaseType {
    undefined,
    integer,
    uinteger,
    ieee32,
    ieee64,
    string_ascii,
    string_utf8,
    string_unicode,
    bytefield,
    bitfield,
    boolean,
};

enum class PhConversionType { undefined, identity, rational, linear, table, formula, code, interpolation, scale };

// Each answers "*Undefined*" for a code that has no text, as GMLAN and the FlexRay transport have none.
const char* ph_byte_order_text(PhByteOrder code);
const char* ph_layer_type_text(PhLayerType code);
const char* ph_semantic_text(PhSemantic code);
const char* ph_memory_type_text(PhMemoryType code);
const char* ph_segment_type_text(PhSegmentType code);
const char* ph_attribute_text(PhMemoryAttribute code);
const char* ph_protocol_type_text(PhProtocolType code);
const char* ph_transport_type_text(PhTransportType code);
const char* ph_base_type_text(PhBaseType code);
/// The short name that lists show ("Int", "IEEE32", "Bytefield"); empty for a type without one.
const char* ph_base_type_short_text(PhBaseType type);
const char* ph_conversion_type_text(PhConversionType code);
