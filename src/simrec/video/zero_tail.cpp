#include "simrec/video/zero_tail.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <optional>

namespace {

constexpr int64_t block = 4096;

/// Whether the bytes from `at` on, at most a block of them, are all `fill`; none where they cannot be read.
std::optional<bool> filled_at(QIODevice& file, int64_t at, int64_t size, char fill)
{
    const int64_t length = std::min(block, size - at);
    if (!file.seek(at))
        return std::nullopt;
    const QByteArray bytes = file.read(length);
    if (bytes.size() != length)
        return std::nullopt;
    return std::all_of(bytes.begin(), bytes.end(), [fill](char byte) { return byte == fill; });
}

} // namespace

int64_t fill_tail_start(QIODevice& file, char fill)
{
    const int64_t size = file.size();
    if (size <= 0)
        return std::max<int64_t>(size, 0);
    // Some byte before `high` is not the fill, or none is, where `low` is 0; from `high` on, the blocks read were fill.
    int64_t low = 0;
    int64_t high = std::max<int64_t>(0, size - block);
    if (filled_at(file, high, size, fill) == true) {
        while (high - low > block) {
            const int64_t middle = low + (high - low) / 2;
            const std::optional<bool> filled = filled_at(file, middle, size, fill);
            if (!filled)
                return size;
            (*filled ? high : low) = middle;
        }
    } else {
        low = high;
    }
    // The last byte that is not the fill ends the data.
    if (!file.seek(low))
        return size;
    const QByteArray bytes = file.read(std::min(high + block, size) - low);
    const auto last = std::find_if(bytes.rbegin(), bytes.rend(), [fill](char byte) { return byte != fill; });
    return low + int64_t(bytes.rend() - last);
}

int64_t unwritten_tail_start(QIODevice& file)
{
    const int64_t size = file.size();
    if (size <= 0 || !file.seek(size - 1))
        return std::max<int64_t>(size, 0);
    const QByteArray last = file.read(1);
    if (last.size() != 1 || (last[0] != '\0' && last[0] != '\xff'))
        return size;
    return fill_tail_start(file, last[0]);
}
