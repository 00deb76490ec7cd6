#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

class PnxConfigGroup;

enum class FileMode { none, unix_lines, dos_lines, binary };

/// "UNIX", "DOS" or "BINARY"; empty for `none`.
QString name_of(FileMode mode);
/// The name may be in any case. `none` for an unknown one.
FileMode file_mode_by_name(const QString& name);

/// A file's lines in their stored form.
struct FileText {
    std::vector<std::string> lines;
    FileMode mode = FileMode::none;

    static FileText parse(std::string_view bytes, int tab_width);
};

/// What tells that a file was changed on disk.
struct FileStamp {
    qint64 size = -1;
    qint64 modified_ms = 0;

    static FileStamp of(const QString& path);
    bool exists() const { return size >= 0; }
    bool operator==(const FileStamp&) const = default;
};

/// Whether and where the first save after loading keeps a copy of the old file.
struct BackupPolicy {
    enum class Mode { off, extension, subdirectory };

    Mode mode = Mode::off;
    QString extension;
    QString subdirectory;

    /// From the group "global" of the editor's settings.
    static BackupPolicy from_settings(const PnxConfigGroup& global);

    /// Copies the file. True also when no copy is wanted or there is no file yet.
    bool back_up(const QString& path) const;
};
