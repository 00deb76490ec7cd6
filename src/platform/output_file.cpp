#include "platform/output_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::size_t buffer_capacity = 64 * 1024;

int open_flags(OutputFile::Mode mode)
{
    constexpr int common = O_WRONLY | O_CREAT | O_CLOEXEC;
    switch (mode) {
    case OutputFile::Mode::truncate: return common | O_TRUNC;
    case OutputFile::Mode::create_new: return common | O_EXCL;
    case OutputFile::Mode::append: break;
    }
    return common | O_APPEND;
}

/// While `O_APPEND` is set, even `pwrite` writes at the end.
bool stop_appending(int handle)
{
    const int flags = fcntl(handle, F_GETFL);
    return flags >= 0 && fcntl(handle, F_SETFL, flags & ~O_APPEND) == 0;
}

/// Repeats `write_some(rest, bytes done)` until all bytes are taken.
template <class WriteSome>
bool write_all(std::string_view bytes, WriteSome write_some)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const auto written = write_some(bytes.substr(done), done);
        if (written > 0)
            done += std::size_t(written);
        else if (written == 0 || errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

bool OutputFile::open(const QString& path, Mode mode)
{
    close();
    error_ = 0;
    flushed_size_ = 0;
    file_ = Descriptor(::open(QFile::encodeName(path).constData(), open_flags(mode), 0666));
    if (!check(is_open()))
        return false;
    if (mode == Mode::append)
        flushed_size_ = std::max<int64_t>(0, lseek(file_.handle(), 0, SEEK_END));
    buffer_.reserve(buffer_capacity);
    return true;
}

bool OutputFile::write(std::string_view bytes)
{
    if (failed() || !is_open())
        return false;
    if (buffer_.size() + bytes.size() > buffer_capacity && !flush())
        return false;
    if (bytes.size() > buffer_capacity)
        return write_through(bytes);
    buffer_.append(bytes);
    return true;
}

bool OutputFile::write_at(int64_t offset, std::string_view bytes)
{
    if (!flush() || !check(stop_appending(file_.handle())))
        return false;
    return check(write_all(bytes, [&](std::string_view rest, std::size_t done) {
        return pwrite(file_.handle(), rest.data(), rest.size(), offset + int64_t(done));
    }));
}

bool OutputFile::truncate(int64_t size)
{
    if (!flush() || !check(ftruncate(file_.handle(), size) == 0 && lseek(file_.handle(), size, SEEK_SET) == size))
        return false;
    flushed_size_ = size;
    return true;
}

bool OutputFile::flush()
{
    const bool written = !failed() && is_open() && write_through(buffer_);
    buffer_.clear();
    return written;
}

bool OutputFile::close()
{
    flush();
    return check(file_.close());
}

QString OutputFile::error_text() const
{
    return failed() ? QString::fromStdString(std::generic_category().message(error_)) : QString();
}

bool OutputFile::write_through(std::string_view bytes)
{
    flushed_size_ += int64_t(bytes.size());
    return check(write_all(
        bytes, [&](std::string_view rest, std::size_t) { return ::write(file_.handle(), rest.data(), rest.size()); }));
}

bool OutputFile::check(bool succeeded)
{
    if (!succeeded && !failed())
        error_ = errno != 0 ? errno : EIO;
    return !failed();
}

bool write_file_atomically(const QString& path, std::string_view content, QString* error)
{
    // Renaming would put a plain file in the place of a device or a pipe.
    if (const QFileInfo target(path); target.exists() && !target.isFile()) {
        if (error)
            *error = QCoreApplication::translate("platform", "Not a regular file");
        return false;
    }

    // Unbuffered, because QSaveFile::commit overlooks a failure of its final flush.
    QSaveFile file(path);
    const auto size = qint64(content.size());
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(content.data(), size) == size &&
        file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace platform
