#include "base/paths.h"

#include "platform/system_info.h"

#include <QDir>
#include <QFileInfo>

namespace {

/// Symbolic links are resolved as far as the directory exists.
QStringList components_of(const QString& directory)
{
    const QFileInfo info(QDir::cleanPath(QDir(directory).absolutePath()));
    if (info.exists() || info.isRoot())
        return info.canonicalFilePath().split('/', Qt::SkipEmptyParts);
    return components_of(info.path()) << info.fileName();
}

} // namespace

int make_relative_path(const QString& base_directory, QFileInfo& file)
{
    if (file.isRelative())
        return 0;
    const QStringList base = components_of(base_directory);
    const QStringList directory = components_of(file.absolutePath());
    const auto shared = int(std::ranges::mismatch(base, directory).in1 - base.begin());
    if (shared == 0)
        return -1;

    const QStringList rest = directory.mid(shared) << file.fileName();
    file.setFile(QString("../").repeated(base.size() - shared) + rest.join('/'));
    return 1;
}

QString replace_extension(const QString& path, const QString& extension)
{
    const int name_start = std::max({path.lastIndexOf('/'), path.lastIndexOf('\\'), path.lastIndexOf(':')}) + 1;
    const int dot = path.lastIndexOf('.');
    return (dot >= name_start ? path.left(dot) : path) + '.' + extension;
}

QString native_stored_path(const QString& stored)
{
    if (!stored.contains('\\') || QFileInfo::exists(stored))
        return stored;
    return QString(stored).replace('\\', '/');
}

QString application_directory()
{
    return QFileInfo(platform::program_path()).path();
}

FilePointer utf8_fopen(const char* name, const char* mode)
{
    return FilePointer(name ? std::fopen(name, mode) : nullptr);
}
