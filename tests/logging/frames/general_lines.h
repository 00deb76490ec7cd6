#pragma once

// A text log that the readers take the general way only. A frame line whose fields stand in the writer's columns is
// read straight from its columns; a tab in place of the blank behind the time means the same to every reading, but
// takes the line out of those columns. Reading a file and this copy of it must give the same frames and errors.

#include <QByteArray>

namespace log_test {

inline QByteArray out_of_columns(QByteArray file)
{
    const auto is_digit = [&](int at) { return file[at] >= '0' && file[at] <= '9'; };
    for (int start = 0; start < file.size();) {
        int end = file.indexOf('\n', start);
        if (end < 0)
            end = file.size();
        // Behind the blanks in front, the time as the general reading takes it: digits, and behind a point or a
        // comma more of them.
        int at = start;
        while (at < end && (file[at] == ' ' || file[at] == '\t'))
            ++at;
        if (at < end && is_digit(at)) {
            while (at < end && is_digit(at))
                ++at;
            if (at < end && (file[at] == '.' || file[at] == ',')) {
                ++at;
                while (at < end && is_digit(at))
                    ++at;
            }
            if (at < end && file[at] == ' ')
                file[at] = '\t';
        }
        start = end + 1;
    }
    return file;
}

} // namespace log_test
