#include "editor/commands/message_log.h"

namespace {
constexpr int line_capacity = 512;
}

void MessageLog::print(const QString& text)
{
    QByteArrayList lines;
    for (const QByteArray& line : text.toLatin1().replace("\r\n", "\n").split('\n')) {
        for (int start = 0; start == 0 || start < line.size(); start += line_capacity)
            lines.append(line.mid(start, line_capacity));
    }
    emit display_lines(lines);
}
