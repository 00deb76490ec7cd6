#pragma once

// Data made of members: signals, data types, PDUs, and diagnostic requests and responses.

#include "ecudesc/model/coding.h"

class PhStructure;

enum class PhGenerationType { unknown, cyclic, event, sporadic };

class PhSignalGeneration : public PhElementOf<PhKind::signal_generation> {
public:
    PhGenerationType generation_type = PhGenerationType::unknown;
    PhRef<PhProperty> max_transfer_time; ///< seconds
    PhRef<PhProperty> max_jitter;        ///< seconds
};

class PhSignal : public PhElementOf<PhKind::signal> {
public:
    PhRef<PhCoding> coding;
    PhRef<PhSignalGeneration> generation;
};

/// An instance of a system signal.
class PhISignal : public PhElementOf<PhKind::isignal> {
public:
    PhRef<PhSignal> signal;
};

enum class PhDatatypeKind { unknown, coded, structure, union_type, typedef_type };

class PhDatatype : public PhElementOf<PhKind::datatype> {
public:
    PhDatatypeKind datatype_kind = PhDatatypeKind::unknown;
    PhRef<PhCoding> coding;
    PhRef<PhStructure> members;
};

/// One member of a structure.
class PhParameter : public PhElementOf<PhKind::parameter> {
public:
    PhSemantic semantic = PhSemantic::undefined;
    PhByteOrder byte_order = PhByteOrder::undefined;
    PhRef<PhStructure> structure; ///< the structure or PDU that this member places
    PhRef<PhCoding> coding;
    PhRef<PhDatatype> datatype;
    PhRef<PhSignal> signal;
    PhRef<PhProperty> default_value;
    PhRef<PhProperty> coded_value; ///< of a constant
    PhRef<PhProperty> byte_position;
    PhRef<PhProperty> bit_position;
    PhRef<PhProperty> update_bit_position;
    PhRef<PhProperty> bit_length;
};

enum class PhStructureType { undefined, structure, table = 4, multiplexer, signal_pdu = 7, secured_pdu };

enum class PhResponseType { none, positive, negative };

/// An ordered set of parameters: a structure, request, response, multiplexer, table, PDU or signal group, or the
/// contents of a frame. Its members may lead back to it.
class PhStructure : public PhElementOf<PhKind::structure> {
public:
    PhStructureType structure_type = PhStructureType::undefined;
    PhResponseType response_type = PhResponseType::none;
    PhRef<PhParameter> selector;       ///< of a multiplexer
    PhList<PhCompuScale> alternatives; ///< selector values and the member for each
    PhList<PhParameter> parameters;
    PhRef<PhProperty> byte_length;
};

/// A diagnostic service.
class PhService : public PhElementOf<PhKind::service> {
public:
    PhRef<PhStructure> request;
    PhList<PhStructure> responses; ///< the positive ones first
};
