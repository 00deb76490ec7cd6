#pragma once

// The text of an Identifier cell:
//
//     text       = ( "ERROR FRAME" | number | name | name ":" number ) { "," field "=" value }
//     number     = digits [h] [x] [r] [w] [s] [l] [+]        as CanFrame::parse_id_text reads it
//
// "ERROR FRAME" may be abbreviated, a name is that of a database message, and the fields are those of the channel's
// message type.

#include <QValidator>

#include <cstdint>

class CANdbClusterList;
class CANdbMessage;
class ScriptMessageProtocol;

struct SendIdentifier {
    QString text; ///< as the cell shows it: error frames spelled out, and "0" in place of what means nothing
    uint32_t id = 0;
    uint32_t flags = 0;
    CANdbMessage* message = nullptr; ///< the one that the text names
};

/// The databases and the message type may be null.
SendIdentifier read_identifier(const QString& text, const CANdbClusterList* databases,
                               const ScriptMessageProtocol* protocol);

/// Every keystroke must leave a text that means something, so names are picked from the list.
class IdentifierValidator final : public QValidator {
public:
    explicit IdentifierValidator(const CANdbClusterList* databases) : databases_(databases) {}

    State validate(QString& text, int& position) const override;

private:
    const CANdbClusterList* databases_;
};
