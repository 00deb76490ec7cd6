/*
 * Interprets identifiers by the J1939 layout, for lookup, for setting fields by name and for the
 * trace columns. Whether the PDU-specific byte is a destination or part of the group number
 * depends on the PDU format, so the functions here ask `has_destination` or `pgn_of` instead of
 * reading that byte blindly. The ISO 11783 variant adds a column with group names.
 */
#include "can/protocols/j1939_protocol.h"

#include "can/protocols/j1939_id.h"

namespace {

constexpr CanNamedIdField plain_fields[] = {
    {"prio", j1939::priority},     {"priority", j1939::priority},  {"edp", j1939::extended_data_page},
    {"dp", j1939::data_page},      {"pf", j1939::pdu_format},      {"ps", j1939::pdu_specific},
    {"sa", j1939::source_address}, {"src", j1939::source_address}, {"pgn", j1939::group_number},
};
// Kept apart because these names are valid only while the identifier has a destination.
constexpr CanNamedIdField destination_fields[] = {{"da", j1939::pdu_specific}, {"dst", j1939::pdu_specific}};

struct GroupName {
    uint32_t pgn;
    std::string_view name;
};

constexpr GroupName iso11783_groups[] = {
    {0xaa00, "Client to FS"}, {0xab00, "FS to client"},  {0xac00, "Guidance state"}, {0xad00, "Guidance cmd"},
    {0xc700, "ETP.DT"},       {0xc800, "ETP.CM"},        {0xcb00, "Process data"},   {0xe600, "VT to ECU"},
    {0xe700, "ECU to VT"},    {0xe800, "Acknowledge"},   {0xea00, "Request"},        {0xeb00, "TP.DT"},
    {0xec00, "TP.CM"},        {0xee00, "Address claim"}, {0xef00, "Proprietary A"},  {0xfe0c, "WS member"},
    {0xfe0d, "WS master"},    {0xfe0f, "Language"},      {0xfe48, "Wheel speed"},    {0xfe49, "Ground speed"},
    {0xfeca, "DM1"},          {0xfecb, "DM2"},           {0xfed8, "Commanded addr"}, {0xfee6, "Time/date"},
};

std::string priority_text(uint32_t id)
{
    return j1939::priority.text(id);
}

std::string group_text(uint32_t id)
{
    // The group number is put back in its place because `text` expects a whole identifier.
    // 0x18EA25F9 shows as "0EA00", with 25 in the destination column.
    return j1939::group_number.text(j1939::group_number.placed(j1939::pgn_of(id)));
}

std::string source_text(uint32_t id)
{
    return j1939::source_address.text(id);
}

std::string destination_text(uint32_t id)
{
    return j1939::has_destination(id) ? j1939::pdu_specific.text(id) : "all";
}

std::string group_name(uint32_t id)
{
    // A group that is not in the table gets an empty text.
    const auto found = std::ranges::find(iso11783_groups, j1939::pgn_of(id), &GroupName::pgn);
    return found == std::end(iso11783_groups) ? std::string() : std::string(found->name);
}

} // namespace

std::unique_ptr<ScriptMessageProtocol> J1939Protocol::create()
{
    return std::make_unique<J1939Protocol>();
}

uint32_t J1939Protocol::lookup_key(const CanFrame& frame) const
{
    // Priority, source and destination drop out, so one message description serves all senders of
    // a group. A standard identifier is its own key.
    return frame.is_extended() ? j1939::pgn_of(frame.id) | CANDB_KEY_EXTENDED : frame.id;
}

bool J1939Protocol::set_field(CanFrame& frame, std::string_view name, uint32_t value) const
{
    auto field = find_id_field(plain_fields, name);
    // This goes by the PDU format that the frame has now, so a script has to set "pf" or "pgn"
    // before "da". On a broadcast format "da" is refused.
    if (!field && j1939::has_destination(frame.id))
        field = find_id_field(destination_fields, name);
    if (!field)
        return false;

    // The number of an addressed group leaves the destination alone.
    if (field == j1939::group_number && j1939::has_destination(field->placed(value))) {
        // Setting 0xEA00 on a frame to 0x25 stores 0xEA25. If the frame had a broadcast format
        // before, the destination becomes 0xFF.
        const uint32_t group = field->placed(value) & ~j1939::pdu_specific.mask();
        value = field->of(group | j1939::pdu_specific.placed(j1939::destination_of(frame.id)));
    }
    field->store(frame, value);
    return true;
}

std::span<const ScriptMessageProtocol::Column> J1939Protocol::columns() const
{
    static constexpr Column all[] = {
        {" Prio", 5, priority_text},
        {"   PGN", 6, group_text},
        {" Src", 4, source_text},
        {" Dst", 4, destination_text},
    };
    return all;
}

std::unique_ptr<ScriptMessageProtocol> Iso11783Protocol::create()
{
    return std::make_unique<Iso11783Protocol>();
}

std::span<const ScriptMessageProtocol::Column> Iso11783Protocol::columns() const
{
    // Built once and kept, since the returned span refers to it. The base class is named
    // explicitly because a plain call would come back to this override.
    static const auto all = [inherited = J1939Protocol::columns()] {
        std::vector<Column> extended(inherited.begin(), inherited.end());
        extended.push_back({.name = " Group", .width = 15, .format = group_name, .after_channel = true});
        return extended;
    }();
    return all;
}
