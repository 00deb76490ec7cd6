/*
 * Prefixes a path only when it holds characters with a special meaning to Git or Mercurial, so
 * a[1].c becomes :(literal)a[1].c for Git.
 */
#include "editor/commands/tool_arguments.h"

#include <algorithm>

QString literal_git_path(const QString& path)
{
    const bool plain = std::ranges::none_of(path, [](QChar c) { return QStringView(u":*?[\\").contains(c); });
    return plain ? path : ":(literal)" + path;
}

QString literal_hg_path(const QString& path)
{
    // A colon could make the start of the name look like a pattern kind, as in re:x.
    return path.contains(':') ? "relpath:" + path : path;
}
