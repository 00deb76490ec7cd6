/*
 * Turns text and program output into Latin-1 lines where it can and emits them through
 * display_lines.
 */
#include "editor/commands/message_log.h"

namespace {

constexpr int line_capacity = 512;

QByteArray readable(const QByteArray& line)
{
    QString text = QString::fromUtf8(line);
    // Bytes that are not valid UTF-8 do not survive the round trip, and such a line is shown
    // unchanged.
    if (text.toUtf8() != line)
        return line;
    // Compilers quote with these.
    text.replace(u'‘', '\'').replace(u'’', '\'').replace(u'“', '"').replace(u'”', '"');
    const QByteArray latin1 = text.toLatin1();
    // A character outside Latin-1 is lost in the conversion, so the comparison fails and the line
    // keeps its original bytes.
    return QString::fromLatin1(latin1) == text ? latin1 : line;
}

} // namespace

void MessageLog::print_output(QByteArrayList lines)
{
    std::ranges::transform(lines, lines.begin(), readable);
    emit display_lines(lines);
}

void MessageLog::print(const QString& text)
{
    QByteArrayList lines;
    for (const QByteArray& line : text.toLatin1().replace("\r\n", "\n").split('\n')) {
        // The test for zero keeps empty lines. A line of 1000 characters becomes pieces of 512 and
        // 488.
        for (int start = 0; start == 0 || start < line.size(); start += line_capacity)
            lines.append(line.mid(start, line_capacity));
    }
    emit display_lines(lines);
}
