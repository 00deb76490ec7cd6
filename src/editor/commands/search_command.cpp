/*
 * Recognises a search by its first characters, then reads the pattern, an optional replacement
 * field and the flags from left to right. Both fields are consumed by take_field, which advances
 * the shared view so that the flags are simply what remains.
 */
#include "editor/commands/search_command.h"

namespace {

/// Takes the text up to the delimiter, and that too. A backslash escapes the delimiter and itself.
QString take_field(QStringView& rest, QChar delimiter)
{
    QString field;
    while (!rest.isEmpty()) {
        // With / as delimiter, a\/b yields a/b, while \d keeps its backslash for a regular
        // expression. Without a closing delimiter the field takes the whole rest and no flags
        // remain.
        const bool escaped = rest.size() > 1 && rest[0] == '\\' && (rest[1] == delimiter || rest[1] == '\\');
        const QChar character = rest[escaped ? 1 : 0];
        rest = rest.mid(escaped ? 2 : 1);
        if (character == delimiter && !escaped)
            break;
        field += character;
    }
    return field;
}

} // namespace

std::optional<SearchCommand> SearchCommand::parse(const QString& line)
{
    const QString letter = line.left(1).toLower();
    // The second character is checked so that other commands starting with these letters, such as
    // cvs, are not taken for searches.
    const bool has_letter = (letter == "s" || letter == "c") && line.size() > 1 && QString(" /|").contains(line[1]);
    if (!has_letter && letter != "/")
        return std::nullopt;

    QStringView rest = QStringView(line).mid(has_letter ? 1 : 0).trimmed();
    if (rest.isEmpty())
        return SearchCommand{};
    const QChar delimiter = QString("|/\\$").contains(rest.front()) ? rest.front() : '/';
    rest = rest.mid(1);
    const QString pattern = take_field(rest, delimiter);
    // The replacement text is read only to get past it: c/old/new/w searches for old as a whole
    // word.
    if (letter == "c")
        take_field(rest, delimiter);

    // Flags may come in any order and case. For /foo/c- the search goes up and ignores case.
    const auto has_flag = [rest](char flag) { return rest.contains(QChar(flag), Qt::CaseInsensitive); };
    return SearchCommand{.pattern = pattern,
                         .up = has_flag('-') || has_flag('r'),
                         .match_case = !has_flag('c'),
                         .whole_words = has_flag('w'),
                         .in_selection = has_flag('m'),
                         .regexp = has_flag('e')};
}
