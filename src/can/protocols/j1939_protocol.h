#pragma once

#include "can/protocols/message_protocol.h"

/// SAE J1939: a message is known by its parameter group, whatever its priority and addresses.
class J1939Protocol : public ScriptMessageProtocol {
public:
    static std::unique_ptr<ScriptMessageProtocol> create();

    /// The parameter group number with bit 31; the identifier of a standard frame.
    uint32_t lookup_key(const CanFrame& frame) const override;
    /// Knows "prio" or "priority", "pgn", "sa" or "src", "edp", "dp", "pf" and "ps", and in an identifier with a
    /// destination "da" or "dst".
    bool set_field(CanFrame& frame, std::string_view field, uint32_t value) const override;

protected:
    std::span<const Column> columns() const override;
};

/// ISO 11783 has the identifiers of J1939, and a further column that names its management and application groups.
class Iso11783Protocol final : public J1939Protocol {
public:
    static std::unique_ptr<ScriptMessageProtocol> create();

private:
    std::span<const Column> columns() const override;
};
