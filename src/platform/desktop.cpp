/*
 * Registers a file type with a freedesktop.org desktop by writing files below the user's data and
 * configuration folders. One name taken from the extension links the MIME package, the desktop
 * entry, the icon and the default in mimeapps.list. The steps run in the order in which they are
 * listed, so that the MIME database is updated after its package was written.
 */
#include "platform/desktop.h"

#include "platform/commands.h"
#include "platform/output_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace platform {
namespace {

constexpr auto mime_package = R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="%1">
    <comment>%2</comment>
    <sub-class-of type="text/plain"/>
    <icon name="%3"/>
    <glob pattern="*.%3"/>
  </mime-type>
</mime-info>
)";

// The numbered places are filled in at registration; `%f` stays in the file, where the desktop
// puts the path of the file to open.
constexpr auto desktop_entry = R"([Desktop Entry]
Type=Application
Name=%1
Exec=%2 %f
Icon=%3
MimeType=%4;
Categories=Development;
)";

/// An argument of an Exec line, which is unescaped twice: as a value of the file and as a command line.
QString exec_argument(QString argument)
{
    // First the escapes of the command line, then in the next statement those of the file: `a$b`
    // becomes `a\$b` and then `"a\\$b"`, and a single backslash ends up as four. The other order
    // would leave the backslashes added here without their second escape.
    argument.replace(QRegularExpression(R"((["`$\\]))"), R"(\\1)");
    return '"' + argument.replace('\\', R"(\\)").replace('\n', R"(\n)").replace('%', "%%") + '"';
}

/// The text of a mimeapps.list with this default; all other lines stay.
QByteArray with_default(const QByteArray& list, const QByteArray& mime_type, const QByteArray& entry)
{
    const QByteArray section = "[Default Applications]";
    QByteArrayList lines = list.split('\n');
    // A final line break leaves an empty last piece, which would grow into a blank line on each
    // rewrite. An empty list is one such piece, so nothing remains and the section is added below.
    if (lines.last().isEmpty())
        lines.removeLast();
    if (std::ranges::none_of(lines, [&](const QByteArray& line) { return line.trimmed() == section; }))
        lines.append(section);

    QByteArray text;
    bool in_section = false;
    for (const QByteArray& line : lines) {
        if (line.startsWith('['))
            in_section = line.trimmed() == section;
        // A former default for the type is dropped only within the section, since other sections
        // may have lines with the same key. The header itself passes this test and is kept.
        if (!in_section || line.split('=').first().trimmed() != mime_type)
            text += line + '\n';
        // Directly after the header, so that the entry belongs to this section whatever follows
        // it.
        if (line.trimmed() == section)
            text += mime_type + '=' + entry + '\n';
    }
    return text;
}

int install(const QString& path, const QByteArray& content)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return association_no_folder;
    return write_file_atomically(path, content.toStdString()) ? 0 : association_not_written;
}

int make_default(const QString& mime_type, const QString& entry)
{
    QFile list(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/mimeapps.list");
    // A list that exists but cannot be read must not pass for an empty one: the user's other
    // defaults would be lost in the rewrite.
    if (list.exists() && !list.open(QFile::ReadOnly))
        return association_not_written;
    const QByteArray former = list.isOpen() ? list.readAll() : QByteArray();
    return install(list.fileName(), with_default(former, mime_type.toUtf8(), entry.toUtf8()));
}

int update_mime_database(const QString& folder)
{
    const QString updater = QStandardPaths::findExecutable("update-mime-database");
    // A system without the updater counts as success; the package file is in place all the same.
    return updater.isEmpty() || run_command(updater, {folder}) == 0 ? 0 : association_not_written;
}

} // namespace

int register_file_extension(const FileAssociation& association)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The part after the last dot: ".zel" and "zel" both give "zel", and ".tar.gz" gives "gz".
    const QString name = association.extension.section('.', -1);
    const QString mime_type = "application/x-" + name;
    // The desktop may start the program from another folder, so a relative path is resolved
    // against the current one now.
    const QString command = exec_argument(QFileInfo(association.program).absoluteFilePath());

    // A failed step does not keep the later ones from being tried.
    const int results[] = {
        install(data + "/mime/packages/" + name + ".xml",
                QString(mime_package).arg(mime_type, association.type_name.toHtmlEscaped(), name).toUtf8()),
        install(data + "/applications/" + name + ".desktop",
                QString(desktop_entry).arg(association.type_name, command, name, mime_type).toUtf8()),
        install(data + "/icons/hicolor/scalable/apps/" + name + ".svg", association.svg_icon),
        make_default(mime_type, name + ".desktop"),
        update_mime_database(data + "/mime"),
    };
    // The earliest failure is the one reported: results of 0, -2, 0, -3, 0 answer -2.
    const auto failure = std::ranges::find_if(results, [](int result) { return result != 0; });
    return failure == std::end(results) ? 0 : *failure;
}

} // namespace platform
