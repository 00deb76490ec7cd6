#include "windows/trace/trace_clipboard_text.h"

#include "base/number_text.h"
#include "can/protocols/message_protocol.h"
#include "netdb/message.h"
#include "windows/trace/trace_formatter.h"
#include "windows/trace/trace_rows.h"

#include <QDateTime>

namespace {

constexpr int time_width = 12;
constexpr int identifier_width = 20;
constexpr int data_width = 26;
constexpr int counter_width = 7;
constexpr int rule_width = 82;
constexpr int title_indent = 33;
constexpr int error_indent = 36;
constexpr int error_width = 26;
constexpr int signal_indent = 50;
constexpr int signal_label_end = 65;

QString blanks(int count)
{
    return QString(count, ' ');
}

QString title_lines(const QString& title, int indent)
{
    return blanks(indent) + title + '\n' + blanks(indent) + QString(title.size(), '=') +
           "\n\nCreated: " + QDateTime::currentDateTime().toString(Qt::TextDate) + "\n\n";
}

QString rule_line(int extra_width)
{
    return ' ' + QString(rule_width + extra_width, '=') + '\n';
}

/// The columns of a message type that stand on one side of the counter. Those that a text log places after the
/// channel follow the counter here, since the clipboard has no channel column.
class ExtraColumns {
public:
    ExtraColumns(const ScriptMessageProtocol* protocol, bool after_counter) : protocol_(protocol)
    {
        for (int index = 0; protocol && index < protocol->column_count(); ++index) {
            if (protocol->column_after_channel(index) == after_counter)
                indices_.push_back(index);
        }
    }

    QString titles() const
    {
        return join([&](int index) {
            const std::string_view name = protocol_->column_name(index);
            return std::string(name.substr(name.starts_with(' ') ? 1 : 0));
        });
    }

    QString cells(const CanFrame& frame) const
    {
        return join([&](int index) { return protocol_->format_column(frame, index); });
    }

private:
    template <class TextOf>
    QString join(TextOf text_of) const
    {
        QString text;
        for (const int index : indices_)
            text += QString::fromStdString(text_of(index)).leftJustified(protocol_->column_width(index));
        return text;
    }

    const ScriptMessageProtocol* protocol_;
    std::vector<int> indices_;
};

/// From the time to the data; `before_length` stands between the flags and the data length.
void append_frame(QString& text, const CanFrame& frame, const TraceFormatter& formatter, const QString& before_length)
{
    const QLatin1String gap("  ");
    text += QString::fromStdString(fixed_text(frame.timestamp / 1000.0, 3)).rightJustified(time_width) + gap;
    if (frame.has_flag(CANMSG_FLAG_ERROR)) {
        text += blanks(error_indent) + QStringLiteral("ERROR FRAME").leftJustified(error_width);
        return;
    }
    formatter.append_identifier(text, frame, identifier_width);
    text += gap;
    append_flag_letters(text, frame, TraceFlagLetters::classic);
    text += before_length + QString::number(frame.dlc) + gap;

    const int data_start = text.size();
    append_data_bytes(text, frame, true, TraceFormatter::max_width);
    text.resize(std::max(text.size() + 1, data_start + data_width), ' ');
}

void append_signal_lines(QString& text, const CANdbMessage& message, const CanFrame& frame)
{
    for (const auto& signal : message.signal_list()) {
        if (signal->name().empty())
            continue;
        text += (blanks(signal_indent) + signal_label(*signal)).leftJustified(signal_label_end);
        text += " = " + signal_value_text(*signal, frame) + '\n';
    }
    text += '\n';
}

bool is_chosen(const TraceRow& row, TraceRowChoice choice)
{
    return choice == TraceRowChoice::all || row.selected;
}

} // namespace

QString trace_fixed_position_text(const TraceRows& rows, const TraceFormatter& formatter, TraceRowChoice choice)
{
    QString text = title_lines("Zel CAN-Messages, fixed position mode", 0);
    text += "        Time        CAN Identifier Flags     DLC  Data                      Counter\n" + rule_line(0);
    for (const TraceRow& row : rows.table()) {
        if (!is_chosen(row, choice))
            continue;
        append_frame(text, row.frame, formatter, QStringLiteral("      "));
        text += '\n';
        if (const CANdbMessage* message = formatter.format.candb_mode ? formatter.find_message(row.frame) : nullptr)
            append_signal_lines(text, *message, row.frame);
    }
    return text + rule_line(0);
}

QString trace_scroll_text(const TraceRows& rows, const TraceFormatter& formatter, TraceRowChoice choice)
{
    const ExtraColumns before(formatter.protocol, false);
    const ExtraColumns after(formatter.protocol, true);
    const QString rule = rule_line(before.titles().size() + after.titles().size());

    QString text = title_lines("Zel CAN Log", title_indent);
    text += "        Time        CAN Identifier Flags     " + before.titles() +
            "DLC Data                      Counter " + after.titles() + '\n' + rule;
    for (int64_t number = rows.first_frame(); number <= rows.last_frame(); ++number) {
        const TraceRow row = rows.frame_row(number);
        if (!is_chosen(row, choice))
            continue;
        append_frame(text, row.frame, formatter, "   " + before.cells(row.frame) + "  ");
        text += QString::number(number).rightJustified(counter_width) + ' ' + after.cells(row.frame) + '\n';
    }
    text += rule;
    return text;
}
