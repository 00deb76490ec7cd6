// PDUs: those that map signals, and the multiplexed and secured ones, which place other PDUs.

#include "ecudesc/autosar/integers.h"
#include "ecudesc/autosar/names.h"
#include "ecudesc/autosar/system_reader.h"

#include <algorithm>

namespace autosar {
namespace {

// The first tag wins if both children are present.
XmlNodeRef either_child(XmlNodeRef node, int tag, int other_tag)
{
    const XmlNodeRef child = node.find_child(tag);
    return child ? child : node.find_child(other_tag);
}

/// The place of a dynamic or static part. Only its first segment counts.
class Segment {
public:
    Segment(XmlNodeRef part, Layout layout)
    {
        const XmlNodeRef segment = part.find_child("SEGMENT-POSITIONS"_tag, "SEGMENT-POSITION"_tag);
        position_ = integer_property(segment.find_child("SEGMENT-POSITION"_tag), layout);
        length_ = integer_property(segment.find_child("SEGMENT-LENGTH"_tag), layout);
        byte_order_ = byte_order_of(segment.find_child("SEGMENT-BYTE-ORDER"_tag));
    }

    int position() const { return ph_int_or(position_); }
    int length() const { return ph_int_or(length_); }

    // Makes a new member on each call, so all alternatives of a dynamic part lie at the same place
    // but each has its own PDU.
    PhRef<PhParameter> filled_with(PhStructure* pdu) const
    {
        const auto member = ph_new<PhParameter>();
        member->structure = pdu;
        member->bit_position = position_;
        member->bit_length = length_;
        member->byte_order = byte_order_;
        return member;
    }

private:
    PhRef<PhProperty> position_;
    PhRef<PhProperty> length_;
    PhByteOrder byte_order_;
};

/// Opaque data is placed by the lowest bit of its first byte, but is decoded as big-endian, from its highest bit.
int32_t highest_bit_of_opaque(int32_t position, const PhSignal& signal)
{
    // Stays within the first byte: 16 bits from position 8 are cut to the 8 left in that byte and
    // give 8 + 7 = 15, while 2 bits from position 4 give 5. An unknown or zero length counts as
    // one bit and leaves the position as it is.
    const int bit_length = signal.coding ? signal.coding->bit_length : 0;
    const int bits_left_in_byte = 8 - (position & 7);
    return position + (std::clamp(bit_length, 1, bits_left_in_byte) - 1);
}

PhRef<PhParameter> read_selector(XmlNodeRef pdu, Layout layout)
{
    const auto selector = ph_new<PhParameter>();
    selector->bit_position = integer_property(pdu.find_child("SELECTOR-FIELD-START-POSITION"_tag), layout);
    selector->bit_length = integer_property(pdu.find_child("SELECTOR-FIELD-LENGTH"_tag), layout);
    selector->byte_order = byte_order_of(pdu.find_child("SELECTOR-FIELD-BYTE-ORDER"_tag));
    // Without both position and length there is no selector, and the result is null. A missing
    // byte order does not matter here.
    return selector->bit_position && selector->bit_length ? selector : PhRef<PhParameter>();
}

} // namespace

// Common start of all PDU readers here. The byte length stays unset if LENGTH is missing or
// unreadable, so later users need a fallback, as in `read_payload`.
PhRef<PhStructure> SystemReader::read_pdu_header(const Entry& entry, PhStructureType type) const
{
    // Only the signal and multiplexed PDUs of release 3 have no type.
    const bool is_untyped = type == PhStructureType::undefined;
    const auto pdu = new_identified<PhStructure>(entry, is_untyped ? LongName::run_together : LongName::by_language);
    pdu->structure_type = type;

    // Release 3 counts bits, release 4 bytes.
    if (const std::optional<int32_t> length = integer_value(entry.node.find_child("LENGTH"_tag), layout_)) {
        if (is_untyped && *length % 8 != 0)
            reader_.log("Warning: Reminder %d on bitlength=%d\n", *length % 8, *length);
        // Rounds release 3 lengths up to whole bytes: 12 bits become 19 / 8 = 2. The sum is made
        // in 64 bits, as adding 7 to a length near the 32-bit maximum would overflow.
        pdu->byte_length = ph_int(is_v3() ? int32_t((int64_t{*length} + 7) / 8) : *length);
    }
    return pdu;
}

PhRef<PhStructure> SystemReader::read_signal_ipdu_v3(const Entry& entry) const
{
    const auto pdu = read_pdu_header(entry, PhStructureType::undefined);
    read_signal_mappings(*pdu, entry.node.find_child("SIGNAL-TO-PDU-MAPPINGS"_tag), "SIGNAL-TO-PDU-MAPPINGS");
    // Has to run after the mappings are read, as it fills in the byte order that they left
    // undefined. The readers for release 4 PDUs do not apply this default.
    for (PhParameter* member : pdu->parameters) {
        if (member->byte_order == PhByteOrder::undefined)
            member->byte_order = PhByteOrder::big_endian;
    }
    return pdu;
}

PhRef<PhStructure> SystemReader::read_isignal_ipdu(const Entry& entry) const
{
    const auto pdu = read_pdu_header(entry, PhStructureType::signal_pdu);
    read_signal_mappings(*pdu, entry.node.find_child("I-SIGNAL-TO-PDU-MAPPINGS"_tag), "I-SIGNAL-TO-PDU-MAPPINGS");
    return pdu;
}

PhRef<PhStructure> SystemReader::read_nm_pdu(const Entry& entry) const
{
    const auto pdu = read_pdu_header(entry, PhStructureType::signal_pdu);
    read_signal_mappings(*pdu, entry.node.find_child("I-SIGNAL-TO-I-PDU-MAPPINGS"_tag), "I-SIGNAL-TO-I-PDU-MAPPINGS");
    return pdu;
}

// Serves three readers whose lists have different names but hold the same mapping element. The
// list's name is needed only for messages.
void SystemReader::read_signal_mappings(PhStructure& pdu, XmlNodeRef list, const char* list_name) const
{
    for (const XmlNodeRef mapping : reader_.items(list, "I-SIGNAL-TO-I-PDU-MAPPING"_tag, list_name)) {
        const XmlNodeRef reference = either_child(mapping, "I-SIGNAL-REF"_tag, "SIGNAL-REF"_tag);
        const XmlNodeRef position = mapping.find_child("START-POSITION"_tag);
        // A mapping without a signal reference or a start position, such as one that names only a
        // signal group, adds no member and is not logged.
        if (!reference || !position)
            continue;
        const auto member = ph_new<PhParameter>();
        member->set_id(collect_text(reference));
        member->signal = mapped_signal(member->id());
        member->bit_position = integer_property(position, layout_);
        const XmlNodeRef order = mapping.find_child("PACKING-BYTE-ORDER"_tag);
        if (order)
            member->byte_order = byte_order_of(order);
        // Depends on the signal and start position set above, and replaces the latter. The signal
        // is dereferenced unchecked, which relies on `mapped_signal` returning a placeholder
        // rather than null.
        if (collect_text(order) == "OPAQUE")
            member->bit_position = ph_int(highest_bit_of_opaque(ph_int_or(member->bit_position), *member->signal));
        pdu.parameters.append(member);
    }
}

// The id may name an I-signal that points to a system signal, as in release 3, or the signal
// itself, as in release 4. An I-signal without its system signal falls through to the second
// search. Signals must be in the layer before mappings are read, or the member gets a placeholder.
PhRef<PhSignal> SystemReader::mapped_signal(const PhString& id) const
{
    const PhISignal* instance = layer_.find_isignal_by_id(id);
    PhSignal* signal = instance && instance->signal ? instance->signal.get() : layer_.find_signal_by_id(id);
    return signal ? PhRef(signal) : ph_placeholder_by_id<PhSignal>(id);
}

PhRef<PhStructure> SystemReader::read_multiplexed_ipdu(const Entry& entry)
{
    const auto pdu = read_pdu_header(entry, is_v3() ? PhStructureType::undefined : PhStructureType::multiplexer);
    // Keeps the PDU together with its node for `read_multiplexed_parts`, because the parts refer
    // to other PDUs, which may come later in the file.
    multiplexed_pdus_.push_back({pdu, entry.node});
    return pdu;
}

void SystemReader::read_multiplexed_parts(PhStructure& pdu, XmlNodeRef node) const
{
    // Accepts the part directly below the PDU or wrapped in DYNAMIC-PARTS, whatever the release.
    XmlNodeRef dynamic_part = node.find_child("DYNAMIC-PART"_tag);
    if (!dynamic_part)
        dynamic_part = node.find_child("DYNAMIC-PARTS"_tag, "DYNAMIC-PART"_tag);
    if (dynamic_part)
        read_dynamic_part(pdu, dynamic_part);
    pdu.selector = read_selector(node, layout_);

    const XmlNodeRef static_part = node.find_child("STATIC-PART"_tag);
    // The static part becomes an ordinary parameter, unlike the dynamic ones, which become
    // alternatives. Without an I-PDU-REF it is left out.
    if (const XmlNodeRef reference = static_part.find_child("I-PDU-REF"_tag))
        pdu.parameters.append(Segment(static_part, layout_).filled_with(referenced(layer_.structures, reference)));
}

void SystemReader::read_dynamic_part(PhStructure& pdu, XmlNodeRef part) const
{
    const Segment segment(part, layout_);
    reader_.log("-> segment_length = %d\n", segment.length());
    reader_.log("-> segment_position = %d\n", segment.position());

    const XmlNodeRef list = part.find_child("DYNAMIC-PART-ALTERNATIVES"_tag);
    for (const XmlNodeRef node : reader_.items(list, "DYNAMIC-PART-ALTERNATIVE"_tag, "DYNAMIC-PART-ALTERNATIVES")) {
        // A missing or unreadable code counts as 0.
        const int32_t code = integer_value(node.find_child("SELECTOR-FIELD-CODE"_tag), layout_).value_or(0);
        reader_.log("-> selector_field_code = %d\n", code);

        PhCompuScale& alternative = pdu.alternatives.append_new();
        // With both limits closed and equal, the range holds one value: code 3 gives 3 to 3 and
        // matches no other selector value.
        alternative.lower_limit_type = PhLimitType::closed;
        alternative.upper_limit_type = PhLimitType::closed;
        alternative.lower_limit.set_int(code);
        alternative.upper_limit.set_int(code);
        alternative.parameter = segment.filled_with(referenced(layer_.structures, node.find_child("I-PDU-REF"_tag)));
    }
}

PhRef<PhStructure> SystemReader::read_secured_ipdu(const Entry& entry)
{
    const auto pdu = read_pdu_header(entry, PhStructureType::secured_pdu);
    // Set aside like the multiplexed PDUs, since the payload may be an element that has not been
    // read yet.
    secured_pdus_.push_back({pdu, entry.node});
    return pdu;
}

void SystemReader::read_payload(PhStructure& pdu, XmlNodeRef node) const
{
    const XmlNodeRef reference = node.find_child("PAYLOAD-REF"_tag);
    if (!reference)
        return;
    PhParameter& payload = pdu.parameters.append_new();
    // A placeholder keeps the structure set even if the payload is not found, which the check
    // below needs, and it carries the id for the message.
    payload.structure = referenced_or_placeholder(layer_.structures, reference);
    if (payload.structure->is_unresolved())
        reader_.log("PAYLOAD NOT FOUND, '%s'!!!\n", payload.structure->id().c_str());
    payload.bit_position = ph_int(0);
    // The payload spans the whole PDU, so 8 bytes give 64 bits. `ph_int` makes a separate property
    // here, because `multiply` changes it in place and the PDU's own length must stay in bytes.
    payload.bit_length = ph_int(ph_int_or(pdu.byte_length));
    payload.bit_length->multiply(PhProperty(8));
}

} // namespace autosar
