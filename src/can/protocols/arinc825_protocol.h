#pragma once

#include "can/protocols/message_protocol.h"

/// ARINC 825, the CAN standard of aircraft.
class Arinc825Protocol final : public ScriptMessageProtocol {
public:
    static std::unique_ptr<ScriptMessageProtocol> create();

    /// The whole identifier, with bit 31 when it is extended.
    uint32_t lookup_key(const CanFrame& frame) const override { return frame.key(); }
    /// Knows "lcc", "fid", "rsd", "lcl", "pvt", "doc" and "rci", and for node services "cfid", "smt", "sfid" and "sid".
    bool set_field(CanFrame& frame, std::string_view field, uint32_t value) const override;

private:
    std::span<const Column> columns() const override;
};
