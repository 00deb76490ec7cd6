#pragma once

#include "base/timestamp.h"
#include "netdb/keys.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr uint32_t CANMSG_FLAG_REMOTE = 0x1;
inline constexpr uint32_t CANMSG_FLAG_FILTER = 0x2; ///< set by a script hook to consume the frame
inline constexpr uint32_t CANMSG_FLAG_EXT_ID = 0x4;
inline constexpr uint32_t CANMSG_FLAG_WAKEUP = 0x8;
inline constexpr uint32_t CANMSG_FLAG_NERR = 0x10;
inline constexpr uint32_t CANMSG_FLAG_ERROR = 0x20; ///< an error frame; on LIN a synchronisation error
inline constexpr uint32_t CANMSG_FLAG_TXACK = 0x40; ///< sent by this interface; when sending: report it back
inline constexpr uint32_t CANMSG_FLAG_TXRQ = 0x80;
inline constexpr uint32_t CANMSG_FLAG_ONE_SHOT = 0x100;
inline constexpr uint32_t CANMSG_FLAG_HW_OVERRUN = 0x200;    ///< frames were lost before this one
inline constexpr uint32_t CANMSG_FLAG_SW_OVERRUN = 0x400;    ///< the same, in a receive queue
inline constexpr uint32_t CANMSG_FLAG_LIN_HEADER = 0x800;    ///< a LIN header without a response
inline constexpr uint32_t CANMSG_FLAG_LIN_CHECKSUM = 0x8000; ///< a LIN response with a wrong checksum
inline constexpr uint32_t CANMSG_FLAG_FDF = 0x10000;
inline constexpr uint32_t CANMSG_FLAG_BRS = 0x20000;
inline constexpr uint32_t CANMSG_FLAG_ESI = 0x40000;

inline constexpr uint32_t CAN_MAX_STD_ID = 0x7ff;
inline constexpr uint32_t CAN_MAX_EXT_ID = 0x1fffffff;
inline constexpr std::size_t CAN_MAX_CLASSIC_LENGTH = 8;
inline constexpr std::size_t CAN_MAX_FD_LENGTH = 64;

/// The data length that a four-bit length code stands for in a CAN FD frame.
uint8_t can_fd_length_of_code(unsigned code);
/// The lowest length code whose CAN FD frame holds that many bytes.
uint8_t can_fd_code_of_length(std::size_t length);

/// A CAN or LIN frame.
struct CanFrame {
    static constexpr int microseconds_per_fraction = 10;

    uint32_t id = 0;           ///< a frame to be sent may mark an extended identifier by bit 31 instead of the flag
    uint32_t timestamp = 0;    ///< measurement time in milliseconds
    uint8_t channel = 0;       ///< the interface's index in `ZelCanIf::can_interfaces`
    uint8_t dlc = 0;           ///< the data length in bytes, 0 to 64
    uint8_t time_fraction = 0; ///< 0 to 99, in units of 10 µs
    uint32_t flags = 0;
    std::array<uint8_t, CAN_MAX_FD_LENGTH> data{};

    bool operator==(const CanFrame&) const = default;

    /// True when any of the flags is set.
    bool has_flag(uint32_t mask) const { return (flags & mask) != 0; }
    bool is_extended() const { return has_flag(CANMSG_FLAG_EXT_ID) || (id & CANDB_KEY_EXTENDED) != 0; }
    /// The identifier, with bit 31 when it is extended: the key of databases, hooks and frame subscribers.
    uint32_t key() const { return is_extended() ? id | CANDB_KEY_EXTENDED : id; }
    /// Sets the identifier and the extended flag from such a key.
    void set_key(uint32_t key);

    std::span<const uint8_t> payload() const { return {data.data(), std::min<std::size_t>(dlc, data.size())}; }
    /// Sets the length and the data, of which at most 64 bytes are taken, and clears the bytes behind them.
    void set_payload(std::span<const uint8_t> bytes);

    int64_t time_us() const { return int64_t(timestamp) * 1000 + time_fraction * microseconds_per_fraction; }
    ZelTimestamp time() const { return ZelTimestamp::from_microseconds(time_us()); }
    /// Rounds down to 10 µs; a negative time becomes 0.
    void set_time_us(int64_t microseconds);

    /// Clears everything but the flags.
    void clear() { *this = {.flags = flags}; }

    /// Sets identifier and flags from a text like "100", "7ffh", "123hx" or "errorframe"; 0, or -1 without a digit.
    /// Trailing letters: h hexadecimal, x extended, r remote, w wake-up, s single shot, l CAN FD, + bit-rate switch.
    int parse_id_text(std::string_view text);
    /// The text that `parse_id_text` reads back.
    std::string id_text(bool hexadecimal = true) const;

    /// Fills the data from hexadecimal bytes, each ended by one blank; other characters are skipped. The data length
    /// stays as it is.
    void parse_data_text(std::string_view text);
    /// The payload like "11 2A FF".
    std::string data_text() const;
};

using ZelCanMessage = CanFrame;
