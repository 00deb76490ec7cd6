#pragma once

#include <cstddef>
#include <cstdint>

/// Set in the look-up key of a message with a 29-bit identifier.
inline constexpr uint32_t CANDB_KEY_EXTENDED = 0x80000000;
/// Set in a look-up key that holds a J1939 parameter group number.
inline constexpr uint32_t CANDB_KEY_PGN = 0x40000000;
/// The number of FlexRay cycles: a FlexRay key is `slot * CANDB_SUB_INDEX_COUNT + cycle`.
inline constexpr uint32_t CANDB_SUB_INDEX_COUNT = 64;
/// The longest payload of any bus, in bytes.
inline constexpr size_t CANDB_MAX_MESSAGE_LENGTH = 254;

/// What the key given to `decode_frame` is made of.
enum class CANdbKeyKind {
    identifier,    ///< an identifier, with `CANDB_KEY_EXTENDED` if it has 29 bits, or a `candb_pgn_key`
    slot_and_cycle ///< a FlexRay key; a cluster without sub-index mode is searched by the slot alone
};

/// The look-up key of a parameter group, of which the low 17 bits count.
constexpr uint32_t candb_pgn_key(uint32_t pgn)
{
    constexpr uint32_t pgn_mask = 0x1ffff;
    return (pgn & pgn_mask) | CANDB_KEY_PGN;
}
