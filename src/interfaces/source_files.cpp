#include "interfaces/source_files.h"

#include "base/paths.h"

#include <QDir>
#include <QFileInfo>

QDateTime modification_time(const QString& stored_path)
{
    return QFileInfo(native_stored_path(stored_path)).lastModified();
}

QString rebase_path(const QString& stored_path, const QString& old_directory, const QString& new_directory)
{
    const QString path = native_stored_path(stored_path);
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return stored_path;

    QFileInfo file(QDir::cleanPath(QDir(old_directory).absolutePath() + '/' + path));
    make_relative_path(new_directory, file);
    return file.filePath();
}
