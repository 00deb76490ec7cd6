#pragma once

// The identifier of SAE J1939 and ISO 11783:
//
//   28..26    25    24    23..16       15..8          7..0
//   priority  EDP   DP    PDU format   PDU specific   source address
//            |------- parameter group number ------|
//
// Below the PDU format 0xF0 the PDU-specific byte is a destination address and counts as 0 in the group number.

#include "can/protocols/id_field.h"

namespace j1939 {

constexpr CanIdField priority{26, 3};
constexpr CanIdField extended_data_page{25, 1};
constexpr CanIdField data_page{24, 1};
constexpr CanIdField pdu_format{16, 8};
constexpr CanIdField pdu_specific{8, 8};
constexpr CanIdField source_address{0, 8};
constexpr CanIdField group_number{8, 18};

constexpr uint32_t global_address = 0xff;

constexpr bool has_destination(uint32_t id)
{
    constexpr uint32_t first_broadcast_format = 0xf0;
    return pdu_format.of(id) < first_broadcast_format;
}

constexpr uint32_t destination_of(uint32_t id)
{
    return has_destination(id) ? pdu_specific.of(id) : global_address;
}

constexpr uint32_t pgn_of(uint32_t id)
{
    return group_number.of(has_destination(id) ? id & ~pdu_specific.mask() : id);
}

} // namespace j1939
