#include "simrec/video/avi_chunk_index.h"

#include "simrec/video/bounded_input.h"
#include "simrec/video/fill_runs.h"
#include "simrec/video/h264_units.h"
#include "simrec/video/mpeg4_pictures.h"

#include <QLoggingCategory>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(chunk_index_log, "zel.video.replay", QtWarningMsg)

constexpr int64_t header_size = 8;
/// Enough of a chunk's data to hold the headers that tell a key frame.
constexpr int64_t peeked = 64 * 1024;

} // namespace

ZelAviChunkIndex::ZelAviChunkIndex(const QString& path, AVFormatContext& input, AVStream& stream)
{
    if (std::strcmp(input.iformat->name, "avi") != 0 || stream.index > 99)
        return;
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    input_ = &input;
    stream_ = &stream;
    file_size_ = data_end();
    number_ = {char('0' + stream.index / 10), char('0' + stream.index % 10)};
    const int entries = avformat_index_get_entries_count(stream_);
    if (entries == 0)
        return;
    bool ordered = true;
    for (int entry = 1; ordered && entry < entries; ++entry)
        ordered = avformat_index_get_entry(stream_, entry - 1)->pos < avformat_index_get_entry(stream_, entry)->pos;
    // A frame that a recording of variable rate dropped is an empty chunk, which the demuxer lists no entry for but
    // counts in the stamps of the entries after it: the index lacks entries only where its stamps fall short too.
    const int64_t stamped =
        avformat_index_get_entry(stream_, entries - 1)->timestamp - avformat_index_get_entry(stream_, 0)->timestamp + 1;
    if (!ordered || (stream.nb_frames > 0 && entries != stream.nb_frames && stamped != stream.nb_frames) ||
        (stamped > entries && !skips_empty_chunks_alone()))
        rebuild();
}

bool ZelAviChunkIndex::skips_empty_chunks_alone()
{
    // The demuxer counts an entry that names the chunk of the one before again, as a writer that retried lists it,
    // without keeping it, and so stamps every frame after it one late; an empty chunk it counts in the same way.
    const int entries = avformat_index_get_entries_count(stream_);
    for (int entry = 1; entry < entries; ++entry) {
        const AVIndexEntry& before = *avformat_index_get_entry(stream_, entry - 1);
        const AVIndexEntry& after = *avformat_index_get_entry(stream_, entry);
        if (after.timestamp - before.timestamp > 1 &&
            empty_chunks_between(before, after.pos) != after.timestamp - before.timestamp - 1)
            return false;
    }
    return true;
}

int64_t ZelAviChunkIndex::empty_chunks_between(const AVIndexEntry& entry, int64_t next)
{
    int64_t empty = 0;
    int64_t at = entry.pos + header_size + entry.size + (entry.size & 1);
    while (at < next) {
        std::array<char, 12> header{};
        if (read_at(at, header.data(), 12) < header_size)
            return -1;
        const uint32_t size = qFromLittleEndian<uint32_t>(header.data() + 4);
        if (std::memcmp(header.data(), "LIST", 4) == 0 && std::memcmp(header.data() + 8, "rec ", 4) == 0) {
            at += 12;
            continue;
        }
        if (is_stream_chunk(std::span(header.data(), header_size), at)) {
            if (size != 0)
                return -1;
            ++empty;
        }
        at += header_size + int64_t(size) + (size & 1);
    }
    return at == next ? empty : -1;
}

void ZelAviChunkIndex::check_for(int64_t target)
{
    if (!stream_ || rebuilt_)
        return;
    file_size_ = data_end();
    const int entries = avformat_index_get_entries_count(stream_);
    const int last = av_index_search_timestamp(stream_, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    const int key = av_index_search_timestamp(stream_, target, AVSEEK_FLAG_BACKWARD);
    if (last < 0 || last >= entries)
        return;
    for (int entry = std::max(0, key); entry <= last; ++entry) {
        if (!holds_chunk(*avformat_index_get_entry(stream_, entry))) {
            qCDebug(chunk_index_log, "The index's entry %d points at no chunk of the video", entry);
            rebuild();
            return;
        }
    }
}

bool ZelAviChunkIndex::past_the_chunks(const AVPacket& packet) const
{
    // Data written since, as to a file still being recorded, lie after the last chunk read anew.
    return rebuilt_ && frames_ > 0 && packet.stream_index == stream_->index && packet.dts != AV_NOPTS_VALUE &&
           packet.dts >= frames_ && packet.pos >= 0 && packet.pos - header_size <= last_chunk_;
}

void ZelAviChunkIndex::share_with(AVStream& other) const
{
    if (!rebuilt_)
        return;
    const int entries = avformat_index_get_entries_count(stream_);
    for (int entry = 0; entry < entries; ++entry) {
        const AVIndexEntry& indexed = *avformat_index_get_entry(stream_, entry);
        av_add_index_entry(&other, indexed.pos, indexed.timestamp, indexed.size, indexed.min_distance, indexed.flags);
    }
}

bool ZelAviChunkIndex::holds_chunk(const AVIndexEntry& entry)
{
    const std::optional<Chunk> chunk = chunk_at(entry.pos);
    return chunk && chunk->size == entry.size;
}

std::optional<ZelAviChunkIndex::Chunk> ZelAviChunkIndex::chunk_at(int64_t position)
{
    std::array<char, header_size> header{};
    if (position < 0 || read_at(position, header.data(), header_size) != header_size ||
        !is_stream_chunk(header, position))
        return std::nullopt;
    return Chunk{position, qFromLittleEndian<uint32_t>(header.data() + 4)};
}

int64_t ZelAviChunkIndex::read_at(int64_t position, char* bytes, int64_t size)
{
    if (size > block_size)
        return file_.seek(position) ? file_.read(bytes, size) : -1;
    // Small frames lie many to a block: their headers are read from the block last read.
    if (position < block_start_ || position + size > block_start_ + int64_t(block_.size())) {
        block_.resize(std::size_t(block_size));
        const qint64 read = file_.seek(position) ? file_.read(block_.data(), block_size) : -1;
        block_start_ = position;
        block_.resize(std::size_t(std::max<qint64>(0, read)));
    }
    const int64_t held = std::clamp<int64_t>(block_start_ + int64_t(block_.size()) - position, 0, size);
    if (held > 0)
        std::memcpy(bytes, block_.data() + (position - block_start_), std::size_t(held));
    return held;
}

bool ZelAviChunkIndex::is_stream_chunk(std::span<const char> header, int64_t position) const
{
    // "00dc" for compressed video, "00db" for uncompressed, with the stream's number in front.
    return header[0] == number_[0] && header[1] == number_[1] && header[2] == 'd' &&
           (header[3] == 'c' || header[3] == 'b') &&
           position + header_size + int64_t(qFromLittleEndian<uint32_t>(header.data() + 4)) <= file_size_;
}

int64_t ZelAviChunkIndex::data_end()
{
    const int64_t readable = av::readable_size(*input_);
    return readable > 0 ? std::min<int64_t>(readable, file_.size()) : file_.size();
}

int64_t ZelAviChunkIndex::resync(int64_t from)
{
    std::vector<char> block(peeked + header_size);
    for (int64_t at = from; at + header_size <= file_size_; at += peeked) {
        if (!file_.seek(at))
            break;
        const qint64 read = file_.read(block.data(), qint64(block.size()));
        // No header begins within a run of fill, as a lost flash block or a zeroed stretch leaves: it is passed over
        // in large blocks, and holes without a read.
        if (const char fill = block[0];
            read == qint64(block.size()) && (fill == '\0' || fill == '\xff') &&
            std::all_of(block.begin(), block.end(), [fill](char byte) { return byte == fill; })) {
            bool stopped = false;
            at = av::fill_run_end(file_, at, file_size_, fill, {}, stopped) - peeked;
            continue;
        }
        for (qint64 offset = 0; offset + header_size <= read; ++offset) {
            if (is_stream_chunk(std::span(block.data() + offset, header_size), at + offset))
                return at + offset;
        }
    }
    return file_size_;
}

void ZelAviChunkIndex::rebuild()
{
    rebuilt_ = true;
    frames_ = 0;
    last_chunk_ = -1;
    // The flags that the entries give, by the places they point at: each place twice over, plus 1 for a key frame,
    // so that a file of millions of tiny chunks keeps 8 bytes an entry beside the demuxer's own index.
    std::vector<int64_t> listed;
    const int entries = avformat_index_get_entries_count(stream_);
    listed.reserve(std::size_t(entries));
    for (int entry = 0; entry < entries; ++entry) {
        const AVIndexEntry* indexed = avformat_index_get_entry(stream_, entry);
        listed.push_back(std::max<int64_t>(indexed->pos, 0) * 2 + ((indexed->flags & AVINDEX_KEYFRAME) != 0 ? 1 : 0));
    }
    std::sort(listed.begin(), listed.end());

    // The movie's chunks lie in the lists "movi" of the file's RIFF chunks, "AVI " and any "AVIX" after it, maybe
    // grouped in lists "rec "; other lists and chunks are passed over. A header that is none, as where it was
    // overwritten, is passed over up to the next of the stream's chunks. Each chunk found goes into the demuxer's
    // index at once, under the frame it holds, so that nothing is kept for it here.
    int64_t found = 0;
    // Where a header is lost, the entries that point between the end of the last of the stream's chunks before it and
    // the next one found tell how many frames the file lost there: the frames after them keep their places. The lost
    // header may have been taken for one of another chunk first, as where it was overwritten by one that looks like a
    // list, so the entries are counted from that end, not from where the search for the next header began.
    int64_t lost = 0;
    int64_t last_end = 0;
    bool searched = false;
    const auto listed_between = [&](int64_t from, int64_t to) {
        return std::lower_bound(listed.begin(), listed.end(), to * 2) -
               std::lower_bound(listed.begin(), listed.end(), from * 2);
    };
    const auto add = [&](const Chunk& chunk) {
        const auto named = std::lower_bound(listed.begin(), listed.end(), chunk.position * 2);
        const bool key = named != listed.end() && *named / 2 == chunk.position ? (*named & 1) != 0 : key_frame(chunk);
        av_add_index_entry(stream_, chunk.position, chunk.frame, int(chunk.size), 0, key ? AVINDEX_KEYFRAME : 0);
        frames_ = chunk.frame + 1;
        last_chunk_ = chunk.position;
        ++found;
    };
    int64_t at = 0;
    bool in_movie = false;
    // Where the list "movi" ends, as its size tells; a recorder that died may have left the size unwritten, and the
    // movie then runs on to the end of the data.
    int64_t movie_end = file_size_;
    while (at + header_size <= file_size_) {
        std::array<char, 12> header{};
        if (read_at(at, header.data(), 12) < header_size)
            break;
        const uint32_t size = qFromLittleEndian<uint32_t>(header.data() + 4);
        const auto named = [&](const char* name, int from) { return std::memcmp(header.data() + from, name, 4) == 0; };
        if (in_movie && at >= movie_end)
            in_movie = false;
        if (named("RIFF", 0) || (named("LIST", 0) && (named("movi", 8) || named("rec ", 8)))) {
            if (named("movi", 8)) {
                in_movie = true;
                movie_end = size >= 4 && at + header_size + int64_t(size) <= file_size_
                                ? at + header_size + int64_t(size)
                                : file_size_;
            }
            at += 12;
        } else if (named("idx1", 0)) {
            // The index ends the movie of its RIFF chunk; one that the end of the file cut holds no chunk after it,
            // however much its entries look like chunk headers.
            in_movie = false;
            if (at + header_size + int64_t(size) > file_size_)
                break;
            at += header_size + int64_t(size) + (size & 1);
        } else if (is_stream_chunk(std::span(header.data(), header_size), at)) {
            if (std::exchange(searched, false))
                lost += listed_between(last_end, at);
            add({at, size, found + lost});
            at += header_size + size + (size & 1);
            last_end = at;
        } else if (in_movie && (!std::isalnum(uchar(header[0])) || at + header_size + int64_t(size) > file_size_)) {
            searched = true;
            at = resync(at + 1);
        } else {
            at += header_size + int64_t(size) + (size & 1);
        }
    }
    qCDebug(chunk_index_log, "The AVI index of %d entries was read anew from %lld chunks", entries,
            static_cast<long long>(found));
}

bool ZelAviChunkIndex::key_frame(const Chunk& chunk)
{
    const AVCodecParameters& codec = *stream_->codecpar;
    if (const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec.codec_id);
        descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY))
        return true;
    if (codec.codec_id != AV_CODEC_ID_MPEG4 && codec.codec_id != AV_CODEC_ID_H264)
        return false;
    std::vector<uint8_t> data(std::size_t(std::min(chunk.size, peeked)));
    if (read_at(chunk.position + header_size, reinterpret_cast<char*>(data.data()), int64_t(data.size())) !=
        int64_t(data.size()))
        return false;
    if (codec.codec_id == AV_CODEC_ID_MPEG4)
        return mpeg4_picture_type(data) == Mpeg4PictureType::intra;
    return ZelH264Units(std::span(codec.extradata, std::size_t(std::max(0, codec.extradata_size)))).starts_afresh(data);
}
