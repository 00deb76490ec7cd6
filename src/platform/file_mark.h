#pragma once

#include <QString>

#include <cstdint>
#include <utility>

namespace platform {

/// The size of the file and when it was last written to, in nanoseconds since the epoch; {-1, -1} where it cannot be
/// read. A writer filling in space that it had taken beforehand leaves the size and changes the time. Read without a
/// time zone, so that threads may ask at once.
std::pair<int64_t, int64_t> file_mark(const QString& path);

} // namespace platform
