// The lines that define a symbol:
//
//   linker map      0x20000010   engine_speed
//                   0x20008000   _estack = ORIGIN (RAM) + LENGTH (RAM)
//                   0x20000400   PROVIDE (end = .)
//   nm              20000010 B engine_speed
//   nm -S           20000010 00000004 B engine_speed

#include "netdb/map_file_reader.h"

#include <QFile>
#include <QRegularExpression>

// Clears the symbols of an earlier call first, so a failed open leaves none, while a read error
// halfway keeps those found before it.
int MapFileReader::read()
{
    // The branch reset group `(?|` restarts the capture numbers in each alternative, so group 1 is
    // the address and group 2 the name in all three forms.
    static const QRegularExpression symbol_line(R"(^(?|
          \s+ 0x ([[:xdigit:]]+) \s+ ([A-Za-z_$][\w$.:]*) \s* (?: $ | = )
        | \s+ 0x ([[:xdigit:]]+) \s+ PROVIDE(?:_HIDDEN)? \s* \( ([A-Za-z_$][\w$.]*) \s* [=,]
        | ([[:xdigit:]]{4,}) \s (?: [[:xdigit:]]{4,} \s )? [A-Za-z] \s ([A-Za-z_$.][\w$.:@]*) (?: \t | \s*$ )
        ))",
                                                QRegularExpression::ExtendedPatternSyntaxOption);

    symbols_.clear();
    if (file_name_.empty())
        return no_file_name;
    QFile file(QString::fromStdString(file_name_));
    if (!file.open(QIODevice::ReadOnly))
        return file_error;

    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        const QRegularExpressionMatch match = symbol_line.match(QString::fromUtf8(line));
        bool is_address = false;
        // Without a match the captured text is empty and its conversion fails, as does that of an
        // address beyond 64 bits; either line is passed over.
        const uint64_t address = match.captured(1).toULongLong(&is_address, 16);
        if (is_address)
            symbols_.push_back({match.captured(2).toStdString(), address});
    }
    return file.error() == QFileDevice::NoError ? 0 : file_error;
}
