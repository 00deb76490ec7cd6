// Frames, and the triggerings that put frames and PDUs on a channel.

#include "ecudesc/autosar/integers.h"
#include "ecudesc/autosar/names.h"
#include "ecudesc/autosar/system_reader.h"
#include "ecudesc/model/keyword.h"

namespace autosar {
namespace {

/// Each frame gets its own copy of a PDU's signals, so that a small file could ask for more than memory holds.
constexpr int64_t most_copied_signals = 1'000'000;

// Maps the keyword to the number of cycles, so "CYCLE-REPETITION-16" gives 16.
constexpr PhKeyword<int> cycle_repetitions[] = {
    {"CYCLE-REPETITION-1", 1},   {"CYCLE-REPETITION-2", 2},   {"CYCLE-REPETITION-4", 4},   {"CYCLE-REPETITION-8", 8},
    {"CYCLE-REPETITION-16", 16}, {"CYCLE-REPETITION-32", 32}, {"CYCLE-REPETITION-64", 64},
};

// Accepts both names of the timing element and returns a single timing, so further ones in the
// list have no effect. If there is none, the result is an empty node, and the caller notices that
// through the missing slot.
XmlNodeRef first_timing(XmlNodeRef triggering)
{
    const XmlNodeRef timings = triggering.find_child("ABSOLUTELY-SCHEDULED-TIMINGS"_tag);
    const XmlNodeRef timing = timings.find_child("ABSOLUTELY-SCHEDULED-TIMING"_tag);
    return timing ? timing : timings.find_child("FLEXRAY-ABSOLUTELY-SCHEDULED-TIMING"_tag);
}

} // namespace

PhRef<PhFrame> SystemReader::read_frame(const Entry& entry)
{
    const auto frame = new_identified<PhFrame>(entry);
    frame->frame_type = PhFrameType::application;
    // The contents refer to PDUs that have to be in layer_.structures first. The frame is
    // therefore kept with its node, which is what read_frame_contents takes, and only its identity
    // is read here.
    frames_.push_back({frame, entry.node});
    return frame;
}

void SystemReader::read_frame_contents(PhFrame& frame, XmlNodeRef node)
{
    const XmlNodeRef length = node.find_child("FRAME-LENGTH"_tag);
    const XmlNodeRef mappings = node.find_child("PDU-TO-FRAME-MAPPINGS"_tag);
    // A frame that gives neither a length nor mappings gets no structure at all; either one is
    // enough to make it.
    if (!length && !mappings)
        return;
    frame.structure = ph_new<PhStructure>();
    frame.structure->byte_length = integer_property(length, layout_);
    for (const XmlNodeRef mapping : reader_.items(mappings, "PDU-TO-FRAME-MAPPING"_tag, "PDU-TO-FRAME-MAPPINGS"))
        read_pdu_mapping(*frame.structure, mapping);
}

void SystemReader::read_pdu_mapping(PhStructure& contents, XmlNodeRef mapping)
{
    PhStructure* pdu = referenced(layer_.structures, mapping.find_child("PDU-REF"_tag));
    // A mapping whose PDU isn't in the layer is left out, and the rest of the frame is still read.
    if (!pdu)
        return;
    // A plain PDU is dissolved into its signals. One with alternatives, or a secured one, must
    // stay a nested structure, since its contents aren't a flat list of signals. Version 3 is
    // judged by whether the PDU has parameters, other layouts by the structure type.
    const bool is_plain = is_v3() ? pdu->parameters.exists() : pdu->structure_type != PhStructureType::secured_pdu;
    if (is_plain && pdu->alternatives.empty()) {
        copy_signals(contents, *pdu, mapping);
        return;
    }

    const auto member = ph_new<PhParameter>();
    member->set_id(pdu->id());
    member->structure = pdu;
    member->bit_position = integer_property(mapping.find_child("START-POSITION"_tag), layout_);
    member->update_bit_position = integer_property(mapping.find_child("UPDATE-INDICATION-BIT-POSITION"_tag), layout_);
    contents.parameters.append(member);
}

void SystemReader::copy_signals(PhStructure& contents, const PhStructure& pdu, XmlNodeRef mapping)
{
    // The total runs over all frames of this reader and is checked before anything is copied. A
    // PDU with 500 signals can be mapped 2,000 times, which gives exactly 1,000,000; one more
    // mapping throws.
    copied_signal_count_ += pdu.parameters.count();
    if (copied_signal_count_ > most_copied_signals)
        throw LimitExceeded("its frames hold too many signals");

    // A PDU begins with a byte, even where a big-endian position names that byte's bit 7.
    const int32_t offset = integer_value(mapping.find_child("START-POSITION"_tag), layout_).value_or(0) & ~7;
    const PhByteOrder pdu_order = byte_order_of(mapping.find_child("PACKING-BYTE-ORDER"_tag));
    const PhRef<PhProperty> update_bit =
        integer_property(mapping.find_child("UPDATE-INDICATION-BIT-POSITION"_tag), layout_);

    for (const PhParameter* mapped : pdu.parameters) {
        // Parameters without a signal aren't copied, though they were included in the count above.
        if (!mapped->signal)
            continue;
        const auto member = ph_new<PhParameter>();
        member->set_id(mapped->signal->id());
        member->signal = mapped->signal;
        // A signal's own byte order wins; the packing order of the mapping only fills the gap.
        member->byte_order = mapped->byte_order == PhByteOrder::undefined ? pdu_order : mapped->byte_order;
        member->update_bit_position = update_bit;
        if (mapped->bit_position) {
            // A new property is made for each copy because add changes it in place. Adding to the
            // PDU's own position would move the signal in every other frame that uses the PDU.
            // With offset 16, a signal at bit 5 of the PDU lands at bit 21.
            member->bit_position = ph_int(offset);
            member->bit_position->add(PhProperty(mapped->bit_position->to_int()));
        }
        contents.parameters.append(member);
    }
}

void SystemReader::read_flexray_frame_triggerings(PhChannel& channel, XmlNodeRef list) const
{
    const char* place = is_v3() ? "FRAME-TRIGGERINGSS" : "FRAME-TRIGGERINGS";
    for (const XmlNodeRef node : list) {
        if (!expect_tag(reader_, node, "FLEXRAY-FRAME-TRIGGERING"_tag, place))
            continue;
        const XmlNodeRef frame = node.find_child("FRAME-REF"_tag);
        const XmlNodeRef timing = first_timing(node);
        const XmlNodeRef slot = timing.find_child("SLOT-ID"_tag);
        // Both are required, and the test comes before append_new so that no half-filled
        // triggering is left in the channel.
        if (!frame || !slot)
            continue;

        // The name CYCLE-REPETITION occurs twice in the file: the outer element groups the values,
        // and the inner one holds the keyword. The base cycle is a sibling of the inner one.
        const XmlNodeRef cycles = timing.find_child("COMMUNICATION-CYCLE"_tag, "CYCLE-REPETITION"_tag);
        const PhString repetition = collect_text(cycles.find_child("CYCLE-REPETITION"_tag));
        PhFrameTriggering& triggering = channel.frame_triggerings.append_new();
        triggering.frame = referenced_or_placeholder(layer_.frames, frame);
        triggering.identifier = integer_property(slot, layout_);
        triggering.base_cycle = integer_property(cycles.find_child("BASE-CYCLE"_tag), layout_);
        // An absent or unknown keyword counts as 1, which means every cycle.
        triggering.cycle_repetition = ph_int(find_keyword(cycle_repetitions, repetition).value_or(1));
    }
}

void SystemReader::read_can_frame_triggerings(PhChannel& channel, XmlNodeRef list) const
{
    const char* place = is_v3() ? "FRAME-TRIGGERINGSS (CAN)" : "FRAME-TRIGGERINGS (CAN)";
    for (const XmlNodeRef node : list) {
        if (!expect_tag(reader_, node, "CAN-FRAME-TRIGGERING"_tag, place))
            continue;
        const XmlNodeRef frame = node.find_child("FRAME-REF"_tag);
        const std::optional<int32_t> identifier = integer_value(node.find_child("IDENTIFIER"_tag), layout_);
        // An identifier that can't be read drops the triggering, as does a missing frame
        // reference; a frame that is referenced but unknown gets a placeholder instead.
        if (!frame || !identifier)
            continue;

        // Any other addressing mode, or none, counts as standard.
        const bool is_extended = collect_text(node.find_child("CAN-ADDRESSING-MODE"_tag)) == "EXTENDED";
        const uint32_t flag = is_extended ? PhFrameTriggering::extended_id_flag : 0;
        PhFrameTriggering& triggering = channel.frame_triggerings.append_new();
        triggering.frame = referenced_or_placeholder(layer_.frames, frame);
        // The flag shares one number with the identifier, so readers of it must mask the flag off
        // to get the bare id. The OR is done unsigned and then cast back to the property's signed
        // type.
        triggering.identifier = ph_int(int32_t(uint32_t(*identifier) | flag));
    }
}

/// A secured PDU names its payload through a triggering, so each becomes a structure that wraps its PDU.
void SystemReader::read_pdu_triggerings(XmlNodeRef list, const PhString& channel_path)
{
    for (const XmlNodeRef node : list) {
        if (!expect_tag(reader_, node, "PDU-TRIGGERING"_tag, "PDU-TRIGGERINGS (CAN)"))
            continue;
        PhStructure* pdu = referenced(layer_.structures, node.find_child("I-PDU-REF"_tag));
        // Without a known PDU there is nothing to wrap, so no structure is made.
        if (!pdu)
            continue;

        const auto wrapper = ph_new<PhStructure>();
        wrapper->set_name(short_name(node));
        // Needs the name set just before. The path starts at the channel, so triggerings of the
        // same name on two channels stay distinct.
        wrapper->set_id(path_below(channel_path, wrapper->name()));
        // This type makes read_pdu_mapping keep such a structure nested instead of copying signals
        // out of it.
        wrapper->structure_type = PhStructureType::secured_pdu;
        PhParameter& member = wrapper->parameters.append_new();
        member.set_id(pdu->id());
        member.structure = pdu;
        // The PDU fills the wrapper from its first bit, so positions inside it need no shift.
        member.bit_position = ph_int(0);
        // Wrappers join the same list as the PDUs, where later lookups by reference can find them.
        layer_.structures.append(wrapper);
    }
}

} // namespace autosar
