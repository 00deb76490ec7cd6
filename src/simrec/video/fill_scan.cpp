#include "simrec/video/fill_scan.h"

#include "platform/file_holes.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace av {

namespace {

constexpr int64_t block = 1024 * 1024;

} // namespace

std::shared_ptr<FillScan> FillScan::shared(const QString& path, int64_t from, int64_t size, char fill)
{
    using Key = std::tuple<QString, int64_t, int64_t, char>;
    static std::mutex mutex;
    static std::map<Key, std::weak_ptr<FillScan>> scans;
    const std::scoped_lock lock(mutex);
    std::erase_if(scans, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<FillScan>& known = scans[Key(path, from, size, fill)];
    std::shared_ptr<FillScan> scan = known.lock();
    if (!scan) {
        scan = std::make_shared<FillScan>(path, from, size, fill);
        known = scan;
    }
    return scan;
}

FillScan::FillScan(const QString& path, int64_t from, int64_t size, char fill)
    : from_(from), size_(size), fill_(fill), thread_([this, path](const std::stop_token& stop) { read(stop, path); })
{
}

FillScan::~FillScan()
{
    thread_.request_stop();
}

std::optional<int64_t> FillScan::data_end() const
{
    const std::scoped_lock lock(mutex_);
    return data_end_;
}

std::optional<int64_t> FillScan::await_data_end(std::chrono::steady_clock::duration longest) const
{
    std::unique_lock lock(mutex_);
    done_.wait_for(lock, longest, [this] { return data_end_.has_value(); });
    return data_end_;
}

void FillScan::read(const std::stop_token& stop, const QString& path)
{
    int64_t end = from_;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        const std::vector<char> filled(static_cast<std::size_t>(block), fill_);
        std::vector<char> bytes(static_cast<std::size_t>(block));
        // Holes read as zeros: a tail of them, as one taken beforehand or made by growing the file's size, needs no
        // read, however large it is. Where the file system does not tell, it is read through all the same.
        int64_t to = size_;
        if (fill_ == 0)
            to = platform::data_end_before_holes(path, from_, size_).value_or(size_);
        while (to > from_ && !stop.stop_requested()) {
            const int64_t at = std::max(from_, to - block);
            const int64_t length = to - at;
            if (!file.seek(at) || file.read(bytes.data(), length) != length)
                break;
            if (std::memcmp(bytes.data(), filled.data(), std::size_t(length)) != 0) {
                const auto last = std::find_if(bytes.rbegin() + (block - length), bytes.rend(),
                                               [this](char byte) { return byte != fill_; });
                end = at + int64_t(bytes.rend() - last);
                break;
            }
            to = at;
        }
    }
    {
        const std::scoped_lock lock(mutex_);
        data_end_ = end;
    }
    done_.notify_all();
}

} // namespace av
