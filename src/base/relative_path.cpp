#include "base/relative_path.h"

#include "base/paths.h"

#include <QDir>

QString relative_to_current_directory(const QString& path)
{
    QFileInfo file(path);
    return make_relative_path(QDir::currentPath(), file) == 1 ? file.filePath() : path;
}
