#include "windows/send/identifier_text.h"

#include "can/protocols/message_protocol.h"
#include "netdb/cluster_list.h"

#include <QRegularExpression>

namespace {

constexpr QLatin1String error_frame_text("ERROR FRAME");

/// A text taken apart. Without a colon the head is both the name and the number.
struct Parts {
    Parts(const QString& text, const CANdbClusterList* databases)
        : head(text.section(',', 0, 0)), assignments(text.section(',', 1)), has_colon(head.contains(':')),
          number(has_colon ? head.section(':', 1) : head),
          message(databases ? databases->find_message_by_name(head.section(':', 0, 0).toStdString()) : nullptr)
    {
    }

    bool is_error_frame() const { return !head.isEmpty() && error_frame_text.startsWith(head, Qt::CaseInsensitive); }

    bool is_numeric() const
    {
        static const QRegularExpression pattern(R"(\A[0-9a-f]*h?x?r?w?s?l?\+?\z)",
                                                QRegularExpression::CaseInsensitiveOption);
        return pattern.match(number).hasMatch();
    }

    QString head;
    QString assignments;
    bool has_colon;
    QString number;
    CANdbMessage* message;
};

void assign_fields(const QString& assignments, const ScriptMessageProtocol& protocol, CanFrame& frame)
{
    for (const QString& assignment : assignments.split(',')) {
        const QString field = assignment.section('=', 0, 0).trimmed();
        const QString digits = assignment.section('=', 1).trimmed();
        bool is_number = false;
        const uint value = digits.endsWith('h', Qt::CaseInsensitive) ? digits.chopped(1).toUInt(&is_number, 16)
                                                                     : digits.toUInt(&is_number);
        if (is_number)
            protocol.set_field(frame, field.toStdString(), value);
    }
}

} // namespace

SendIdentifier read_identifier(const QString& text, const CANdbClusterList* databases,
                               const ScriptMessageProtocol* protocol)
{
    const Parts parts(text, databases);
    if (parts.is_error_frame())
        return {.text = error_frame_text, .flags = CANMSG_FLAG_ERROR};
    if (parts.head.isEmpty() || (!parts.message && !parts.is_numeric()))
        return {.text = "0"};

    CanFrame frame;
    const bool is_number = frame.parse_id_text(parts.number.toStdString()) == 0;
    if (parts.message && !(parts.has_colon && is_number)) {
        frame = {}; // a name like "ABS" also reads as a number with flag letters
        frame.set_key(parts.message->key());
    }
    if (protocol)
        assign_fields(parts.assignments, *protocol, frame);
    return {.text = text, .id = frame.id, .flags = frame.flags, .message = parts.message};
}

QValidator::State IdentifierValidator::validate(QString& text, int&) const
{
    const Parts parts(text, databases_);
    const bool is_known = parts.message != nullptr;
    const bool is_identifier = parts.has_colon ? is_known && parts.is_numeric() : is_known || parts.is_numeric();
    return is_identifier || parts.is_error_frame() ? Acceptable : Invalid;
}
