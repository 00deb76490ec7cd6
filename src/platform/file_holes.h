#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

/// Where the last stretch that the file system holds data for ends within the bytes from `from` to `to` of the file at
/// `path`: `from` where all of them lie in holes, never written or taken beforehand and not yet written, which read as
/// zeros. `to` where the file system does not tell holes from data, and nothing where the file cannot be opened or
/// asked; both ways all of it has to be read.
std::optional<int64_t> data_end_before_holes(const QString& path, int64_t from, int64_t to);

/// Where the first stretch that the file system holds data for begins within the bytes from `from` to `to` of the open
/// file `descriptor`: `to` where all of them lie in holes, `from` where the file system does not tell.
int64_t data_start_after_holes(int descriptor, int64_t from, int64_t to);

} // namespace platform
