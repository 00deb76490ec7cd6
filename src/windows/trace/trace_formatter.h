#pragma once

#include "windows/trace/trace_line.h"

#include <QStringList>

class CANdbClusterList;
class CANdbMessage;
class CANdbSignal;
class ScriptMessageProtocol;

/// The header sections of a trace. Those of the interface's message type follow from `first_extra` on.
namespace trace_column {
enum : int { channel, identifier, time, data_length, data, ascii, counter, rate, signal_values, first_extra };
}

/// The numbers are stored in configuration files.
enum class TraceTimeFormat { milliseconds = 0, microseconds = 1, clock = 2 };

struct TraceFormat {
    bool id_hex = false;
    bool data_hex = true;
    bool delta_time = false;
    bool candb_mode = false; ///< message names in place of identifiers
    TraceTimeFormat time_format = TraceTimeFormat::milliseconds;

    bool operator==(const TraceFormat&) const = default;
};

/// Turns rows into texts for painting, searching and the clipboard. It points into its interface's databases, so it is
/// made for one such job and not kept.
struct TraceFormatter {
    /// No cell is longer, however wide its column.
    static constexpr int max_width = 500;

    TraceFormat format{};
    const CANdbClusterList* databases = nullptr;
    const ScriptMessageProtocol* protocol = nullptr;
    QStringList channel_names{}; ///< by `CanFrame::channel`

    /// Replaces `text`, whose memory is used again, by the cell of a column that is `width` characters wide.
    void format_cell(QString& text, const TraceRow& row, int column, int width) const;
    /// True when the row's data, its ASCII form or its identifier holds the text, in any letter case.
    bool matches(const TraceRow& row, const QString& wanted, QString& scratch) const;

    /// Null when no database knows the frame.
    const CANdbMessage* find_message(const CanFrame& frame) const;
    /// Exactly `width` characters: the name, cut at its end, or the number, cut at its start.
    void append_identifier(QString& text, const CanFrame& frame, int width) const;
};

/// Which flag letters to write: the clipboard has no places for those of CAN FD.
enum class TraceFlagLetters { all, classic };

/// One letter or blank for each place.
void append_flag_letters(QString& text, const CanFrame& frame, TraceFlagLetters letters);
/// As many whole bytes as fit into `width` characters, with a blank between them.
void append_data_bytes(QString& text, const CanFrame& frame, bool hexadecimal, int width);

/// "Speed[km/h]".
QString signal_label(const CANdbSignal& signal);
/// The physical value, or "---" when the frame does not carry the signal.
QString signal_value_text(const CANdbSignal& signal, const CanFrame& frame);
