/*
 * Splits the bytes of a file into lines in their stored form and derives a mode from the line ends
 * found. It also covers what surrounds loading and saving: stamping a file so that a change on
 * disk shows, and copying the old file as the settings ask. Nothing here keeps state between
 * calls.
 */
#include "editor/text/text_file.h"

#include "config/config_group.h"
#include "editor/text/tabs.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

struct ModeName {
    FileMode mode;
    QLatin1String name;
};

// The names must be in capitals, since the lookup by name converts only its argument.
const ModeName mode_names[] = {
    {FileMode::unix_lines, QLatin1String("UNIX")},
    {FileMode::dos_lines, QLatin1String("DOS")},
    {FileMode::binary, QLatin1String("BINARY")},
};

} // namespace

QString name_of(FileMode mode)
{
    const auto entry = std::ranges::find(mode_names, mode, &ModeName::mode);
    return entry == std::end(mode_names) ? QString() : entry->name;
}

FileMode file_mode_by_name(const QString& name)
{
    const auto entry = std::ranges::find(mode_names, name.toUpper(), [](const ModeName& m) { return QString(m.name); });
    return entry == std::end(mode_names) ? FileMode::none : entry->mode;
}

// A final line end opens no further line: "a\n" gives one line, "a\nb" gives two, and empty input
// gives none, with the mode `unix_lines`.
FileText FileText::parse(std::string_view bytes, int tab_width)
{
    const bool has_nul = bytes.find('\0') != bytes.npos;
    bool has_unix_end = false;
    bool has_dos_end = false;
    FileText text;
    while (!bytes.empty()) {
        std::string_view line = bytes.substr(0, bytes.find('\n'));
        const bool is_terminated = line.size() < bytes.size();
        bytes.remove_prefix(line.size() + (is_terminated ? 1 : 0));
        // A carriage return at the end of an unterminated last line stays in the text.
        if (is_terminated && line.ends_with('\r')) {
            line.remove_suffix(1);
            has_dos_end = true;
        } else if (is_terminated) {
            has_unix_end = true;
        }
        text.lines.push_back(add_tab_filler(line, tab_width));
        if (has_nul)
            std::ranges::replace(text.lines.back(), '\0', ' ');
    }
    // A single line end can't describe a mixture, so "a\r\nb\n" counts as binary, as does any text
    // with a NUL.
    if (has_nul || (has_dos_end && has_unix_end))
        text.mode = FileMode::binary;
    else
        text.mode = has_dos_end ? FileMode::dos_lines : FileMode::unix_lines;
    return text;
}

// A missing file gives the size -1, so the stamps of two missing files are equal.
FileStamp FileStamp::of(const QString& path)
{
    const QFileInfo file(path);
    return file.exists() ? FileStamp{file.size(), file.lastModified().toMSecsSinceEpoch()} : FileStamp();
}

BackupPolicy BackupPolicy::from_settings(const PnxConfigGroup& global)
{
    const QString mode = global.read_string("backup_file_mode", "off");
    BackupPolicy policy{.extension = global.read_string("backup_file_ext", "bak"),
                        .subdirectory = global.read_string("backup_file_subdir", "backup")};
    // Any value other than "off" and "subdir" selects the extension mode.
    if (mode != "off")
        policy.mode = mode == "subdir" ? Mode::subdirectory : Mode::extension;
    return policy;
}

bool BackupPolicy::back_up(const QString& path) const
{
    const QFileInfo file(path);
    if (mode == Mode::off || !file.exists())
        return true;
    QString copy = path + '.' + extension;
    if (mode == Mode::subdirectory) {
        const QDir directory(file.dir().absoluteFilePath(subdirectory));
        if (!directory.mkpath("."))
            return false;
        copy = directory.filePath(file.fileName());
    }
    // As with an empty name for the sub-directory.
    if (QFileInfo(copy).canonicalFilePath() == file.canonicalFilePath())
        return false;
    // QFile::copy doesn't overwrite, so an older copy has to go first. The comparison above keeps
    // this from removing the original itself.
    QFile::remove(copy);
    return QFile::copy(path, copy) && QFileInfo(copy).size() == file.size();
}
