#pragma once

#include "can/can_frame.h"

#include <QStringList>

#include <memory>

/// A message type: a standard that divides the identifier of a frame into fields. It finds database messages by a part
/// of the identifier and adds columns to the trace and to text logs. An object has no state, so any thread may use it.
class ScriptMessageProtocol {
public:
    using Factory = std::unique_ptr<ScriptMessageProtocol> (*)();

    virtual ~ScriptMessageProtocol() = default;

    /// The name under which it was created.
    const QString& name() const { return name_; }

    /// What tells one message from another, in a trace and for `CANdbClusterList::find_message_by_pgn`.
    virtual uint32_t lookup_key(const CanFrame& frame) const { return frame.id; }

    /// Sets a field of the identifier, which becomes an extended one. Letter case and leading blanks of the name do not
    /// count. False, and the frame stays as it is, when the identifier has no such field.
    virtual bool set_field(CanFrame& /*frame*/, std::string_view /*field*/, uint32_t /*value*/) const { return false; }

    int column_count() const { return int(columns().size()); }
    std::string_view column_name(int index) const { return column(index).name; }
    /// In characters, with room for a separating blank.
    int column_width(int index) const { return column(index).width; }
    /// True for a column at the end of a line, behind the counter and the channel; the others precede the data length.
    bool column_after_channel(int index) const { return column(index).after_channel; }
    /// Empty when the column does not apply to the frame. The texts are short enough not to allocate.
    std::string format_column(const CanFrame& frame, int index) const;

    /// Appends a message type, unless there is one of that name.
    static void register_protocol(const QString& name, Factory factory);
    /// Null when no message type has exactly that name.
    static std::unique_ptr<ScriptMessageProtocol> create(const QString& name);
    /// In the order of registration.
    static QStringList names();

protected:
    struct Column {
        std::string_view name{};
        int width = 0;
        std::string (*format)(uint32_t id) = nullptr; ///< of a 29-bit identifier
        bool after_channel = false;
    };

    virtual std::span<const Column> columns() const { return {}; }

private:
    Column column(int index) const;

    QString name_;
};

/// Registers "J1939", "ISO11783" and "ARINC825".
void register_message_protocols();
