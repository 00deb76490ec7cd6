#include "editor/commands/file_reference.h"

#include "editor/view/editor_settings.h"

#include <QDir>
#include <QRegularExpression>

namespace {

/// Bounds the matching time on a huge line; no path is longer.
constexpr int searched_length = 4096;

// A pattern captures the file name and then, if its form has one, the line number.
using Patterns = std::vector<QRegularExpression>;

const Patterns& message_patterns()
{
    static const Patterns patterns{
        QRegularExpression(R"(([\w./\\-]+):(\d+))"),
        QRegularExpression(R"(([\w./\\:-]+)\((\d+)\))"),
        QRegularExpression(R"re("([\w./\\:-]+)", line (\d+):)re"),
        QRegularExpression(R"(# *include *< *([\w./\\-]+) *>)"),
        QRegularExpression(R"(# *include *" *([\w./\\-]+) *")"),
    };
    return patterns;
}

/// A directory listing with date, time and size, and a bare name.
const Patterns& listing_patterns()
{
    static const Patterns patterns{
        QRegularExpression(R"(^[\d.]+ +[\d:]+ +[\d.]+ +(.+))"),
        QRegularExpression(R"(^([\w./\\-]+))"),
    };
    return patterns;
}

QString find_on_search_path(const QString& name)
{
    const QString search_path =
        settings_group("global").read_string("include_search_path", default_include_search_path);
    QStringList directories = search_path.split(';', Qt::SkipEmptyParts);
    if (directories.isEmpty())
        directories.append(".");
    for (const QString& directory : directories) {
        const QFileInfo file(QDir(directory), name);
        if (file.isFile() && file.isReadable())
            return file.absoluteFilePath();
    }
    return {};
}

/// Only the first pattern that matches counts.
std::optional<FileReference> resolve_first_match(const QString& line, const Patterns& patterns)
{
    for (const QRegularExpression& pattern : patterns) {
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch())
            continue;
        const QString path = find_on_search_path(match.captured(1));
        if (path.isEmpty())
            break;
        const QString number = match.captured(2);
        return FileReference{path, number.isEmpty() ? FileReference::no_line : number.toInt()};
    }
    return std::nullopt;
}

} // namespace

std::optional<FileReference> extract_filename_and_linenumber(const QByteArray& line)
{
    const QString text = QFile::decodeName(line.left(searched_length));
    const auto reference = resolve_first_match(text, message_patterns());
    return reference ? reference : resolve_first_match(text, listing_patterns());
}
