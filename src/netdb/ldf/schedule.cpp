// A configuration command is sent as one master request:
//
//   node address | length of what follows | service | five bytes of data, padded with 0xff

#include "netdb/ldf/schedule.h"

#include "base/utf8.h"
#include "netdb/cluster.h"
#include "netdb/file_io.h"
#include "netdb/text_scanner.h"

#include <algorithm>

namespace ldf {
namespace {

using Request = std::array<uint8_t, max_frame_length>;

// The value is sent as the third byte of the request.
enum class Service : uint8_t {
    assign_nad = 0xb0,
    assign_frame_id = 0xb1,
    conditional_change_nad = 0xb3,
    data_dump = 0xb4,
    save_configuration = 0xb6,
    assign_frame_id_range = 0xb7,
};

// Also stands for a frame without an identifier in assign_frame_id_range.
constexpr uint8_t padding = 0xff;
/// An identifier with wrong parity, which no header carries.
constexpr uint8_t unassigned_id = 0x40;
// The eight bytes of a request less address, length and service.
constexpr size_t max_data_length = 5;

// Expects at most max_data_length bytes, which it does not check; more would be written past the
// end of the array. The length byte counts the service too: five bytes of data give 6, none gives
// 1.
Request make_request(uint8_t nad, Service service, const std::vector<uint8_t>& data)
{
    Request request{nad, uint8_t(data.size() + 1), uint8_t(service)};
    // The data starts at index 3, right after the service. The copy returns where it stopped, and
    // the rest is filled from there.
    const auto data_end = std::ranges::copy(data, request.end() - max_data_length).out;
    std::fill(data_end, request.end(), padding);
    return request;
}

/// The data of the services that carry two 16-bit numbers, low byte first, and one byte.
std::vector<uint8_t> two_words_and(uint16_t first, uint16_t second, uint8_t last)
{
    // The casts keep the low eight bits: 0x1234 is sent as 0x34, 0x12.
    return {uint8_t(first), uint8_t(first >> 8), uint8_t(second), uint8_t(second >> 8), last};
}

// Turns slots into what is sent for them, without changing the cluster. It keeps references, so
// its three sources must outlive it.
class Resolver {
    Q_DECLARE_TR_FUNCTIONS(LdfSchedule)

public:
    Resolver(const Description& description, const CANdbCluster& cluster, const CANdbFileIo& io)
        : description_(description), cluster_(cluster), io_(io)
    {
    }

    CANdbLinSlot resolve(const Slot& source) const;

private:
    std::optional<Request> command_request(const Slot& command) const;
    std::optional<Request> assign_frame_id(const Slot& command, bool assigns) const;
    Request assign_frame_id_range(const Slave& slave, std::vector<uint8_t> data) const;
    static uint8_t to_byte(uint16_t number, const Slot& command);
    const Slave& addressed_slave(const Slot& command) const;
    const FrameGroup* find_group(const std::string& name) const;

    const Description& description_;
    const CANdbCluster& cluster_;
    const CANdbFileIo& io_;
};

CANdbLinSlot Resolver::resolve(const Slot& source) const
{
    CANdbLinSlot slot;
    slot.name = source.subject.name;
    slot.delay_ms = source.delay_ms;
    // The order of the cases matters. The two reserved names come before groups and frames, and
    // groups before frames, because an event-triggered group is also a message of the same name in
    // the cluster and would otherwise pass for a plain frame.
    if (source.is_command || slot.name == "MasterReq") {
        slot.kind = CANdbLinSlot::Kind::master_request;
        slot.id = LIN_MASTER_REQUEST_ID;
        // A plain MasterReq slot gets no request of its own, as the schedule does not say what to
        // send.
        if (source.is_command)
            slot.request = command_request(source);
    } else if (slot.name == "SlaveResp") {
        slot.kind = CANdbLinSlot::Kind::slave_response;
        slot.id = LIN_SLAVE_RESPONSE_ID;
    } else if (const FrameGroup* group = find_group(slot.name)) {
        // Only an event-triggered group has an identifier of its own.
        slot.kind = group->id ? CANdbLinSlot::Kind::event_triggered : CANdbLinSlot::Kind::sporadic;
        for (const Reference& frame : group->frames)
            slot.associated_ids.push_back(find_frame(cluster_, frame).id);
        // A sporadic slot takes the identifier of the first frame listed. The argument is
        // evaluated even if the group has an identifier, so the list must not be empty in either
        // case.
        slot.id = group->id.value_or(slot.associated_ids.front());
        slot.collision_table = group->collision_table;
    } else {
        slot.id = find_frame(cluster_, source.subject).id;
    }
    return slot;
}

// Picks the command by its name and the exact number of names and numbers, so one name can have
// several forms. The result is empty only if assign_frame_id finds the frame not configurable; an
// unknown form throws.
std::optional<Request> Resolver::command_request(const Slot& command) const
{
    const std::vector<uint16_t>& numbers = command.numbers;
    const auto is = [&command](std::string_view name, size_t name_count, size_t number_count) {
        return command.subject.name == name && command.names.size() == name_count &&
               command.numbers.size() == number_count;
    };

    // The node is addressed by its initial address, which it still has at that point, and is given
    // the configured one.
    if (is("AssignNAD", 1, 0)) {
        const CANdbLinSlave& slave = addressed_slave(command).properties;
        return make_request(slave.initial_nad, Service::assign_nad,
                            two_words_and(slave.supplier_id, slave.function_id, slave.configured_nad));
    }
    if (is("AssignNAD", 0, 4)) // LIN 2.0: old address, new address, supplier, function
        return make_request(to_byte(numbers[0], command), Service::assign_nad,
                            two_words_and(numbers[2], numbers[3], to_byte(numbers[1], command)));

    // The numeric AssignNAD has to be dealt with above, since its supplier and function may exceed
    // a byte and would throw here.
    std::vector<uint8_t> bytes;
    for (const uint16_t number : numbers)
        bytes.push_back(to_byte(number, command));
    // The first number is the address, the other five are the data.
    if (is("ConditionalChangeNAD", 0, 1 + max_data_length))
        return make_request(bytes[0], Service::conditional_change_nad, {bytes.begin() + 1, bytes.end()});
    if (is("DataDump", 1, max_data_length))
        return make_request(addressed_slave(command).properties.configured_nad, Service::data_dump, bytes);
    if (is("SaveConfiguration", 1, 0))
        return make_request(addressed_slave(command).properties.configured_nad, Service::save_configuration, {});
    // Either the start index alone, with the identifiers filled in from the node's frames, or the
    // index and four identifiers as given.
    if (is("AssignFrameIdRange", 1, 1) || is("AssignFrameIdRange", 1, max_data_length))
        return assign_frame_id_range(addressed_slave(command), bytes);
    if (is("AssignFrameId", 2, 0) || is("UnassignFrameId", 2, 0))
        return assign_frame_id(command, command.subject.name == "AssignFrameId");
    // All eight bytes are sent as given, with no length or padding added. The count in the test is
    // what makes the copy fit.
    if (is("FreeFormat", 0, max_frame_length)) {
        Request request{};
        std::ranges::copy(bytes, request.begin());
        return request;
    }
    throw TextScanner::Error{command.subject.line,
                             tr("Unknown command or wrong arguments: '%1'").arg(from_utf8(command.subject.name))};
}

std::optional<Request> Resolver::assign_frame_id(const Slot& command, bool assigns) const
{
    const Slave& slave = addressed_slave(command);
    // The arguments of a slot carry no line of their own, so errors name the line of the command.
    const CANdbMessage& frame = find_frame(cluster_, {command.names[1], command.subject.line});
    const auto is_frame = [&frame](const ConfigurableFrame& entry) { return entry.frame.name == frame.name(); };
    const auto entry = std::ranges::find_if(slave.frames, is_frame);
    // An unknown node or frame throws, but a known frame that the node does not list only gives a
    // warning, and the slot stays in the table without a request.
    if (entry == slave.frames.end()) {
        const QString text = tr("Frame '%1' is not configurable in node '%2'; the command is not sent");
        io_.warning(command.subject.line, text.arg(from_utf8(frame.name()), from_utf8(command.names[0])));
        return std::nullopt;
    }
    // Assigning and unassigning use the same service and differ only in this last byte.
    const uint8_t protected_id = assigns ? lin_protected_id(frame.id) : unassigned_id;
    return make_request(slave.properties.configured_nad, Service::assign_frame_id,
                        two_words_and(slave.properties.supplier_id, entry->message_id, protected_id));
}

// Without identifiers, the command gives those of the node's frames from the start index on.
Request Resolver::assign_frame_id_range(const Slave& slave, std::vector<uint8_t> data) const
{
    // The index is read before data grows, and data must hold at least that one byte. With a start
    // index of 2 the loop adds the entries 2 to 5, which makes five bytes; with five bytes given
    // it does not run.
    for (size_t index = data.front(); data.size() < max_data_length; ++index) {
        // Entries past the end of the node's list, or whose frame is not in the cluster, become
        // padding and do not throw.
        const CANdbMessage* frame =
            index < slave.frames.size() ? cluster_.find_message_by_name(slave.frames[index].frame.name) : nullptr;
        data.push_back(frame ? lin_protected_id(frame->id) : padding);
    }
    return make_request(slave.properties.configured_nad, Service::assign_frame_id_range, data);
}

uint8_t Resolver::to_byte(uint16_t number, const Slot& command)
{
    // Throws where a plain cast would quietly turn 256 into 0.
    if (number > UINT8_MAX)
        throw TextScanner::Error{command.subject.line, tr("%1 does not fit into a byte").arg(number)};
    return uint8_t(number);
}

const Slave& Resolver::addressed_slave(const Slot& command) const
{
    // The caller must have checked that the command has a name.
    const std::string& name = command.names.front();
    const auto found = description_.slaves.find(name);
    // A node has an entry only through its attributes or a diagnostic address; being listed as a
    // slave is not enough.
    if (found == description_.slaves.end())
        throw TextScanner::Error{command.subject.line, tr("Node '%1' has no address").arg(from_utf8(name))};
    return found->second;
}

const FrameGroup* Resolver::find_group(const std::string& name) const
{
    const auto found = std::ranges::find(description_.frame_groups, name, &FrameGroup::name);
    // Points into the description, and is null if no group has this name.
    return found == description_.frame_groups.end() ? nullptr : &*found;
}

} // namespace

const CANdbMessage& find_frame(const CANdbCluster& cluster, const Reference& name)
{
    // Also serves the builder, so both report an undefined frame alike, with the line that uses
    // it.
    if (const CANdbMessage* frame = cluster.find_message_by_name(name.name))
        return *frame;
    throw TextScanner::Error{name.line, Resolver::tr("Frame '%1' is not defined").arg(from_utf8(name.name))};
}

std::vector<CANdbLinScheduleTable> resolve_schedule_tables(const Description& description, const CANdbCluster& cluster,
                                                           const CANdbFileIo& io)
{
    const Resolver resolver(description, cluster, io);
    std::vector<CANdbLinScheduleTable> tables;
    for (const ScheduleTable& source : description.schedule_tables) {
        // The reference stays valid while the entries are added, as the next table comes only
        // after them.
        CANdbLinScheduleTable& table = tables.emplace_back();
        table.name = source.name;
        for (const Slot& entry : source.entries)
            table.entries.push_back(resolver.resolve(entry));
    }
    return tables;
}

} // namespace ldf
