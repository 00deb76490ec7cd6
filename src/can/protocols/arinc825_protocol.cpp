/*
 * Reads and writes the parts of an ARINC 825 identifier as bit fields. `set_field` looks a name up
 * in the table and stores the value, while `columns` pairs each heading with a function that
 * formats its part of the identifier.
 */
#include "can/protocols/arinc825_protocol.h"

#include "can/protocols/id_field.h"

//                 28..26   25..19       18    17    16    15..9        8..2    1..0
//   one to many   LCC      source FID   RSD   LCL   PVT   DOC                  RCI
//   peer to peer  LCC      client FID   SMT   LCL   PVT   server FID   SID     RCI

namespace {

constexpr CanIdField logical_channel{26, 3};
constexpr CanIdField function_code{19, 7};
constexpr CanIdField service_type{18, 1};
constexpr CanIdField local{17, 1};
constexpr CanIdField private_use{16, 1};
constexpr CanIdField data_object{2, 14};
constexpr CanIdField server_function_code{9, 7};
constexpr CanIdField server_id{2, 7};
constexpr CanIdField redundancy_channel{0, 2};

// Several names share bits. "doc" spans both "sfid" and "sid", so storing one changes the other:
// server 5 with service 3 reads as the data object 0x283.
constexpr CanNamedIdField fields[] = {
    {"lcc", logical_channel},       {"fid", function_code}, {"cfid", function_code},     {"rsd", service_type},
    {"smt", service_type},          {"lcl", local},         {"pvt", private_use},        {"doc", data_object},
    {"sfid", server_function_code}, {"sid", server_id},     {"rci", redundancy_channel},
};

struct LogicalChannel {
    std::string_view name;
    bool peer_to_peer = false;
};

// The index is the channel's number. Three bits give 0 to 7, so a lookup cannot leave the array.
constexpr std::array<LogicalChannel, 8> logical_channels{
    {{"EEC"}, {"1"}, {"NOC"}, {"3"}, {"NSC", true}, {"UDC"}, {"TMC", true}, {"FMC"}}};

// Makes a plain function for each field, as a column needs one that takes only the identifier.
template <const CanIdField& field>
std::string field_text(uint32_t id)
{
    return field.text(id);
}

std::string channel_text(uint32_t id)
{
    return std::string(logical_channels[logical_channel.of(id)].name);
}

std::string object_text(uint32_t id)
{
    // The channel decides how the same 14 bits are read: "05/03" on a peer-to-peer channel is
    // "0283" on the others.
    if (logical_channels[logical_channel.of(id)].peer_to_peer)
        return server_function_code.text(id) + '/' + server_id.text(id);
    return data_object.text(id);
}

} // namespace

std::unique_ptr<ScriptMessageProtocol> Arinc825Protocol::create()
{
    return std::make_unique<Arinc825Protocol>();
}

bool Arinc825Protocol::set_field(CanFrame& frame, std::string_view name, uint32_t value) const
{
    // An unknown name leaves the frame untouched.
    const auto field = find_id_field(fields, name);
    if (field)
        field->store(frame, value);
    return field.has_value();
}

std::span<const ScriptMessageProtocol::Column> Arinc825Protocol::columns() const
{
    static constexpr Column all[] = {
        {" LCC", 4, channel_text},
        {" FID", 4, field_text<function_code>},
        {" RSD", 4, field_text<service_type>},
        {" LCL", 4, field_text<local>},
        {" PVT", 4, field_text<private_use>},
        {"   DOC", 6, object_text},
        {" RCI", 4, field_text<redundancy_channel>},
    };
    return all;
}
