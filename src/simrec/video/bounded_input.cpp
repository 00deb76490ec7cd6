#include "simrec/video/bounded_input.h"

#include "simrec/video/av_types.h"
#include "simrec/video/broken_boxes.h"
#include "simrec/video/fill_scan.h"
#include "simrec/video/lost_header.h"
#include "simrec/video/zero_tail.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace av {

namespace {

constexpr int buffer_size = 32 * 1024;

/// The file as the demuxer reads it: up to `end`, which lies before its unwritten tail, or whole once a writer has
/// filled that in.
struct BoundedFile {
    QFile file;
    int64_t end = 0;
    /// Where the data ended and the file did when `end` was placed, and the byte of the tail.
    int64_t data_end = 0;
    int64_t size = 0;
    char fill = 0;
    bool whole = false;
    /// The read through the stretch taken for the tail, until it has told where the data end.
    std::shared_ptr<FillScan> scan;
    /// Whether a read that comes to `end` waits for that; the demuxer's probing does not, as it reads up to the end
    /// whatever it holds. `interrupt` ends the wait.
    bool waits_for_scan = false;
    AVIOInterruptCB interrupt{};
    /// What reads as zeros around the pictures of an MXF file that lost its header, which are read as a raw stream.
    std::optional<ZelLostHeader> lost_header;
    /// The free space read in place of the box headers of a fragmented MP4 file that a run of fill broke.
    ZelBrokenBoxes broken_boxes;
    bool without_tail = false; ///< opened for that alone, on a file without an unwritten tail
    /// The interrupt of the context that the reader was opened for, which ends every read as it ends those of a file
    /// opened by its name: a demuxer that looks for the next packet through a long run of fill stops when told.
    AVIOInterruptCB reads_end{};
};

/// Whether the bytes from `from` to `size` look all `fill`: the first and last blocks of that stretch read whole, and
/// blocks spread evenly between. A run of the fill within the data, which the bisection may have landed in, is followed
/// by data further on, as where a still scene lies in the middle of uncompressed video before a few bytes of padding.
bool fill_runs_to_end(QFile& file, int64_t from, int64_t size, char fill)
{
    constexpr int64_t whole = 64 * 1024;
    constexpr int64_t block = 4096;
    constexpr int spread = 64;
    const auto filled = [&](int64_t at, int64_t length) {
        at = std::max(from, at);
        length = std::min(length, size - at);
        if (length <= 0)
            return true;
        if (!file.seek(at))
            return false;
        const QByteArray bytes = file.read(length);
        return bytes.size() == length && std::all_of(bytes.begin(), bytes.end(), [fill](char b) { return b == fill; });
    };
    if (!filled(from, whole) || !filled(size - whole, whole))
        return false;
    for (int part = 1; part < spread; ++part) {
        if (!filled(from + (size - from) / spread * part, block))
            return false;
    }
    return true;
}

/// Places the end of what the demuxer reads before the file's tail of fill; false where it has no long one.
bool place_end(BoundedFile& bounded)
{
    bounded.size = bounded.file.size();
    bounded.data_end = unwritten_tail_start(bounded.file);
    if (bounded.size - bounded.data_end < shortest_bounded_tail || !bounded.file.seek(bounded.size - 1) ||
        !bounded.file.getChar(&bounded.fill))
        return false;
    bounded.end = std::min(bounded.size, bounded.data_end + (bounded.fill == 0 ? zero_tail_margin : 0));
    if (!fill_runs_to_end(bounded.file, bounded.data_end, bounded.size, bounded.fill))
        return false;
    bounded.scan = FillScan::shared(bounded.file.fileName(), bounded.data_end, bounded.size, bounded.fill);
    return true;
}

/// The data end that the read through the tail found, once it has, or, where `wait`, waits for; the end moves on to
/// the last of them where a run of the fill within the data came before them. What follows that is all fill.
void take_scan(BoundedFile& bounded, bool wait)
{
    if (!bounded.scan || bounded.whole)
        return;
    std::optional<int64_t> found = bounded.scan->data_end();
    while (!found && wait && !(bounded.interrupt.callback && bounded.interrupt.callback(bounded.interrupt.opaque)))
        found = bounded.scan->await_data_end(std::chrono::milliseconds(20));
    if (!found)
        return;
    bounded.scan.reset();
    if (*found <= bounded.data_end)
        return;
    bounded.data_end = *found;
    bounded.end = std::min(bounded.size, bounded.data_end + (bounded.fill == 0 ? zero_tail_margin : 0));
    bounded.whole = bounded.size - bounded.data_end < shortest_bounded_tail;
}

/// Moves the end on where a writer still fills in the space it had taken, or the file has changed its size, as a
/// recording still being written does: once no long tail is left, the file is read whole, as it grows.
void follow_writer(BoundedFile& bounded)
{
    if (bounded.whole)
        return;
    const int64_t at = bounded.file.pos();
    const int64_t length = std::min<int64_t>(4096, bounded.size - bounded.data_end);
    if (bounded.file.size() == bounded.size && bounded.file.seek(bounded.data_end)) {
        const QByteArray bytes = bounded.file.read(length);
        const bool unchanged = bytes.size() == length &&
                               std::all_of(bytes.begin(), bytes.end(), [&](char byte) { return byte == bounded.fill; });
        if (unchanged) {
            bounded.file.seek(at);
            return;
        }
    }
    bounded.whole = !place_end(bounded);
    bounded.file.seek(at);
}

int64_t readable_end(BoundedFile& bounded, bool reading = false)
{
    take_scan(bounded, reading && bounded.waits_for_scan);
    follow_writer(bounded);
    return bounded.whole ? bounded.file.size() : bounded.end;
}

int read_bounded(void* opaque, uint8_t* buffer, int size)
{
    auto& bounded = *static_cast<BoundedFile*>(opaque);
    if (bounded.reads_end.callback && bounded.reads_end.callback(bounded.reads_end.opaque))
        return AVERROR_EXIT;
    int64_t wanted = bounded.whole ? size : std::min<int64_t>(size, bounded.end - bounded.file.pos());
    if (wanted <= 0)
        wanted = std::min<int64_t>(size, readable_end(bounded, true) - bounded.file.pos());
    if (wanted <= 0)
        return AVERROR_EOF;
    const int64_t at = bounded.file.pos();
    const qint64 read = bounded.file.read(reinterpret_cast<char*>(buffer), wanted);
    if (read < 0)
        return AVERROR(EIO);
    if (bounded.lost_header)
        bounded.lost_header->blank(bounded.file, at, buffer, read);
    if (!bounded.broken_boxes.empty() && read > 0)
        bounded.broken_boxes.mend(at, buffer, read);
    return read == 0 ? AVERROR_EOF : int(read);
}

int64_t seek_bounded(void* opaque, int64_t offset, int whence)
{
    auto& bounded = *static_cast<BoundedFile*>(opaque);
    int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return readable_end(bounded);
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = bounded.file.pos() + offset; break;
    case SEEK_END: to = readable_end(bounded) + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (to < 0 || !bounded.file.seek(to))
        return AVERROR(EINVAL);
    return to;
}

/// Whether the demuxer's index places a packet at or beyond the end of what it reads: the fill that the data seemed to
/// end with belongs to them, as the black frames of uncompressed video whose index comes first.
bool indexed_beyond(AVFormatContext& context, int64_t end)
{
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        AVStream* const stream = context.streams[i];
        for (int entry = avformat_index_get_entries_count(stream); entry-- > 0;) {
            const AVIndexEntry* const indexed = avformat_index_get_entry(stream, entry);
            if (indexed && indexed->pos + std::max(indexed->size, 1) > end)
                return true;
        }
    }
    return false;
}

/// A reader that ends before the file's unwritten tail, that reads an MXF file that lost its header as the raw stream
/// of its pictures, and that mends the chain of boxes of a fragmented MP4 file that a run of fill broke; null where the
/// file is none of those. Only a file on a disk is either: a pipe is not even opened,
/// as that would end its writer's stream. Where `whole`, the file is read to its end, mended where it needs it.
AVIOContext* bounded_reader(const QString& path, bool whole = false)
{
    if (const QFileInfo info(path); !info.isFile())
        return nullptr;
    auto bounded = std::make_unique<BoundedFile>();
    bounded->file.setFileName(path);
    if (!bounded->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return nullptr;
    bounded->lost_header = ZelLostHeader::find(bounded->file);
    if (!bounded->lost_header)
        bounded->broken_boxes = ZelBrokenBoxes::find(bounded->file);
    if (whole || bounded->file.size() < shortest_bounded_tail || !place_end(*bounded)) {
        // The file is read whole, where it lost an MXF header or a run broke its boxes, without it.
        if (!bounded->lost_header && bounded->broken_boxes.empty())
            return nullptr;
        bounded->scan.reset();
        bounded->whole = bounded->without_tail = true;
        bounded->size = bounded->end = bounded->data_end = bounded->file.size();
    }
    if (!bounded->file.seek(0))
        return nullptr;
    auto* buffer = static_cast<unsigned char*>(av_malloc(buffer_size));
    if (!buffer)
        return nullptr;
    AVIOContext* reader =
        avio_alloc_context(buffer, buffer_size, 0, bounded.get(), read_bounded, nullptr, seek_bounded);
    if (!reader) {
        av_free(buffer);
        return nullptr;
    }
    bounded.release();
    return reader;
}

} // namespace

int open_input(AVFormatContext** context, const QString& path)
{
    const QByteArray name = path.toUtf8();
    AVIOContext* reader = bounded_reader(path);
    if (!reader)
        return avformat_open_input(context, name.constData(), nullptr, nullptr);
    const AVIOInterruptCB interrupt = *context ? (*context)->interrupt_callback : AVIOInterruptCB{};
    if (!*context)
        *context = avformat_alloc_context();
    if (!*context) {
        free_bounded_reader(reader);
        return AVERROR(ENOMEM);
    }
    (*context)->pb = reader;
    static_cast<BoundedFile*>(reader->opaque)->reads_end = interrupt;
    // The name still chooses the demuxer where the bytes leave it open, as those of a raw stream do.
    const int error = avformat_open_input(context, name.constData(), nullptr, nullptr);
    if (error < 0) {
        free_bounded_reader(reader);
        return error;
    }
    if (!indexed_beyond(**context, static_cast<BoundedFile*>(reader->opaque)->end))
        return 0;
    // The tail is data: the file is read whole, with what its reader mends in it.
    InputCloser()(*context);
    *context = avformat_alloc_context();
    if (!*context)
        return AVERROR(ENOMEM);
    (*context)->interrupt_callback = interrupt;
    if (AVIOContext* const mended = bounded_reader(path, true)) {
        (*context)->pb = mended;
        static_cast<BoundedFile*>(mended->opaque)->reads_end = interrupt;
        const int mended_error = avformat_open_input(context, name.constData(), nullptr, nullptr);
        if (mended_error < 0)
            free_bounded_reader(mended);
        return mended_error;
    }
    return avformat_open_input(context, name.constData(), nullptr, nullptr);
}

void read_through_fill(AVFormatContext& context, const AVIOInterruptCB* give_up)
{
    if (!context.pb || context.pb->read_packet != read_bounded)
        return;
    auto& bounded = *static_cast<BoundedFile*>(context.pb->opaque);
    bounded.waits_for_scan = true;
    bounded.interrupt = give_up ? *give_up : context.interrupt_callback;
}

void pass_runs_of_fill(AVFormatContext& context)
{
    if (context.iformat && std::string_view(context.iformat->name) == "mpegts")
        av_opt_set_int(context.priv_data, "resync_size", std::numeric_limits<int>::max(), 0);
}

bool wait_for_fill_scan(AVFormatContext& context, bool waits)
{
    if (!context.pb || context.pb->read_packet != read_bounded)
        return false;
    auto& bounded = *static_cast<BoundedFile*>(context.pb->opaque);
    return std::exchange(bounded.waits_for_scan, waits);
}

bool reading_waits_for_fill_scan(AVFormatContext& context)
{
    if (!context.pb || context.pb->read_packet != read_bounded)
        return false;
    auto& bounded = *static_cast<BoundedFile*>(context.pb->opaque);
    if (!bounded.waits_for_scan || bounded.whole)
        return false;
    take_scan(bounded, false);
    if (!bounded.scan || bounded.whole || bounded.file.pos() < bounded.end)
        return false;
    const char fill = bounded.fill;
    return std::all_of(context.pb->buf_ptr, context.pb->buf_end, [fill](uint8_t byte) { return char(byte) == fill; });
}

int64_t known_data_end(AVFormatContext& context)
{
    if (!context.pb || context.pb->read_packet != read_bounded)
        return -1;
    auto& bounded = *static_cast<BoundedFile*>(context.pb->opaque);
    if (bounded.without_tail)
        return -1;
    take_scan(bounded, false);
    return bounded.data_end;
}

int64_t readable_size(AVFormatContext& context)
{
    return context.pb ? avio_size(context.pb) : -1;
}

void free_bounded_reader(AVIOContext* reader)
{
    if (!reader || reader->read_packet != read_bounded)
        return;
    delete static_cast<BoundedFile*>(reader->opaque);
    av_freep(&reader->buffer);
    avio_context_free(&reader);
}

} // namespace av
