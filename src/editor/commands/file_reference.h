#pragma once

#include <QString>

#include <optional>

/// Directories with ';' between them.
constexpr const char* default_include_search_path = ".;$include;$qtdir/include";

/// A place that a line of text points to, such as a compiler message, an #include or a directory listing.
struct FileReference {
    static constexpr int no_line = -1;

    QString path;
    int line = no_line;

    bool operator==(const FileReference&) const = default;
};

/// The absolute path of the readable file that the line names, looked for along the include search path of the
/// settings.
std::optional<FileReference> extract_filename_and_linenumber(const QByteArray& line);
