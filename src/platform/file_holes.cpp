/*
 * Asks the file system with SEEK_DATA and SEEK_HOLE which parts of a file hold data, so that holes
 * need not be read. When the answer is in doubt, both functions report a range that leads to more
 * reading, not less.
 */
#include "platform/file_holes.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

std::optional<int64_t> data_end_before_holes(const QString& path, int64_t from, int64_t to)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    std::optional<int64_t> end = from;
    // Each round passes one stretch of data. With data at 0-40K and 60K-80K in a range of 0-100K,
    // `end` becomes 40K, then 80K, and the hole after it ends the search.
    for (off_t at = from; at < to;) {
        const off_t data = ::lseek(descriptor, at, SEEK_DATA);
        if (data < 0) {
            // Past the last data, the rest of the file is one hole.
            if (errno != ENXIO)
                end.reset();
            break;
        }
        if (data >= to)
            break;
        // The end of the file counts as a hole, so data that reaches it gives the file's size.
        const off_t hole = ::lseek(descriptor, data, SEEK_HOLE);
        if (hole < 0) {
            end.reset();
            break;
        }
        end = std::min<int64_t>(hole, to);
        at = hole;
    }
    ::close(descriptor);
    return end;
}

int64_t data_start_after_holes(int descriptor, int64_t from, int64_t to)
{
    if (from >= to)
        return to;
    // This moves the descriptor's file offset, which a caller that goes on with plain reads has to
    // set again.
    const off_t data = ::lseek(descriptor, from, SEEK_DATA);
    if (data < 0)
        return errno == ENXIO ? to : from;
    return std::clamp<int64_t>(data, from, to);
}

} // namespace platform
