/*
 * Takes size and time from a single stat call, which follows symbolic links.
 */
#include "platform/file_mark.h"

#include <QFile>

#include <sys/stat.h>

namespace platform {

std::pair<int64_t, int64_t> file_mark(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {-1, -1};
    // Seconds and their fraction become one number: 2 s and 5 ns give 2000000005.
    return {int64_t(status.st_size), int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

} // namespace platform
