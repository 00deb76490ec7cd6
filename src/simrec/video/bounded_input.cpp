#include "simrec/video/bounded_input.h"

#include "simrec/video/av_types.h"
#include "simrec/video/broken_boxes.h"
#include "simrec/video/fill_runs.h"
#include "simrec/video/fill_scan.h"
#include "simrec/video/lost_header.h"
#include "simrec/video/zero_tail.h"

extern "C" {
#include <libavcodec/avcodec.h>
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

/// Bytes of a run of fill that the demuxer reads before the reader passes over the rest of it, and that it still reads
/// before the data after it: a start code or element that begins with the fill's own bytes stays whole, and a run of
/// fewer costs the demuxer's search less than a millisecond.
constexpr int64_t fill_read_around_run = 64 * 1024;
/// The shortest stretch of a run that the reader passes over.
constexpr int64_t shortest_run_passed = 1024 * 1024;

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
    /// Whether the demuxer has probed the file. Until then, what it sees of the file does not hang on how far that
    /// read has come: the end moves on only where it seeks past it, as to an index that the file's header places
    /// there, and then once that read has told where the data end.
    bool probed = false;
    /// What reads as zeros around the pictures of an MXF file that lost its header, which are read as a raw stream.
    std::optional<ZelLostHeader> lost_header;
    /// The free space read in place of the box headers of a fragmented MP4 file that a run of fill broke.
    ZelBrokenBoxes broken_boxes;
    bool without_tail = false; ///< the file has no unwritten tail
    /// The length that the file is read as, however long its writer makes it since.
    int64_t kept_length = std::numeric_limits<int64_t>::max();
    /// The interrupt of the context that the reader was opened for, which ends every read as it ends those of a file
    /// opened by its name: a demuxer that looks for the next packet through a long run of fill stops when told.
    AVIOInterruptCB reads_end{};
    /// The reader made for the file, whose buffer holds what the demuxer has still to look through.
    AVIOContext* reader = nullptr;
    /// Whether the reader passes over the inside of runs of fill within the data; from the end of the opening on, as
    /// the demuxer's probing rereads what it has read as bytes that lie one after another from the start.
    bool passes_runs = false;
    /// The bytes of fill that the last read ended with, from `fill_from` to `read_end`, and `run_fill` their byte.
    int64_t fill_from = -1;
    int64_t read_end = -1;
    char run_fill = 0;
    /// The last stretch of fill read through for a run, from `run_from` to `run_to`, where its first other byte lies
    /// or what the reader may read ends where `run_ended`, and that end then: a run crossed again is passed over at
    /// once.
    int64_t run_from = -1;
    int64_t run_to = -1;
    int64_t run_limit = -1;
    bool run_ended = false;
    /// The context of a raw stream, whose parser counts the places of its frames from the bytes that it was given.
    AVFormatContext* raw_stream = nullptr;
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

/// Whoever waits for the read through the tail is told to give up, as closing the file, opening another or stopping
/// tells: a pass over a run of fill within the data gives up too, for it may take as long.
bool gives_up(const AVIOInterruptCB& give_up)
{
    return give_up.callback && give_up.callback(give_up.opaque);
}

bool gives_up(const BoundedFile& bounded)
{
    return gives_up(bounded.interrupt);
}

/// The data end that the read through the tail found, once it has, or, where `wait`, waits for; the end moves on to
/// the last of them where a run of the fill within the data came before them. What follows that is all fill.
void take_scan(BoundedFile& bounded, bool wait)
{
    if (!bounded.scan || bounded.whole || (!bounded.probed && !wait))
        return;
    const AVIOInterruptCB& give_up = bounded.probed ? bounded.interrupt : bounded.reads_end;
    std::optional<int64_t> found = bounded.scan->data_end();
    while (!found && wait && !gives_up(give_up))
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
void move_end_with_writer(BoundedFile& bounded)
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
    move_end_with_writer(bounded);
    return std::min<int64_t>(bounded.whole ? bounded.file.size() : bounded.end, bounded.kept_length);
}

bool reads_end(const BoundedFile& bounded)
{
    return bounded.reads_end.callback && bounded.reads_end.callback(bounded.reads_end.opaque);
}

/// Whether a read after the one from `at`, which ended within a run of fill, may pass over the inside of the run: one
/// from wherever in the bytes just read a demuxer seeks to lies far enough within it, and the run, where its end is
/// known, goes on long enough. Until then seeks within what the reader holds stay in it, as those of a demuxer that
/// steps through the run by fields of a few bytes, each of which would otherwise read the buffer anew.
bool may_pass_run(const BoundedFile& bounded, int64_t at)
{
    if (at - bounded.fill_from < fill_read_around_run)
        return false;
    const bool end_known = bounded.run_ended && bounded.run_from <= at && bounded.read_end <= bounded.run_to;
    return !end_known || bounded.run_to - bounded.read_end >= shortest_run_passed + fill_read_around_run;
}

/// Notes the fill that the bytes just read from `at` end with, as the start of a run that a later read may pass over.
void note_fill(BoundedFile& bounded, int64_t at, const uint8_t* bytes, int64_t length)
{
    const uint8_t last = bytes[length - 1];
    if (bounded.reader)
        bounded.reader->direct = 0;
    if (last != 0x00 && last != 0xff) {
        bounded.fill_from = -1;
        bounded.read_end = at + length;
        return;
    }
    const uint8_t* first = bytes + length;
    while (first > bytes && first[-1] == last)
        --first;
    const bool goes_on =
        first == bytes && bounded.fill_from >= 0 && bounded.read_end == at && bounded.run_fill == char(last);
    if (!goes_on) {
        bounded.fill_from = at + (first - bytes);
        bounded.run_fill = char(last);
    }
    bounded.read_end = at + length;
    // The next read may pass over the inside of the run, moving the reader's place on: every seek is then made anew,
    // as one within or a little past what the reader holds would be made by reading on to it.
    if (bounded.passes_runs && bounded.reader && may_pass_run(bounded, at))
        bounded.reader->direct = 1;
}

/// Where the demuxer looks for its next packet through a long run of fill within the data, byte by byte, as the
/// demuxers of Matroska files, program streams and raw streams do for seconds a gigabyte, the read that fills the
/// reader's buffer at `buffer` moves on to a little before the run's end: the reader's place moves with it, so that
/// every byte that it holds stays in its place in the file and the demuxer finds the next packet where it would have
/// found it itself. It passes over only the inside of the run: what the buffer still holds before the read, and the
/// bytes that it reads after, are fill too. False where the read is to end, as the context's interrupt asks.
bool pass_run_of_fill(BoundedFile& bounded, const uint8_t* buffer)
{
    const int64_t at = bounded.file.pos();
    AVIOContext* const reader = bounded.reader;
    // Only where the last read left every seek to be made anew, as a seek into the bytes that the reader holds would
    // find other bytes of the file there after a pass.
    if (!bounded.passes_runs || !reader || !reader->direct || bounded.fill_from < 0 || bounded.read_end != at)
        return true;
    // Only a read into the reader's buffer, not one straight into a packet, whose bytes lie one after another.
    if (buffer < reader->buffer || buffer > reader->buffer + reader->buffer_size)
        return true;
    if (at - bounded.fill_from < std::max<int64_t>(buffer - reader->buffer, fill_read_around_run))
        return true;
    const int64_t limit = readable_end(bounded);
    // What was read of the file holds while what the reader may read of it has not changed, as a writer changes it.
    const bool known = bounded.run_from <= at && at < bounded.run_to && limit == bounded.run_limit;
    if (!known || !bounded.run_ended) {
        bool stopped = false;
        const int64_t end = fill_run_end(
            bounded.file, known ? bounded.run_to : at, limit, bounded.run_fill,
            [&bounded] { return reads_end(bounded) || gives_up(bounded); }, stopped);
        if (!known)
            bounded.run_from = at;
        bounded.run_to = end;
        bounded.run_limit = limit;
        bounded.run_ended = !stopped;
        if (stopped) {
            bounded.file.seek(at);
            return false;
        }
    }
    const int64_t end = bounded.run_to;
    // A run that goes on to the end of what the reader may read is the file's tail, or the bytes before it, which the
    // demuxer comes to the end of itself. The reader moves on by whole blocks of the bytes read around a run, so that a
    // demuxer that steps through it by fields of a fixed length, as that of an AVI file through a broken chunk list,
    // meets the data after it where it would have met them reading through.
    const int64_t to = at + (end - fill_read_around_run - at) / fill_read_around_run * fill_read_around_run;
    if (end >= limit || to - at < shortest_run_passed || !bounded.file.seek(to)) {
        bounded.file.seek(at);
        return true;
    }
    reader->pos += to - at;
    bounded.read_end = to;
    // The parser of a raw stream counts on from the bytes passed over, as if it had been given them: the frames
    // after the run keep their places too.
    if (AVFormatContext* const raw = bounded.raw_stream) {
        for (unsigned i = 0; i < raw->nb_streams; ++i) {
            if (AVCodecParserContext* const parser = av_stream_get_parser(raw->streams[i]))
                parser->cur_offset += to - at;
        }
    }
    return true;
}

/// Whether the read of `size` bytes into `buffer` is one that the demuxer makes straight into a packet, past the
/// reader's buffer, as it does for the rest of a packet longer than that.
bool reads_packet(const BoundedFile& bounded, const uint8_t* buffer, int size)
{
    const AVIOContext* const reader = bounded.reader;
    return reader && size > reader->buffer_size &&
           (buffer < reader->buffer || buffer >= reader->buffer + reader->buffer_size);
}

int read_bounded(void* opaque, uint8_t* buffer, int size)
{
    auto& bounded = *static_cast<BoundedFile*>(opaque);
    if (reads_end(bounded) || !pass_run_of_fill(bounded, buffer))
        return AVERROR_EXIT;
    const int64_t at = bounded.file.pos();
    int64_t wanted =
        std::min<int64_t>(bounded.whole ? size : std::min<int64_t>(size, bounded.end - at), bounded.kept_length - at);
    if (wanted <= 0)
        wanted = std::min<int64_t>(size, readable_end(bounded, true) - bounded.file.pos());
    // The rest of a packet, which the demuxer reads straight into it, is as long as the file's own fields say: a
    // picture of the fill's bytes that the end cut, as the last black one of uncompressed video, stays whole.
    if (wanted < size && reads_packet(bounded, buffer, size))
        wanted =
            std::min<int64_t>(size, std::min<int64_t>(bounded.file.size(), bounded.kept_length) - bounded.file.pos());
    if (wanted <= 0)
        return AVERROR_EOF;
    const qint64 read = bounded.file.read(reinterpret_cast<char*>(buffer), wanted);
    if (read < 0)
        return AVERROR(EIO);
    if (bounded.lost_header)
        bounded.lost_header->blank(bounded.file, at, buffer, read);
    if (!bounded.broken_boxes.empty() && read > 0)
        bounded.broken_boxes.mend(at, buffer, read);
    if (read > 0)
        note_fill(bounded, at, buffer, read);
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
    // While the demuxer opens the file, a seek past the end is one to where its header places more of it.
    if (!bounded.probed && !bounded.whole && to > bounded.end)
        take_scan(bounded, true);
    // A demuxer that looks for its next packet goes back a little within the fill that it has read: reading on from
    // there reads on through the same run.
    if (bounded.fill_from >= 0 && to >= bounded.fill_from && to <= bounded.read_end)
        bounded.read_end = to;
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

/// The most bytes that the demuxers' probing looks at, as it reads them.
constexpr int64_t probe_length = 1 << 20;
/// The most bytes that the demuxer of a transport stream reads while it opens the file to find the next packet, in
/// place of 64 kB: more than a run of fill that is too short for the reader to pass over, with the bytes read around
/// it, so that such a run just after the first packets does not end the opening either, while a file of no packets
/// at all still fails at once.
constexpr int64_t opening_resync_length = shortest_run_passed + 8 * fill_read_around_run;

/// Where a run of fill begins that leaves the probing too few packets before it to tell the format.
constexpr int64_t first_packets_length = 64 * 1024;

/// The first bytes of the file as the demuxer reads them once it passes over runs of fill: where a long run begins
/// among the first packets, the bytes after it follow the first of it, so that probing sees the packets there too.
/// Empty where no such run begins there.
QByteArray bytes_past_first_run(BoundedFile& bounded)
{
    const int64_t limit = readable_end(bounded);
    if (!bounded.file.seek(0))
        return {};
    const QByteArray head = bounded.file.read(std::min(limit, first_packets_length + fill_read_around_run));
    // Where the run of fill up to each byte begins.
    qsizetype from = 0;
    bool found = false;
    for (qsizetype i = 0; i < head.size() && !found && from <= first_packets_length; ++i) {
        const char byte = head.at(i);
        if (byte != 0 && byte != char(0xff))
            from = i + 1;
        else if (i > from && head.at(i - 1) != byte)
            from = i;
        found = i >= from && i + 1 - from >= fill_read_around_run;
    }
    if (!found)
        return {};
    bool stopped = false;
    const int64_t end = fill_run_end(
        bounded.file, from, limit, head.at(from), [&bounded] { return reads_end(bounded); }, stopped);
    if (stopped || end >= limit || end - from < shortest_run_passed || !bounded.file.seek(end))
        return {};
    // The demuxer, once it has the format, is passed over the run at once.
    bounded.run_from = from;
    bounded.run_to = end;
    bounded.run_limit = limit;
    bounded.run_ended = true;
    const qsizetype kept = from + fill_read_around_run;
    return head.left(kept) + bounded.file.read(probe_length - kept);
}

/// The format of the file where a long run of fill among its first packets hides it from the probing, which scores
/// it better seen past the run than `score`; `found` tells whether there is such a run.
const AVInputFormat* format_past_first_run(BoundedFile& bounded, const QByteArray& name, int& score, bool& found)
{
    // The reader goes on where it was.
    const int64_t at = bounded.file.pos();
    QByteArray bytes = bytes_past_first_run(bounded);
    bounded.file.seek(at);
    found = !bytes.isEmpty();
    if (!found)
        return nullptr;
    const int length = int(bytes.size());
    bytes.append(QByteArray(AVPROBE_PADDING_SIZE, '\0'));
    const AVProbeData probe{.filename = name.constData(),
                            .buf = reinterpret_cast<unsigned char*>(bytes.data()),
                            .buf_size = length,
                            .mime_type = nullptr};
    int found_score = std::max(score, 0);
    const AVInputFormat* format = av_probe_input_format2(&probe, 1, &found_score);
    if (format)
        score = found_score;
    return format;
}

/// A reader that ends before the file's unwritten tail, that reads an MXF file that lost its header as the raw stream
/// of its pictures, that mends the chain of boxes of a fragmented MP4 file that a run of fill broke, and that passes
/// over runs of fill within the data. Only a file on a disk is read so; null for any other: a pipe is not even opened,
/// as that would end its writer's stream. Where `whole`, the file is read to its end, mended where it needs it: a
/// reader of its own still, so that a replay kept to the file's length as it was opened stays there.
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
        // The file is read whole.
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
    bounded->reader = reader;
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
    auto& bounded = *static_cast<BoundedFile*>(reader->opaque);
    bounded.reads_end = interrupt;
    // The name still chooses the demuxer where the bytes leave it open, as those of a raw stream do. Its probing
    // rereads what it read as bytes that lie one after another from the start; once the format is known, the reader
    // passes over runs of fill, as where one broke the header or the chunk list that the demuxer reads at opening.
    // What the bytes of a lost header or broken boxes read as is no fill of the file's own.
    const AVInputFormat* format = nullptr;
    int score = av_probe_input_buffer2(reader, &format, name.constData(), *context, 0, 0);
    // A format that the first bytes leave in doubt may show past a run of fill among the first packets; the demuxer
    // of a transport stream then looks for its next packet through the run while it opens the file.
    const bool passes_runs = !bounded.lost_header && bounded.broken_boxes.empty();
    bool run_among_first = false;
    if (passes_runs && score < AVPROBE_SCORE_MAX) {
        if (const AVInputFormat* const past = format_past_first_run(bounded, name, score, run_among_first))
            format = past;
    }
    int error = score;
    if (score >= 0) {
        bounded.passes_runs = passes_runs;
        AVDictionary* options = nullptr;
        if (run_among_first && std::string_view(format->name) == "mpegts")
            av_dict_set_int(&options, "resync_size", opening_resync_length, 0);
        error = avformat_open_input(context, name.constData(), format, &options);
        av_dict_free(&options);
        if (error >= 0)
            (*context)->probe_score = score;
    } else {
        avformat_free_context(*context);
        *context = nullptr;
    }
    if (error < 0) {
        free_bounded_reader(reader);
        return error;
    }
    if (bounded.without_tail || !indexed_beyond(**context, bounded.end)) {
        if ((*context)->iformat->priv_class && av_opt_find((*context)->priv_data, "raw_packet_size", nullptr, 0, 0))
            bounded.raw_stream = *context;
        return 0;
    }
    // The tail is data: the file is read whole, with what its reader mends in it.
    InputCloser()(*context);
    *context = avformat_alloc_context();
    if (!*context)
        return AVERROR(ENOMEM);
    (*context)->interrupt_callback = interrupt;
    if (AVIOContext* const whole = bounded_reader(path, true)) {
        (*context)->pb = whole;
        static_cast<BoundedFile*>(whole->opaque)->reads_end = interrupt;
        const int whole_error = avformat_open_input(context, name.constData(), nullptr, nullptr);
        if (whole_error < 0)
            free_bounded_reader(whole);
        return whole_error;
    }
    return avformat_open_input(context, name.constData(), nullptr, nullptr);
}

void read_through_fill(AVFormatContext& context, const AVIOInterruptCB* give_up)
{
    if (!context.pb || context.pb->read_packet != read_bounded)
        return;
    auto& bounded = *static_cast<BoundedFile*>(context.pb->opaque);
    bounded.probed = true;
    bounded.waits_for_scan = true;
    bounded.interrupt = give_up ? *give_up : context.interrupt_callback;
}

void keep_to_length(AVFormatContext& context, int64_t length)
{
    if (!context.pb || context.pb->read_packet != read_bounded || length < 0)
        return;
    static_cast<BoundedFile*>(context.pb->opaque)->kept_length = length;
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
