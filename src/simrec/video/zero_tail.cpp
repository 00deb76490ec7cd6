#include "simrec/video/zero_tail.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <optional>

namespace {

constexpr int64_t block = 4096;

/// Whether the bytes from `at` on, at most a block of them, are all zero; none where they cannot be read.
std::optional<bool> zeros_at(QIODevice& file, int64_t at, int64_t size)
{
    const int64_t length = std::min(block, size - at);
    if (!file.seek(at))
        return std::nullopt;
    const QByteArray bytes = file.read(length);
    if (bytes.size() != length)
        return std::nullopt;
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte == 0; });
}

} // namespace

int64_t zero_tail_start(QIODevice& file)
{
    const int64_t size = file.size();
    if (size <= 0)
        return std::max<int64_t>(size, 0);
    // Some byte before `high` is not zero, or none is, where `low` is 0; from `high` on, the blocks read were zeros.
    int64_t low = 0;
    int64_t high = std::max<int64_t>(0, size - block);
    if (zeros_at(file, high, size) == true) {
        while (high - low > block) {
            const int64_t middle = low + (high - low) / 2;
            const std::optional<bool> zeros = zeros_at(file, middle, size);
            if (!zeros)
                return size;
            (*zeros ? high : low) = middle;
        }
    } else {
        low = high;
    }
    // The last byte that is not zero ends the data.
    if (!file.seek(low))
        return size;
    const QByteArray bytes = file.read(std::min(high + block, size) - low);
    const auto last = std::find_if(bytes.rbegin(), bytes.rend(), [](char byte) { return byte != 0; });
    return low + int64_t(bytes.rend() - last);
}
