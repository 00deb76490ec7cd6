#include "editor/commands/tool_arguments.h"

#include "base/paths.h"

#include <QDir>

QString relative_to_current_directory(const QString& path)
{
    QFileInfo file(path);
    make_relative_path(QDir::currentPath(), file);
    return file.filePath();
}

QString literal_git_path(const QString& path)
{
    const bool plain = std::ranges::none_of(path, [](QChar c) { return QStringView(u":*?[\\").contains(c); });
    return plain ? path : ":(literal)" + path;
}

QString literal_hg_path(const QString& path)
{
    return path.contains(':') ? "relpath:" + path : path;
}
