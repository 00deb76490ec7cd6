#include "simrec/video/fill_runs.h"

#include "platform/file_holes.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace av {

namespace {

/// Bytes of the reader's buffer that must be all one fill for a read to be taken as one within a run of it: fewer
/// would take the zeros that end a frame's data for such a run.
constexpr std::ptrdiff_t shortest_run_seen = 4096;

/// Moves the reader past the run of fill that it stands in, or, where `stop` comes first, as far as the run has been
/// read; false where it could not move it.
bool pass_run(AVIOContext& reader, const QString& path, const std::function<bool()>& stop, bool& stopped)
{
    const char fill = char(reader.buffer[0]);
    // From the end of what the reader holds, which is all fill, up to the end of what it may read, which lies before
    // the file's unwritten tail where it has one.
    const int64_t from = reader.pos;
    int64_t at = from;
    const int64_t end = avio_size(&reader);
    QFile file(path);
    if (end > at && file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        at = fill_run_end(file, from, end, fill, stop, stopped);
    // A run that goes on to the end of what the reader may read is the file's tail, or the bytes before it, which the
    // demuxer comes to the end of itself.
    if (at >= end && !stopped)
        at = from;
    // The demuxer looks for the next packet from there, as it would have after passing over the run itself.
    avio_seek(&reader, std::max(from, std::min(at, end)), SEEK_SET);
    reader.eof_reached = 0;
    reader.error = 0;
    return at > from || stopped;
}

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

bool RunPasser::ends_read(const AVFormatContext& context)
{
    if (found_)
        return true;
    if (!reading_ || !context.iformat || std::string_view(context.iformat->name) != "mpegts" ||
        !reader_within_fill(context))
        return false;
    found_ = true;
    return true;
}

int RunPasser::read(AVFormatContext& context, const QString& path, AVPacket& packet, const std::function<bool()>& stop)
{
    // Where the file cannot be read past the run, the demuxer passes over it itself.
    bool passes = true;
    for (;;) {
        reading_ = passes;
        const int read = av_read_frame(&context, &packet);
        reading_ = false;
        if (!std::exchange(found_, false))
            return read;
        bool stopped = false;
        passes = context.pb && pass_run(*context.pb, path, stop, stopped);
        // A packet that the run ended comes first; the next read begins after the run.
        if (read >= 0 || stopped)
            return read;
    }
}

} // namespace av
