#include "ecudesc/fibex/database/message_builder.h"

#include <algorithm>

namespace fibex {
namespace {

constexpr uint32_t largest_standard_id = 0x7ff;
constexpr uint32_t largest_extended_id = 0x1fffffff;

CANdbValueType value_type_of(PhBaseType base_type)
{
    switch (base_type) {
    case PhBaseType::integer: return CANdbValueType::signed_int;
    case PhBaseType::uinteger:
    case PhBaseType::bitfield:
    case PhBaseType::boolean: return CANdbValueType::unsigned_int;
    case PhBaseType::ieee32: return CANdbValueType::float32;
    case PhBaseType::ieee64: return CANdbValueType::float64;
    default: return CANdbValueType::none;
    }
}

void apply_coding(CANdbSignal& signal, const PhCoding& coding)
{
    signal.value_type = value_type_of(coding.base_type);
    if (coding.phys_min && coding.phys_max) {
        signal.minimum = coding.phys_min->to_double();
        signal.maximum = coding.phys_max->to_double();
    }
    const PhUnit* unit = coding.unit;
    if (coding.conversion) {
        coding.conversion->linear_coefficients(signal.factor, signal.offset);
        unit = unit ? unit : coding.conversion->unit.get();
    }
    if (unit)
        signal.unit = unit->display.str();
    signal.update_conversion_kind();
}

void set_identifier(CANdbMessage& message, uint32_t identifier, PhBusType bus)
{
    // Of the buses only CAN has such numbers, so they also tell what a channel without a cluster is.
    const bool may_be_can = bus == PhBusType::can || bus == PhBusType::unknown;
    message.extended = may_be_can && identifier > largest_standard_id;
    message.id = message.extended ? identifier & largest_extended_id : identifier;
}

int64_t position_of(const PhParameter& member)
{
    return member.byte_position ? int64_t{member.byte_position->to_int()} * 8 : ph_int_or(member.bit_position);
}

/// The bit by which the database places a big-endian signal.
int64_t least_significant_bit(int64_t position, uint32_t bit_length, PhStartBit named_bit)
{
    switch (named_bit) {
    case PhStartBit::least_significant: break;
    case PhStartBit::most_significant: return motorola_lsb(position, bit_length);
    case PhStartBit::most_significant_monotone: return motorola_lsb(position ^ 7, bit_length);
    }
    return position;
}

const PhString& name_of(const PhParameter& member)
{
    return member.signal && !member.signal->name().empty() ? member.signal->name() : member.name();
}

bool is_multiplexed(const PhStructure& pdu)
{
    return pdu.selector || !pdu.alternatives.empty() || pdu.structure_type == PhStructureType::multiplexer;
}

} // namespace

bool MessageBuilder::add_channel(const PhChannel& channel, PhStartBit big_endian_start_bit)
{
    big_endian_start_bit_ = big_endian_start_bit;
    return std::ranges::all_of(channel.frame_triggerings, [&](const PhFrameTriggering* triggering) {
        return !triggering->frame || add_message(*triggering, channel.protocol_type);
    });
}

bool MessageBuilder::add_message(const PhFrameTriggering& triggering, PhBusType bus)
{
    CANdbMessage& message = *messages_.emplace_back(std::make_unique<CANdbMessage>());
    message.set_name(triggering.frame->name().str());
    set_identifier(message, uint32_t(ph_int_or(triggering.identifier)), bus);
    message.sub_index_step = uint32_t(ph_int_or(triggering.cycle_repetition));
    message.first_sub_index = uint32_t(ph_int_or(triggering.base_cycle));

    if (!count_text(message.name().size()))
        return false;

    const PhStructure* contents = triggering.frame->structure;
    if (!contents)
        return true;
    message.length = uint32_t(std::clamp<int64_t>(ph_int_or(contents->byte_length), 0, CANDB_MAX_MESSAGE_LENGTH));
    return add_signals(message, *contents, 0);
}

bool MessageBuilder::add_signals(CANdbMessage& message, const PhStructure& structure, int64_t first_bit)
{
    if (is_multiplexed(structure) || std::ranges::count(open_structures_, &structure) > 0)
        return true;
    member_count_ += structure.parameters.count();
    if (member_count_ > most_members || open_structures_.size() == deepest_nesting)
        return false;

    open_structures_.push_back(&structure);
    const bool complete = std::ranges::all_of(structure.parameters, [&](const PhParameter* member) {
        // A PDU begins with a byte, even where a big-endian position names that byte's bit 7.
        if (member->structure)
            return add_signals(message, *member->structure, first_bit + position_of(*member) / 8 * 8);
        if (name_of(*member).empty())
            return true;
        const CANdbSignal* signal = message.add_signal(make_signal(*member, first_bit + position_of(*member)));
        return count_text(signal->name().size() + signal->unit.size());
    });
    open_structures_.pop_back();
    return complete;
}

std::unique_ptr<CANdbSignal> MessageBuilder::make_signal(const PhParameter& member, int64_t position) const
{
    auto signal = std::make_unique<CANdbSignal>();
    signal->set_name(name_of(member).str());
    const PhCoding* coding = member.signal ? member.signal->coding.get() : nullptr;
    signal->bit_length = uint32_t(ph_int_or(member.bit_length, coding ? coding->bit_length : 0));
    if (coding) {
        signal->motorola = member.byte_order == PhByteOrder::big_endian;
        apply_coding(*signal, *coding);
    }
    if (signal->motorola)
        position = least_significant_bit(position, signal->bit_length, big_endian_start_bit_);
    // A position that does not fit must stay outside every frame, and not wrap around into one.
    signal->start_bit = std::in_range<uint32_t>(position) ? uint32_t(position) : UINT32_MAX;
    return signal;
}

/// False once the copies of names and units take too much memory.
bool MessageBuilder::count_text(std::size_t size)
{
    text_size_ += size;
    return text_size_ <= most_text_size;
}

} // namespace fibex
