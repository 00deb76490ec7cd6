#include "simrec/video/fill_scan.h"

#include "platform/file_holes.h"
#include "platform/file_mark.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace av {

namespace {

constexpr int64_t block = 1024 * 1024;

/// A stretch of a file as it was when its read began: its path, start, the file's size, the fill and the time the file
/// was last written, in nanoseconds.
using Stretch = std::tuple<QString, int64_t, int64_t, char, qint64>;

/// The reads under way, shared by the readers of a file, and what those that ended found, so that a reader that opens
/// the file later, as the count of the frames' stamps does when first asked, need not read the tail again.
struct Scans {
    std::mutex mutex;
    std::map<Stretch, std::weak_ptr<FillScan>> running;
    std::map<Stretch, int64_t> found;
    /// Files replayed in one run are few; past that many the results are forgotten.
    static constexpr std::size_t most_found = 64;
};

Scans& scans()
{
    static Scans scans;
    return scans;
}

} // namespace

std::shared_ptr<FillScan> FillScan::shared(const QString& path, int64_t from, int64_t size, char fill)
{
    const Stretch stretch(path, from, size, fill, platform::file_mark(path).second);
    Scans& all = scans();
    const std::scoped_lock lock(all.mutex);
    if (const auto found = all.found.find(stretch); found != all.found.end())
        return std::make_shared<FillScan>(found->second);
    std::erase_if(all.running, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<FillScan>& known = all.running[stretch];
    std::shared_ptr<FillScan> scan = known.lock();
    if (!scan) {
        scan = std::make_shared<FillScan>(path, from, size, fill);
        known = scan;
    }
    return scan;
}

FillScan::FillScan(const QString& path, int64_t from, int64_t size, char fill)
    : from_(from), size_(size), fill_(fill), modified_(platform::file_mark(path).second),
      thread_([this, path](const std::stop_token& stop) { read(stop, path); })
{
}

FillScan::FillScan(int64_t data_end) : from_(data_end), size_(data_end), fill_(0), data_end_(data_end) {}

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
    // Whether the read came to an end of its own, so that what it found holds for the file as it is.
    bool read_through = false;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        const std::vector<char> filled(static_cast<std::size_t>(block), fill_);
        std::vector<char> bytes(static_cast<std::size_t>(block));
        // Holes read as zeros: a tail of them, as one taken beforehand or made by growing the file's size, needs no
        // read, however large it is. Where the file system does not tell, it is read through all the same.
        int64_t to = size_;
        if (fill_ == 0)
            to = platform::data_end_before_holes(path, from_, size_).value_or(size_);
        for (;;) {
            if (to <= from_) {
                read_through = true;
                break;
            }
            const int64_t at = std::max(from_, to - block);
            const int64_t length = to - at;
            if (stop.stop_requested() || !file.seek(at) || file.read(bytes.data(), length) != length)
                break;
            if (std::memcmp(bytes.data(), filled.data(), std::size_t(length)) != 0) {
                const auto last = std::find_if(bytes.rbegin() + (block - length), bytes.rend(),
                                               [this](char byte) { return byte != fill_; });
                end = at + int64_t(bytes.rend() - last);
                read_through = true;
                break;
            }
            to = at;
        }
    }
    if (read_through) {
        Scans& all = scans();
        const std::scoped_lock lock(all.mutex);
        if (all.found.size() >= Scans::most_found)
            all.found.clear();
        all.found[Stretch(path, from_, size_, fill_, modified_)] = end;
    }
    {
        const std::scoped_lock lock(mutex_);
        data_end_ = end;
    }
    done_.notify_all();
}

} // namespace av
