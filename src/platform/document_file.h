#pragma once

#include <QString>

#include <string_view>

namespace platform {

/// Access is granted and some write bit is set, so that a write-protected file is that for the superuser too.
bool is_writable(const QString& path);

/// From now on, writing beyond the process's file-size limit fails like a full disk and does not end the program.
void survive_file_size_limit();

/// Gives the file new content and keeps all else: mode, owner, symbolic and hard links. After a failure it holds what
/// it held before.
bool save_document(const QString& path, std::string_view content);

} // namespace platform
