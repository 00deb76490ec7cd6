// Signals, and the signal groups, PDUs and frames that place them.

#include "ecudesc/fibex/names.h"
#include "ecudesc/fibex/project_reader.h"
#include "ecudesc/model/keyword.h"

namespace fibex {
namespace {

// Words of funcGenerationType. A text that isn't found here leads to a warning in read_generation,
// not to a failure.
constexpr PhKeyword<PhGenerationType> generation_types[] = {
    {"CYCLIC", PhGenerationType::cyclic},
    {"EVENT", PhGenerationType::event},
    {"SPORADIC", PhGenerationType::sporadic},
};

// The spellings mix hyphens and underscores, as in DIAG-STATE and XCP_RUNTIME_CONFIGURED. They are
// matched against the text of FRAME-TYPE, so they must not be made uniform.
constexpr PhKeyword<PhFrameType> frame_types[] = {
    {"NM", PhFrameType::nm},
    {"DIAG-STATE", PhFrameType::diag_state},
    {"DIAG-REQUEST", PhFrameType::diag_request},
    {"DIAG-RESPONSE", PhFrameType::diag_response},
    {"TPL", PhFrameType::tpl},
    {"XCP_PRE_CONFIGURED", PhFrameType::xcp_pre_configured},
    {"XCP_RUNTIME_CONFIGURED", PhFrameType::xcp_runtime_configured},
    {"SERVICE", PhFrameType::service},
    {"OTHER", PhFrameType::other},
    {"APPLICATION", PhFrameType::application},
};

// Divides the freshly read property in place: 20 in the file becomes 0.02. A null property or one
// without a value is returned as it is, so a missing time stays missing and doesn't turn into
// zero.
PhRef<PhProperty> seconds_from_milliseconds(XmlNodeRef node)
{
    const PhRef<PhProperty> time = double_property(node);
    if (time && time->has_value())
        time->divide(1000);
    return time;
}

// Null means that no length could be read, which differs from a stated length of 0. read_frame
// depends on this when it decides whether a frame has a structure at all.
PhRef<PhProperty> byte_length_of(XmlNodeRef owner)
{
    const auto length = int_value(owner.find_child("fx:BYTE-LENGTH"_tag));
    return length ? ph_int(*length) : PhRef<PhProperty>();
}

/// A member with the bit position and the byte order of an instance of a signal, a signal group or a PDU.
PhRef<PhParameter> read_placement(XmlNodeRef instance)
{
    const auto member = ph_new<PhParameter>();
    member->bit_position = int_property(instance.find_child("fx:BIT-POSITION"_tag));
    member->byte_order = byte_order_of(instance.find_child("fx:IS-HIGH-LOW-BYTE-ORDER"_tag));
    return member;
}

/// A member with the bit position and the length of a multiplexer's switch or segment.
PhRef<PhParameter> read_bit_range(XmlNodeRef node)
{
    const auto member = ph_new<PhParameter>();
    const XmlNodeRef length = node.find_child("fx:BIT-LENGTH"_tag);
    member->bit_position = int_property(node.find_child("fx:BIT-POSITION"_tag));
    // The length is accepted under either namespace prefix, and the fx one is preferred if both
    // are there.
    member->bit_length = int_property(length ? length : node.find_child("ho:BIT-LENGTH"_tag));
    return member;
}

PhRef<PhParameter> read_switch(XmlNodeRef node)
{
    const auto selector = read_bit_range(node);
    // The first of the two elements with any text decides. An empty element is skipped, because
    // byte_order_of would take it for big-endian and hide what the other one says. If neither has
    // text, the member keeps its initial byte order.
    for (const int tag : {"fx:IS-HIGH-LOW-BYTE-ORDER"_tag, "fx:IS-HIGH-LOW-BIT-ORDER"_tag}) {
        if (const XmlNodeRef order = node.find_child(tag); !collect_text(order).empty()) {
            selector->byte_order = byte_order_of(order);
            break;
        }
    }
    return selector;
}

/// Several segments to a part are not supported.
PhRef<PhParameter> read_first_segment(XmlNodeRef part)
{
    // The two tags are a path: the first SEGMENT-POSITION within SEGMENT-POSITIONS.
    return read_bit_range(part.find_child("fx:SEGMENT-POSITIONS"_tag, "fx:SEGMENT-POSITION"_tag));
}

} // namespace

PhRef<PhSignal> ProjectReader::read_signal(XmlNodeRef node) const
{
    const auto signal = new_identified<PhSignal>(node);
    signal->coding = layer_.find_coding_by_id(id_ref(node.find_child("fx:CODING-REF"_tag)));
    // The generation data sits in an optional manufacturer extension; without it the signal's
    // generation isn't set.
    if (const XmlNodeRef requirement = node.find_child("fx:MANUFACTURER-EXTENSION"_tag, "fx:funcReq"_tag))
        signal->generation = read_generation(requirement);
    return signal;
}

// A missing or unknown type only gives a log line and leaves generation_type at its initial value.
// The times are read regardless.
PhRef<PhSignalGeneration> ProjectReader::read_generation(XmlNodeRef node) const
{
    const auto generation = ph_new<PhSignalGeneration>();
    const PhString text = collect_text(node.find_child("fx:funcGenerationType"_tag));
    if (const auto type = find_keyword(generation_types, text))
        generation->generation_type = *type;
    else if (text.empty())
        reader_.log("Warning: funcGenerationType\n");
    else
        reader_.log("Warning: Unknown funcGenerationType '%s'\n", text.c_str());
    generation->max_transfer_time = seconds_from_milliseconds(node.find_child("fx:maxTransferTime"_tag));
    generation->max_jitter = seconds_from_milliseconds(node.find_child("fx:maxJitter"_tag));
    return generation;
}

PhRef<PhStructure> ProjectReader::read_signal_group(XmlNodeRef node) const
{
    const auto group = new_identified<PhStructure>(node);
    if (const auto bits = int_value(node.find_child("fx:BIT-LENGTH"_tag))) {
        if (*bits % 8 != 0)
            reader_.log("Warning: Reminder %d on bitlength=%d\n", *bits % 8, *bits);
        // Rounds up to whole bytes: 12 bits log a remainder of 4 and give (12 + 7) / 8 = 2 bytes.
        // The sum is made in 64 bits because adding 7 to a length near the top of the 32-bit range
        // would overflow.
        group->byte_length = ph_int(int32_t((int64_t{*bits} + 7) / 8));
    }
    const XmlNodeRef list = node.find_child("fx:ORDERED-SIGNALS"_tag);
    for (const XmlNodeRef entry : reader_.items(list, "fx:ORDERED-SIGNAL"_tag, "fx:ORDERED-SIGNALS")) {
        const auto member = read_placement(entry);
        // May be null for an unknown signal. The member stays in the group, and
        // read_group_instance skips it when it copies the group into a frame.
        member->signal = find_signal(entry);
        group->parameters.append(member);
    }
    return group;
}

// Signals placed directly and the static part of a multiplexer both end up as parameters, whereas
// the switched PDUs become alternatives beside the selector.
PhRef<PhStructure> ProjectReader::read_pdu(XmlNodeRef node)
{
    const auto pdu = new_identified<PhStructure>(node);
    pdu->byte_length = byte_length_of(node);
    for (const XmlNodeRef instance : signal_instances(node))
        pdu->parameters.append(read_signal_instance(instance));

    const XmlNodeRef multiplexer = node.find_child("fx:MULTIPLEXER"_tag);
    // The dynamic part is read only together with a switch, since its alternatives are told apart
    // by the switch's value. The static part needs no switch and is handled on its own.
    if (const XmlNodeRef selector = multiplexer.find_child("fx:SWITCH"_tag)) {
        pdu->selector = read_switch(selector);
        read_dynamic_part(*pdu, multiplexer.find_child("fx:DYNAMIC-PART"_tag));
    }
    if (const XmlNodeRef part = multiplexer.find_child("fx:STATIC-PART"_tag))
        pdu->parameters.append(fill_segment(*read_first_segment(part), part.find_child("fx:STATIC-PDU-INSTANCE"_tag)));
    return pdu;
}

void ProjectReader::read_dynamic_part(PhStructure& pdu, XmlNodeRef node) const
{
    // All alternatives occupy the same bits, so the segment is read once and passed to
    // fill_segment for each of them.
    const auto segment = read_first_segment(node);
    const XmlNodeRef list = node.find_child("fx:SWITCHED-PDU-INSTANCES"_tag);
    for (const XmlNodeRef instance : reader_.items(list, "fx:SWITCHED-PDU-INSTANCE"_tag, "fx:SWITCHED_PDU-INSTANCES")) {
        // An instance without a switch code is left out, for no selector value could pick it.
        const auto code = int_property(instance.find_child("fx:SWITCH-CODE"_tag));
        if (!code)
            continue;
        PhCompuScale& alternative = pdu.alternatives.append_new();
        // A single code is stored as a closed range with equal ends: switch code 5 becomes 5 to 5
        // and matches 5 alone.
        alternative.lower_limit.assign(*code);
        alternative.upper_limit.assign(*code);
        alternative.lower_limit_type = PhLimitType::closed;
        alternative.upper_limit_type = PhLimitType::closed;
        alternative.parameter = fill_segment(*segment, instance);
    }
}

/// A member that places the instance's PDU in the bits of a multiplexer's segment.
PhRef<PhParameter> ProjectReader::fill_segment(const PhParameter& segment, XmlNodeRef instance) const
{
    const XmlNodeRef reference = instance.find_child("fx:PDU-REF"_tag);
    const auto member = ph_new<PhParameter>();
    member->set_id(id_ref(reference));
    // A multiplexer may name a PDU that comes later in the list and isn't in the layer yet, hence
    // a placeholder instead of null.
    member->structure = found_or_placeholder(layer_.structures, reference);
    member->bit_position = segment.bit_position;
    member->bit_length = segment.bit_length;
    return member;
}

// Needs the signals, signal groups and PDUs in the layer. The contents are gathered in a separate
// structure that is attached to the frame only at the end.
PhRef<PhFrame> ProjectReader::read_frame(XmlNodeRef node)
{
    const auto frame = new_identified<PhFrame>(node);
    if (const XmlNodeRef type = node.find_child("fx:FRAME-TYPE"_tag))
        read_frame_type(*frame, type);

    const auto contents = ph_new<PhStructure>();
    contents->byte_length = byte_length_of(node);
    for (const XmlNodeRef instance : signal_instances(node)) {
        // An instance that has no SIGNAL-REF with an ID-REF is taken for an instance of a signal
        // group. A signal reference with an unknown id still goes to read_signal_instance, which
        // counts it as lost.
        if (instance.find_child("fx:SIGNAL-REF"_tag).attribute("ID-REF"_attribute))
            contents->parameters.append(read_signal_instance(instance));
        else
            read_group_instance(*contents, instance);
    }
    const XmlNodeRef pdus = node.find_child("fx:PDU-INSTANCES"_tag);
    // PDU instances replace signals placed directly in the frame, even if the PDU list is empty.
    // The totals that those signals added to the counters remain.
    if (pdus)
        contents->parameters.clear();
    for (const XmlNodeRef instance : reader_.items(pdus, "fx:PDU-INSTANCE"_tag, "fx:PDU-INSTANCES"))
        contents->parameters.append(read_pdu_instance(instance));

    // A frame with no byte length, no PDU list and no signal list gets no structure. An empty list
    // is enough to give it an empty one.
    if (contents->byte_length || pdus || node.find_child("fx:SIGNAL-INSTANCES"_tag))
        frame->structure = contents;
    return frame;
}

// On a missing or unknown text the frame keeps its initial type, and only the log tells.
void ProjectReader::read_frame_type(PhFrame& frame, XmlNodeRef node) const
{
    const PhString text = collect_text(node);
    if (const auto type = find_keyword(frame_types, text))
        frame.frame_type = *type;
    else if (text.empty())
        reader_.log("FrameType contents missing\n");
    else
        reader_.log("Invalid FrameType '%s'\n", text.c_str());
}

std::vector<XmlNodeRef> ProjectReader::signal_instances(XmlNodeRef owner) const
{
    return reader_.items(owner.find_child("fx:SIGNAL-INSTANCES"_tag), "fx:SIGNAL-INSTANCE"_tag, "fx:SIGNAL-INSTANCES");
}

/// Null if the signal is unknown.
PhRef<PhParameter> ProjectReader::read_signal_instance(XmlNodeRef node)
{
    PhSignal* signal = find_signal(node);
    // Only counted here, so that report_losses can give one warning with the total instead of one
    // for each instance.
    if (!signal) {
        ++lost_instance_count_;
        return {};
    }
    const auto member = read_placement(node);
    member->set_id(id_of(node));
    member->signal = signal;
    return member;
}

/// Adds a member for each signal of the group.
void ProjectReader::read_group_instance(PhStructure& contents, XmlNodeRef node)
{
    const PhStructure* group = layer_.find_structure_by_id(id_ref(node.find_child("fx:SIGNAL-GROUP-REF"_tag)));
    if (!group)
        return;
    // Counts the whole group before any copying, members without a signal included. With a group
    // of 1,000 members, the 1,001st instance brings the total to 1,001,000, over the limit, and
    // copies nothing.
    group_member_count_ += group->parameters.count();

    const auto placement = read_placement(node);
    // An instance without a bit position places its group at bit 0, as ph_int_or gets no other
    // fallback here.
    const PhProperty first_bit(ph_int_or(placement->bit_position));
    const PhString id_prefix = id_of(node).concat("_");
    for (const PhParameter* grouped : group->parameters) {
        // Checked for each member because the ids grow inside this loop. Stopping here leaves the
        // frame incomplete, which is acceptable only because read_project then returns false.
        if (groups_are_too_large())
            return;
        if (!grouped->signal)
            continue;
        PhParameter& member = contents.parameters.append_new();
        // The instance's id keeps copies of one group apart: instance "I1" and signal "S2" give
        // "I1_S2".
        member.set_id(id_prefix.concat(grouped->signal->id()));
        group_id_size_ += member.id().length();
        member.signal = grouped->signal;
        member.byte_order = placement->byte_order;
        if (grouped->bit_position) {
            // A new property is made so that the group's own position, which further instances
            // start from, isn't changed. A group placed at bit 16 puts its member of bit 3 at 19.
            // A member without a position gets none.
            member.bit_position = ph_int(grouped->bit_position->to_int());
            member.bit_position->add(first_bit);
        }
    }
}

/// Null if the PDU is unknown.
PhRef<PhParameter> ProjectReader::read_pdu_instance(XmlNodeRef node) const
{
    PhStructure* pdu = layer_.find_structure_by_id(id_ref(node.find_child("fx:PDU-REF"_tag)));
    if (!pdu)
        return {};
    const auto member = read_placement(node);
    // The member takes the id of the PDU, not that of the instance, so two instances of one PDU in
    // a frame have the same id.
    member->set_id(pdu->id());
    member->structure = pdu;
    member->update_bit_position = int_property(node.find_child("fx:PDU-UPDATE-BIT-POSITION"_tag));
    return member;
}

/// The signal that the owner's SIGNAL-REF names, or null.
PhSignal* ProjectReader::find_signal(XmlNodeRef owner) const
{
    return layer_.find_signal_by_id(id_ref(owner.find_child("fx:SIGNAL-REF"_tag)));
}

} // namespace fibex
