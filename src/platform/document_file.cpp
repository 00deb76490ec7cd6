#include "platform/document_file.h"

#include "platform/output_file.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

/// Whether a new file could take this one's place without anybody noticing.
bool is_replaceable(const QString& path, const struct stat& status)
{
    const QString directory = QFileInfo(QFileInfo(path).canonicalFilePath()).path();
    return status.st_nlink == 1 && status.st_uid == geteuid() && status.st_gid == getegid() && is_writable(directory);
}

/// Writes over the old bytes before cutting the rest, so that they can be put back without needing new space.
bool overwrite(const QString& path, std::string_view content)
{
    OutputFile file;
    if (!file.open(path, OutputFile::Mode::append))
        return false;
    return file.write_at(0, content) && file.truncate(int64_t(content.size())) && file.close();
}

bool save_in_place(const QString& path, std::string_view content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray old_content = file.readAll();
    if (file.error() != QFile::NoError)
        return false;
    if (overwrite(path, content))
        return true;
    overwrite(path, {old_content.constData(), std::size_t(old_content.size())});
    return false;
}

} // namespace

bool is_writable(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    return stat(name.constData(), &status) == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           access(name.constData(), W_OK) == 0;
}

void survive_file_size_limit()
{
    // A handler, since child processes would inherit an ignored signal.
    std::signal(SIGXFSZ, [](int) {});
}

bool save_document(const QString& path, std::string_view content)
{
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return write_file_atomically(path, content);
    if (!S_ISREG(status.st_mode))
        return false;
    return is_replaceable(path, status) ? write_file_atomically(path, content) : save_in_place(path, content);
}

} // namespace platform
