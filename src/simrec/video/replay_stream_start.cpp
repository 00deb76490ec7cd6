// The first frame's time in a transport stream. The demuxer takes the stream's start from the first stamp it reads,
// and its handling of the clock's wrap from the first decoding stamp: where bytes overwrote the header of the first
// picture's packet, every frame would stand as far from its time as the broken stamp lies from the right one, or the
// whole file a wrap of the clock away. The first packets' decoding stamps tell the start instead: at a constant rate
// each lies a frame after the one before, so that the stamps that most of them agree on are those of the stream.

#include "simrec/video/replay_pipeline.h"

#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(start_log, "zel.video.replay", QtWarningMsg)

/// The packets read from the file's start to find where its stamps begin.
constexpr int start_packets = 48;
/// Nor more of the file than this, as where the video's packets lie far apart among those of other streams.
constexpr int64_t start_bytes = int64_t(16) << 20;
/// A picture is shown at most this many frames after it is decoded.
constexpr int64_t longest_delay = 17;
/// The packets read at most where the first is no key frame, to find three key frames that tell the group's length.
constexpr std::size_t longest_search = 256;

struct Read {
    int64_t pts = AV_NOPTS_VALUE;
    int64_t dts = AV_NOPTS_VALUE;
    int64_t pos = -1;
    bool key = false;
    /// H.264, where the first packet read is no key frame: its picture's order, counted as though an IDR picture was
    /// lost right before the first one.
    std::optional<int64_t> order;
};

/// Reads the file through the demuxer's own reader up to a limit, where it ends: a read of the demuxer, which goes
/// on until a packet of any stream is whole, stays within that limit however far apart its packets lie. It begins at
/// the file's first byte.
class LimitedReader {
public:
    LimitedReader(AVIOContext& file, int64_t limit) : file_(file), limit_(limit)
    {
        constexpr int size = 32 * 1024;
        auto* buffer = static_cast<uint8_t*>(av_malloc(size));
        if (buffer)
            reader_ = avio_alloc_context(buffer, size, 0, this, read, nullptr, seek);
        if (reader_)
            reader_->seekable = AVIO_SEEKABLE_NORMAL;
        else
            av_free(buffer);
    }
    ~LimitedReader()
    {
        if (reader_)
            av_freep(&reader_->buffer);
        avio_context_free(&reader_);
    }
    LimitedReader(const LimitedReader&) = delete;
    LimitedReader& operator=(const LimitedReader&) = delete;

    AVIOContext* get() const { return reader_; }

private:
    static int read(void* opaque, uint8_t* buffer, int size)
    {
        auto& self = *static_cast<LimitedReader*>(opaque);
        const int64_t left = self.limit_ - self.at_;
        if (left <= 0)
            return AVERROR_EOF;
        if (avio_tell(&self.file_) != self.at_ && avio_seek(&self.file_, self.at_, SEEK_SET) < 0)
            return AVERROR(EIO);
        const int read = avio_read(&self.file_, buffer, int(std::min<int64_t>(size, left)));
        if (read <= 0)
            return read == 0 ? AVERROR_EOF : read;
        self.at_ += read;
        return read;
    }
    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        auto& self = *static_cast<LimitedReader*>(opaque);
        const int64_t size = avio_size(&self.file_);
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return size < 0 ? size : std::min(size, self.limit_);
        case SEEK_SET: break;
        case SEEK_CUR: offset += self.at_; break;
        case SEEK_END:
            if (size < 0)
                return size;
            offset += std::min(size, self.limit_);
            break;
        default: return AVERROR(EINVAL);
        }
        if (offset < 0)
            return AVERROR(EINVAL);
        self.at_ = offset;
        return offset;
    }

    AVIOContext& file_;
    const int64_t limit_;
    int64_t at_ = 0;
    AVIOContext* reader_ = nullptr;
};

/// How many of the first packets read are key frames, up to three.
std::size_t keys_among(const std::vector<Read>& read)
{
    return std::size_t(std::min<std::ptrdiff_t>(3, std::ranges::count_if(read, [](const Read& r) { return r.key; })));
}

/// Whether the file was cut at its start, as where a recording joined a stream late: it begins inside a packet, or
/// inside a picture, where packets of the video's stream, `pid`, come before the first one read, which lies at `first`
/// in the file. The pictures before it were then cut off, not lost within the file.
bool cut_at_start(AVIOContext& file, int64_t first, int pid)
{
    // The packets of 188 bytes, or of 192 or 204 with their time code or check bytes, begin where the sync bytes
    // repeat at their distance, for four packets on.
    constexpr std::size_t sync_bytes = 4 * 204;
    if (first <= 0 || first >= start_bytes || avio_seek(&file, 0, SEEK_SET) < 0)
        return false;
    std::vector<uint8_t> bytes(std::size_t(first) + sync_bytes);
    const int read = avio_read(&file, bytes.data(), int(bytes.size()));
    bytes.resize(std::size_t(std::max(read, 0)));
    for (const std::size_t size : {188, 192, 204}) {
        for (std::size_t sync = 0; sync < size && sync + 3 * size < bytes.size(); ++sync) {
            const auto synced = [&](std::size_t at) { return bytes[at] == 0x47; };
            if (!synced(sync) || !synced(sync + size) || !synced(sync + 2 * size) || !synced(sync + 3 * size))
                continue;
            // The time code of a packet of 192 bytes comes before its sync byte.
            if (sync != (size == 192 ? 4 : 0))
                return true;
            for (std::size_t at = sync; at < std::size_t(first) && at + 4 <= bytes.size(); at += size) {
                const bool unit_start = bytes[at + 1] & 0x40;
                const bool payload = bytes[at + 3] & 0x10;
                if (!synced(at) || ((bytes[at + 1] & 0x1f) << 8 | bytes[at + 2]) != pid || !payload)
                    continue;
                return !unit_start;
            }
            return false;
        }
    }
    return false;
}

/// The first three key frames read, where they come at a steady distance, as in groups of a fixed length: their
/// places among the packets read, the frames of a group by their stamps, and how many pictures read before the second
/// one are shown before the first. The stamps tell the distance rather than the packets between: in an open group,
/// the pictures shown before a key frame are decoded after it, so that the packets between key frames vary in number.
struct SteadyKeys {
    std::array<std::size_t, 3> places{};
    std::size_t group = 0;
    std::size_t shown_before = 0;
};

std::optional<SteadyKeys> steady_keys(const std::vector<Read>& read, int64_t frame)
{
    SteadyKeys steady;
    auto& keys = steady.places;
    std::size_t found = 0;
    for (std::size_t at = 0; at < read.size() && found < keys.size(); ++at) {
        if (read[at].key)
            keys[found++] = at;
    }
    if (found < keys.size() || frame <= 0)
        return std::nullopt;
    for (const std::size_t key : keys) {
        if (read[key].pts == AV_NOPTS_VALUE)
            return std::nullopt;
    }
    // The first distance, to the nearest whole frame, is the one that the next must keep.
    const int64_t distance = read[keys[1]].pts - read[keys[0]].pts;
    const int64_t frames = (distance + frame / 2) / frame;
    if (frames <= 0 || std::abs(read[keys[2]].pts - read[keys[1]].pts - distance) > frame / 2)
        return std::nullopt;
    steady.group = std::size_t(frames);
    const int64_t first_key = read[keys[0]].pts;
    steady.shown_before =
        std::size_t(std::count_if(read.begin(), read.begin() + std::ptrdiff_t(keys[1]),
                                  [&](const Read& r) { return r.pts != AV_NOPTS_VALUE && r.pts < first_key; }));
    return steady;
}

/// Where the damage took the first picture's packets whole, and with them the key frame that begins the stream, the
/// first packet read is no key frame. Where the key frames after it come at a steady distance, the group that the lost
/// picture began is as long as the others, and began as many frames before the first key frame read. A stream that
/// merely begins within a group, as one cut at its start, keeps the times its stamps give.
std::optional<int64_t> start_of_cut_group(const std::vector<Read>& read, int64_t frame)
{
    if (read.empty() || read[0].key)
        return std::nullopt;
    const std::optional<SteadyKeys> steady = steady_keys(read, frame);
    if (!steady || steady->shown_before >= steady->group)
        return std::nullopt;
    // Only the key frame is missing: the pictures read up to the second key frame are shown a frame apart from the one
    // after it on, with none left out between them, as none is where the cut took more than the first picture.
    const int64_t lost = read[steady->places[0]].pts - int64_t(steady->group) * frame;
    std::vector<int64_t> shown;
    for (std::size_t at = 0; at < steady->places[1]; ++at)
        shown.push_back(read[at].pts);
    std::sort(shown.begin(), shown.end());
    int64_t next = lost + frame;
    for (const int64_t pts : shown) {
        if (std::abs(pts - next) > frame / 2)
            return std::nullopt;
        next = pts + frame;
    }
    return lost;
}

/// In H.264, where the first picture read is the first after an IDR picture, as its `frame_num` tells, the IDR picture
/// was lost: the orders of the pictures read up to the next key frame count from that picture's, 0, by one step a
/// frame, and it was shown as many frames before the first of them shown as that one's order tells. The numbers wrap,
/// in many encoders' streams every 16 reference pictures, so that a picture further on in its group may carry the same
/// number: where the key frames come at a steady distance, the group that lost its IDR picture lacks that one alone.
std::optional<int64_t> start_before_lost_idr(const std::vector<Read>& read, int64_t frame)
{
    if (read.empty() || read[0].key || !read[0].order)
        return std::nullopt;
    if (const auto steady = steady_keys(read, frame); steady && steady->shown_before + 1 != steady->group)
        return std::nullopt;
    int64_t step = 0;
    const Read* first_shown = &read[0];
    for (std::size_t at = 0; at < read.size() && !read[at].key; ++at) {
        if (!read[at].order || read[at].pts == AV_NOPTS_VALUE)
            return std::nullopt;
        step = std::gcd(step, *read[at].order - *read[0].order);
        if (*read[at].order < *first_shown->order)
            first_shown = &read[at];
    }
    if (step <= 0 || *first_shown->order <= 0 || *first_shown->order % step != 0)
        return std::nullopt;
    return first_shown->pts - *first_shown->order / step * frame;
}

/// Whether the first packet read keeps stamps of its own although the others place it elsewhere: where the picture or
/// pictures after it were lost, as with a packet of the container that merged them into it, every packet after it
/// lies those frames earlier in the file than its stamps. Its stamps then lie exactly on the steps of the frames,
/// whole frames before where the others place the first, and it is shown before all of them, no later than a decoder
/// holds a picture back. Its stamps are also `framed` as an encoder writes them: zeros can read as a stamp on those
/// steps where the stream's clock began a few frames before its first picture.
bool sound_before_lost(const Read& first, bool framed, int64_t first_dts, int64_t frame, int64_t start)
{
    if (!framed || first.dts == AV_NOPTS_VALUE || first.pts == AV_NOPTS_VALUE || first.dts >= first_dts ||
        first.pts >= start || first.pts < first.dts || first.pts - first.dts > longest_delay * frame)
        return false;
    const int64_t gap = first_dts - first.dts;
    const int64_t frames = (gap + frame / 2) / frame;
    return frames >= 1 && frames <= longest_delay && std::abs(gap - frames * frame) <= frame / 50;
}

int64_t median(std::vector<int64_t> values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

/// The place of a first picture whose stamps were broken, in a stream whose frames last differently.
struct Placed {
    int64_t pts = AV_NOPTS_VALUE;
    int64_t dts = AV_NOPTS_VALUE;
};

/// The system clock's stamp that the packet at `pos` carries, in 90 kHz, where it carries one.
std::optional<int64_t> clock_at(AVIOContext& file, int64_t pos)
{
    std::array<uint8_t, 16> bytes{};
    if (pos < 0 || avio_seek(&file, pos, SEEK_SET) < 0 || avio_read(&file, bytes.data(), int(bytes.size())) != 16)
        return std::nullopt;
    // A packet of 192 bytes begins with its time code.
    const std::size_t at = bytes[0] == 0x47 ? 0 : bytes[4] == 0x47 ? 4 : bytes.size();
    if (at + 12 > bytes.size() || !(bytes[at + 3] & 0x20) || bytes[at + 4] < 7 || !(bytes[at + 5] & 0x10))
        return std::nullopt;
    const uint8_t* clock = &bytes[at + 6];
    return int64_t(clock[0]) << 25 | int64_t(clock[1]) << 17 | int64_t(clock[2]) << 9 | int64_t(clock[3]) << 1 |
           clock[4] >> 7;
}

/// Whether the stamps in the header of the video packet that begins at `pos` keep the fixed bits around them: bytes
/// overwritten with zeros or ones, as damage leaves them, break those bits, while stamps that an encoder wrote keep
/// them however far apart they lie.
bool stamps_framed(AVIOContext& file, int64_t pos)
{
    std::array<uint8_t, 192> bytes{};
    if (pos < 0 || avio_seek(&file, pos, SEEK_SET) < 0 || avio_read(&file, bytes.data(), int(bytes.size())) != 192)
        return false;
    // A packet of 192 bytes begins with its time code.
    const std::size_t at = bytes[0] == 0x47 ? 0 : bytes[4] == 0x47 ? 4 : bytes.size();
    if (at + 188 > bytes.size() || !(bytes[at + 1] & 0x40))
        return false;
    const std::size_t payload = at + 4 + ((bytes[at + 3] & 0x20) ? 1 + std::size_t(bytes[at + 4]) : 0);
    if (payload + 19 > at + 188 || bytes[payload] != 0 || bytes[payload + 1] != 0 || bytes[payload + 2] != 1 ||
        (bytes[payload + 3] & 0xf0) != 0xe0)
        return false;
    const int present = bytes[payload + 7] >> 6;
    const auto framed = [&](std::size_t stamp, int prefix) {
        return bytes[stamp] >> 4 == prefix && (bytes[stamp] & 1) && (bytes[stamp + 2] & 1) && (bytes[stamp + 4] & 1);
    };
    if (present == 2)
        return framed(payload + 9, 0x2);
    return present == 3 && framed(payload + 9, 0x3) && framed(payload + 14, 0x1);
}

/// Whether a stamp of 90 kHz lies where the system clock of its packet lets it: not before that clock, and within
/// the longest time that a decoder holds a picture. A stamp lost a second or more before the next, by its frames' own
/// pause, then stays, where a broken one cannot.
bool told_by_clock(int64_t stamp, std::optional<int64_t> clock)
{
    constexpr int64_t wrap = int64_t(1) << 33;
    constexpr int64_t longest_hold = 10 * 90000;
    if (!clock || stamp == AV_NOPTS_VALUE)
        return false;
    int64_t ahead = (stamp - *clock) & (wrap - 1);
    if (ahead >= wrap / 2)
        ahead -= wrap;
    return ahead >= 0 && ahead <= longest_hold;
}

/// Where frames last differently, the packets after the first tell its place where they keep to their order: the
/// first picture, a key frame, is decoded before all others and shown before them, within a second, or further before
/// where the system clock of its packet, `clock`, tells so, or, where that packet carries none, where its stamps are
/// `framed` as an encoder writes them. Where its stamps do not, it is shown the shortest time between theirs before the
/// first of them, and decoded no later.
std::optional<Placed> place_uneven_first(const std::vector<Read>& read, int64_t second, std::optional<int64_t> clock,
                                         bool framed)
{
    if (read.size() < 8 || !read[0].key || read[1].dts == AV_NOPTS_VALUE)
        return std::nullopt;
    std::vector<int64_t> shown;
    for (std::size_t at = 1; at < read.size(); ++at) {
        const Read& r = read[at];
        if (r.pts == AV_NOPTS_VALUE || r.dts == AV_NOPTS_VALUE || r.pts < r.dts ||
            (at > 1 && (r.dts <= read[at - 1].dts || r.dts - read[at - 1].dts > second)))
            return std::nullopt;
        shown.push_back(r.pts);
    }
    std::sort(shown.begin(), shown.end());
    int64_t gap = INT64_MAX;
    for (std::size_t at = 1; at < shown.size(); ++at) {
        if (shown[at] > shown[at - 1])
            gap = std::min(gap, shown[at] - shown[at - 1]);
    }
    const Read& first = read[0];
    const bool unclocked = !clock && framed;
    const bool sound_dts = first.dts != AV_NOPTS_VALUE && first.dts < read[1].dts &&
                           (read[1].dts - first.dts <= second || told_by_clock(first.dts, clock) || unclocked);
    const bool sound_pts = first.pts != AV_NOPTS_VALUE && first.pts < shown.front() &&
                           (shown.front() - first.pts <= second || told_by_clock(first.pts, clock) || unclocked) &&
                           (!sound_dts || first.pts >= first.dts);
    if ((sound_pts && sound_dts) || gap == INT64_MAX)
        return std::nullopt;
    Placed placed;
    placed.pts = sound_pts ? first.pts : shown.front() - gap;
    placed.dts = sound_dts ? first.dts : std::min(placed.pts, read[1].dts - gap);
    placed.pts = std::max(placed.pts, placed.dts);
    return placed;
}

} // namespace

void ZelReplayPipeline::find_stream_start()
{
    first_stamp_ = {};
    // An HEVC picture keeps the stamps of its own packet too, as an H.264 one does.
    if ((!parsed_stamps_ && !hevc_) || program_stream_video_ != 0 ||
        std::string_view(input_->iformat->name) != "mpegts")
        return;
    const int64_t frame = av_rescale_q(1, av_inv_q(av_d2q(frames_per_second_, 100000)), stream_->time_base);
    AVIOContext* const file = input_->pb;
    const LimitedReader limited(*file, start_bytes);
    if (frame <= 0 || !file || !limited.get())
        return;
    input_->pb = limited.get();
    std::vector<Read> read;
    if (av_seek_frame(input_.get(), stream_->index, 0, AVSEEK_FLAG_BYTE) >= 0) {
        av::Packet packet = av::make_packet();
        std::optional<ZelH264PictureOrder> order;
        if (h264_) {
            order.emplace(
                std::span(stream_->codecpar->extradata, std::size_t(std::max(0, stream_->codecpar->extradata_size))));
            order->restart_after_lost_idr();
        }
        // Where the first packet is no key frame, on until three key frames tell how long a group is.
        const auto wanted = [&] {
            return int(read.size()) < start_packets ||
                   (!read[0].key && read.size() < longest_search && keys_among(read) < 3);
        };
        while (wanted() && av_read_frame(input_.get(), packet.get()) >= 0) {
            if (packet->stream_index == stream_->index) {
                read.push_back(Read{.pts = packet->pts,
                                    .dts = packet->dts,
                                    .pos = packet->pos,
                                    .key = (packet->flags & AV_PKT_FLAG_KEY) != 0});
                if (order && !read[0].key) {
                    const auto picture = order->read(std::span(packet->data, std::size_t(packet->size)));
                    read.back().order = picture ? std::optional(picture->order) : std::nullopt;
                }
            }
            av_packet_unref(packet.get());
        }
    }
    // A file that begins inside a packet or a picture was cut there, and lost no picture within it.
    const bool cut = !read.empty() && !read[0].key && cut_at_start(*file, read[0].pos, stream_->id);
    const std::optional<int64_t> clock = stream_->time_base.den == 90000 && stream_->time_base.num == 1 && !read.empty()
                                             ? clock_at(*file, read[0].pos)
                                             : std::nullopt;
    const bool framed = !read.empty() && stamps_framed(*file, read[0].pos);
    input_->pb = file;
    // The demuxer forgets what it read through the limited reader, and reads on from the file's start.
    av_seek_frame(input_.get(), stream_->index, 0, AVSEEK_FLAG_BYTE);
    // Each packet's decoding stamp, less as many frames as packets came before it, is the first one's.
    std::vector<int64_t> firsts;
    for (std::size_t at = 0; at < read.size(); ++at) {
        if (read[at].dts != AV_NOPTS_VALUE)
            firsts.push_back(read[at].dts - int64_t(at) * frame);
    }
    if (firsts.size() < 8)
        return;
    const int64_t first_dts = median(firsts);
    const auto decoded_at = [&](std::size_t at) { return first_dts + int64_t(at) * frame; };
    const auto sound = [&](std::size_t at) {
        const Read& r = read[at];
        return r.dts != AV_NOPTS_VALUE && std::abs(r.dts - decoded_at(at)) <= frame / 2 && r.pts != AV_NOPTS_VALUE &&
               r.pts >= r.dts && r.pts <= decoded_at(at) + longest_delay * frame;
    };
    // A file of a variable rate does not keep to one frame a packet: there the packets after the first tell its place.
    std::size_t agreeing = 0;
    int64_t start = INT64_MAX;
    std::vector<int64_t> shown;
    // A stream that shows its pictures in the order they are decoded shows each a fixed delay after it.
    std::optional<int64_t> delay;
    bool reordered = false;
    for (std::size_t at = 0; at < read.size(); ++at) {
        if (!sound(at))
            continue;
        ++agreeing;
        start = std::min(start, read[at].pts);
        shown.push_back(read[at].pts);
        reordered = reordered || read[at].pts - read[at].dts != delay.value_or(read[at].pts - read[at].dts);
        delay = delay.value_or(read[at].pts - read[at].dts);
    }
    // A first picture whose stamps were broken takes the place that the others leave free: the one before all of
    // theirs, where it can be shown that early, as the key frame that begins the stream, or else the first place
    // between theirs that none of them holds. Where the damage took the picture with it, the frames after it still
    // keep their times. In a stream that shows its pictures in the order they are decoded, the first one's place is
    // its decoding stamp and the delay, however many pictures after it lost their stamps too.
    if (agreeing * 4 < read.size() * 3) {
        const int64_t second = std::max<int64_t>(1, av_rescale_q(1, AVRational{1, 1}, stream_->time_base));
        const std::optional<Placed> placed = place_uneven_first(read, second, clock, framed);
        if (!placed)
            return;
        start = placed->pts;
        first_stamp_ = FirstStamp{
            .pos = read[0].pos, .pts = read[0].pts, .dts = read[0].dts, .sound_pts = start, .sound_dts = placed->dts};
    } else if (!sound(0) && sound_before_lost(read[0], framed, first_dts, frame, start)) {
        start = read[0].pts;
    } else if (!sound(0)) {
        std::sort(shown.begin(), shown.end());
        int64_t pts = reordered ? start - frame : first_dts + delay.value_or(0);
        if (pts < first_dts) {
            pts = start;
            for (const int64_t taken : shown) {
                if (taken > pts)
                    break;
                pts = taken + frame;
            }
        }
        start = std::min(start, pts);
        first_stamp_ = FirstStamp{
            .pos = read[0].pos, .pts = read[0].pts, .dts = read[0].dts, .sound_pts = pts, .sound_dts = first_dts};
    }
    // In HEVC the pictures that lead a key frame, shown before it, may be those of a group that the file lacks, as in
    // a copy begun at that key frame: their stamps do not move the start there. A file that begins within a group
    // keeps the earliest stamp read, and a first picture lost whole, or one whose stamps broke, still moves it, as in
    // any stream.
    if (hevc_ && !first_stamp_ && read[0].key)
        start = start_pts_;
    // H.264 tells by its pictures' numbers that only the first picture is missing, other streams by the steady
    // distance of their key frames.
    const auto lost_start = [&] {
        return h264_ ? start_before_lost_idr(read, frame) : start_of_cut_group(read, frame);
    };
    if (const std::optional<int64_t> lost = cut ? std::nullopt : lost_start())
        start = std::min(start, *lost);
    if (start == start_pts_)
        return;
    qCDebug(start_log, "The stream's stamps begin at %g s, not at %g s as its first stamp has it",
            double(start) * av_q2d(stream_->time_base), double(start_pts_) * av_q2d(stream_->time_base));
    if (stream_->duration != AV_NOPTS_VALUE && stream_->duration > 0 && start_pts_ + stream_->duration > start)
        stream_->duration = start_pts_ + stream_->duration - start;
    start_pts_ = start;
    stream_->start_time = start;
}

void ZelReplayPipeline::restamp_first(AVPacket& packet) const
{
    if (!first_stamp_ || packet.pos != first_stamp_->pos)
        return;
    if (packet.pts == first_stamp_->pts)
        packet.pts = first_stamp_->sound_pts;
    if (packet.dts == first_stamp_->dts)
        packet.dts = first_stamp_->sound_dts;
}

// Where the demuxer of a container tells no start, as that of NUT, whose first packet has no decoding stamp where
// B-frames follow it, the frame shown first begins the stream: the one with the lowest presentation stamp among the
// first packets, as the demuxers of other containers take it. A raw stream's stamps, which its parser counts, begin
// at 0.
int64_t ZelReplayPipeline::first_shown_stamp()
{
    AVIOContext* const file = input_->pb;
    if ((input_->iformat->flags & (AVFMT_NOTIMESTAMPS | AVFMT_GENERIC_INDEX)) || parsed_stamps_ || !file)
        return 0;
    const LimitedReader limited(*file, start_bytes);
    if (!limited.get())
        return 0;
    input_->pb = limited.get();
    int64_t lowest = AV_NOPTS_VALUE;
    if (av_seek_frame(input_.get(), stream_->index, 0, AVSEEK_FLAG_BYTE) >= 0) {
        av::Packet packet = av::make_packet();
        for (int read = 0; read < start_packets && av_read_frame(input_.get(), packet.get()) >= 0;
             av_packet_unref(packet.get())) {
            if (packet->stream_index != stream_->index)
                continue;
            ++read;
            if (packet->pts != AV_NOPTS_VALUE && (lowest == AV_NOPTS_VALUE || packet->pts < lowest))
                lowest = packet->pts;
        }
    }
    input_->pb = file;
    av_seek_frame(input_.get(), stream_->index, 0, AVSEEK_FLAG_BYTE);
    return lowest == AV_NOPTS_VALUE ? 0 : lowest;
}
