#include "simrec/video/fill_runs.h"

#include "platform/file_holes.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>

#include <algorithm>
#include <vector>

namespace av {

namespace {

/// Bytes of the reader's buffer that must be all one fill for a read to be taken as one within a run of it: fewer
/// would take the zeros that end a frame's data for such a run.
constexpr std::ptrdiff_t shortest_run_seen = 4096;

} // namespace

int64_t fill_run_end(QFile& file, int64_t from, int64_t end, char fill, const std::function<bool()>& stop,
                     bool& stopped)
{
    constexpr int64_t block = 1024 * 1024;
    std::vector<char> bytes(static_cast<std::size_t>(std::min(block, std::max<int64_t>(end - from, 0))));
    int64_t at = from;
    stopped = false;
    while (at < end) {
        if (stop && stop()) {
            stopped = true;
            break;
        }
        // Holes read as zeros, however long, without a read.
        if (fill == 0)
            at = platform::data_start_after_holes(file.handle(), at, end);
        const int64_t length = std::min(block, end - at);
        if (length <= 0 || !file.seek(at) || file.read(bytes.data(), length) != length)
            break;
        const auto last = bytes.begin() + length;
        const auto other = std::find_if(bytes.begin(), last, [fill](char byte) { return byte != fill; });
        at += int64_t(other - bytes.begin());
        if (other != last)
            break;
    }
    return at;
}

bool reader_within_fill(const AVFormatContext& context)
{
    const AVIOContext* const reader = context.pb;
    if (!reader || !reader->buffer || reader->buf_end - reader->buffer < shortest_run_seen)
        return false;
    const uint8_t fill = reader->buffer[0];
    return (fill == 0x00 || fill == 0xff) &&
           std::all_of(reader->buffer, reader->buf_end, [fill](uint8_t byte) { return byte == fill; });
}

} // namespace av
