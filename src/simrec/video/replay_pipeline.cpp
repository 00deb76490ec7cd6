#include "simrec/video/replay_pipeline.h"

#include "platform/file_mark.h"
#include "simrec/video/avi_movie_cut.h"
#include "simrec/video/bounded_input.h"
#include "simrec/video/mpeg4_pictures.h"
#include "simrec/video/seek_profile.h"
#include "simrec/video/zero_tail.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <numeric>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <utility>

namespace {

/// The stream's frame rate. The demuxer measures an average over the part of the file that it read, which in a file
/// cut short, whose length it guesses, can be a little off; where that average lies near the rate that the stream
/// states, the stated one is exact. Far from it, the stated rate is that of the fields or of the time base, and the
/// average holds.
std::optional<double> measured_frame_rate(const AVStream& stream)
{
    const auto valid = [](AVRational rate) { return rate.num > 0 && rate.den > 0; };
    const AVRational average = stream.avg_frame_rate;
    const AVRational stated = stream.r_frame_rate;
    if (valid(average) && valid(stated) && std::abs(av_q2d(average) / av_q2d(stated) - 1.0) < 0.1)
        return av_q2d(stated);
    if (valid(average))
        return av_q2d(average);
    if (valid(stated))
        return av_q2d(stated);
    return std::nullopt;
}

/// MPEG-1 and MPEG-2 pictures are shown at the rate of their sequence header or, where flags repeat fields, more
/// slowly, as film of 23.976 frames a second in a stream of 29.97: the rate measured holds unless it is faster, as
/// where a file of a few pictures left the demuxer too little to measure and it took their fields for frames.
std::optional<double> frame_rate(const AVStream& stream)
{
    const std::optional<double> measured = measured_frame_rate(stream);
    const AVCodecParameters& parameters = *stream.codecpar;
    if (parameters.codec_id != AV_CODEC_ID_MPEG1VIDEO && parameters.codec_id != AV_CODEC_ID_MPEG2VIDEO)
        return measured;
    const std::optional<AVRational> header =
        mpeg_sequence_rate(std::span(parameters.extradata, std::size_t(std::max(0, parameters.extradata_size))));
    if (header && (!measured || *measured > av_q2d(*header) * 1.1))
        return av_q2d(*header);
    return measured;
}

/// The rate of the frames that an AVI stream's index holds, where it is slower than that of the stream's time base: a
/// muxer that was given a finer time base than the frames', as in a copy from MP4, writes an empty chunk for each tick
/// that no frame takes, so that the demuxer's rate is that of the ticks, and the entries of the chunks with data step
/// by a whole number of them. Those empty chunks drop no frame; where more follow a frame, they do.
std::optional<double> avi_frame_rate(AVStream& stream)
{
    const AVRational base = stream.time_base;
    const int entries = avformat_index_get_entries_count(&stream);
    if (base.num <= 0 || base.den <= 0 || entries < 2)
        return std::nullopt;
    int64_t step = 0;
    std::optional<int64_t> last;
    for (int entry = 0; entry < entries && step != 1; ++entry) {
        const AVIndexEntry* indexed = avformat_index_get_entry(&stream, entry);
        if (indexed->size <= 0)
            continue;
        if (last && indexed->timestamp > *last)
            step = std::gcd(step, indexed->timestamp - *last);
        last = indexed->timestamp;
    }
    if (step <= 1)
        return std::nullopt;
    return double(base.den) / (double(base.num) * double(step));
}

Q_LOGGING_CATEGORY(replay_log, "zel.video.replay", QtWarningMsg)

/// Steps beyond this many frames seek instead of decoding every frame between.
constexpr int longest_decoded_step = 250;
/// The decoder's threads, each decoding a frame of its own: as many as the machine has processors, from 8 to 16. A
/// seek decodes every frame that others refer to from the key frame on, one after the other, each taking up rows of the
/// one before as they are done: more threads keep more of them under way, though each one more makes the decoder hold
/// back one frame more before it gives the first.
int decoder_threads()
{
    static const int threads = std::clamp(int(std::thread::hardware_concurrency()), 8, 16);
    return threads;
}
/// The frames that a seek holds at once beyond those that decoding the first frame held: the reference pictures of
/// the B-frames that it decodes on the way to its target. Buffers that are free already count among them.
constexpr int frames_beyond_opening = 4;
/// More frames than a decoder holds at once, with all its threads and its reordering.
constexpr int longest_damaged_run = 64;
/// More B-frames in a row than an MPEG-2 encoder sends.
constexpr int64_t longest_b_run = 16;
/// More H.264 pictures in a row than are shown before one decoded ahead of them: a decoder's picture buffer.
constexpr std::size_t longest_reorder = 16;
/// HEVC pictures kept at most from a decoder that awaits a random-access picture: twice the longest distance between
/// them that encoders choose by default. A stream that refreshes its pictures gradually has none after its first.
constexpr int longest_random_access_wait = 500;
/// H.264 pictures of a program stream held at most for a stamp that tells the place of their group.
constexpr std::size_t longest_unplaced_group = 600;
/// Packets at the start of a file without any presentation stamp after which it is taken to have none.
constexpr int longest_unstamped_run = 16;
/// The packets of video with stamps whose order tells whether a program stream's stamps run backwards, and the
/// packets read at most to find them.
constexpr int stamps_compared = 16;
constexpr int longest_backwards_test = 256;
/// For a seek: from the file's first byte.
constexpr int64_t first_byte = INT64_MIN;
/// A step back that counts the frames decoded lands at most this many key frames before the frame shown.
constexpr std::size_t most_keys_stepped_back = 512;
/// Times closer than this are the same; far below any frame's duration.
constexpr double time_slack = 1e-7;
/// Seconds that a forward seek decodes on from the frame shown when the demuxer's index may lack key frames between.
constexpr double unindexed_reach = 1.0;
/// A seek waits this long at most for the scan of the key frames to pass its target: about what a search of a
/// transport stream by its stamps costs when it lands late and tries again.
constexpr std::chrono::milliseconds longest_scan_wait{40};
/// Packets and bytes that a seek reads on from where it lands to find the next stamps of the container.
constexpr std::size_t longest_landing = 1024;
constexpr int64_t largest_landing = 16 << 20;
/// The longest header of a program stream's packet up to the mark of its stamps: MPEG-1 allows 16 stuffing bytes.
constexpr int longest_packet_header = 6 + 16 + 2 + 1;
/// How many of a frame's last bytes are compared with those of the file to tell that it ends there. One that only ends
/// alike is still shown unless the decoder had to conceal it.
constexpr int tail_compared = 16;

/// Marks the packet whose data end where a program stream's video ends in its file, as it was read.
char video_end_mark = 0;

/// The stamps that the header of an MPEG program stream's packet holds.
enum class HeaderStamps { none, presentation, both };

/// The stamps that the packet of an MPEG program stream that begins with the data, at its start code, holds; none
/// where the data is no such packet.
std::optional<HeaderStamps> header_stamps(std::span<const uint8_t> header)
{
    if (header.size() < 7 || header[0] != 0 || header[1] != 0 || header[2] != 1 ||
        !(header[3] == 0xbd || (header[3] >= 0xc0 && header[3] <= 0xef)))
        return std::nullopt;
    constexpr std::array<HeaderStamps, 4> flagged = {HeaderStamps::none, HeaderStamps::none, HeaderStamps::presentation,
                                                     HeaderStamps::both};
    // MPEG-2: the flags tell.
    if ((header[6] & 0xc0) == 0x80)
        return header.size() > 7 ? std::optional(flagged[header[7] >> 6]) : std::nullopt;
    // MPEG-1: stuffing, the decoder's buffer size, then the stamps or a mark that there are none.
    std::size_t at = 6;
    while (at < header.size() && header[at] == 0xff && at < 6 + 16)
        ++at;
    if (at < header.size() && (header[at] & 0xc0) == 0x40)
        at += 2;
    if (at >= header.size())
        return std::nullopt;
    return (header[at] & 0xe0) == 0x20 ? flagged[header[at] >> 4 & 3] : HeaderStamps::none;
}

/// The packet brings the decoder a new configuration beside its data. Other side data, such as the stream identifier
/// that a transport stream's demuxer gives every packet, leave the decoder as it is.
bool reconfigures(const AVPacket& packet)
{
    return av_packet_get_side_data(&packet, AV_PKT_DATA_NEW_EXTRADATA, nullptr) ||
           av_packet_get_side_data(&packet, AV_PKT_DATA_PARAM_CHANGE, nullptr);
}

} // namespace

ZelReplayPipeline::ZelReplayPipeline(std::shared_ptr<ZelVideoClock> clock, ZelVideoCounters& counters, Show show)
    : clock_(std::move(clock)), counters_(counters), show_(std::move(show))
{
}

ZelReplayPipeline::~ZelReplayPipeline()
{
    leaving_ = true;
    worker_.finish();
}

bool ZelReplayPipeline::leaving() const
{
    return leaving_ || (outer_leaving_ && *outer_leaving_ > own_leaving_);
}

bool ZelReplayPipeline::gives_way()
{
    if (!leaving())
        return false;
    gave_way_ = true;
    return true;
}

AVIOInterruptCB ZelReplayPipeline::give_up()
{
    return {[](void* opaque) { return int(static_cast<ZelReplayPipeline*>(opaque)->gives_way()); }, this};
}

int ZelReplayPipeline::open(const QString& path, double at)
{
    if (std::exchange(open_tried_, true))
        return unreadable;
    opening_ = true;
    const auto opening_ends = qScopeGuard([this] { opening_ = false; });
    // Only a file on a disk is replayed: a pipe without a writer would keep the opening waiting for ever, a device can
    // be read without end, and a name that is no file's may name a protocol that reads from elsewhere.
    if (!QFileInfo(path).isFile())
        return unreadable;
    opened_mark_ = platform::file_mark(path);
    // The demuxer's reads end with the pipeline, as where it looks for its next packet through a long run of fill.
    AVFormatContext* context = avformat_alloc_context();
    if (context) {
        context->interrupt_callback = {
            [](void* pipeline) { return int(static_cast<ZelReplayPipeline*>(pipeline)->reads_end()); }, this};
    }
    if (const int error = av::open_input(&context, path); error < 0) {
        qCDebug(replay_log, "Cannot open '%s': %s", qUtf8Printable(path), qUtf8Printable(av::error_text(error)));
        return unreadable;
    }
    input_.reset(context);
    path_ = path;
    // Past the opening, whose reads stop at a run of fill among the first packets.
    const auto pass_runs_later = qScopeGuard([this] { av::pass_runs_of_fill(*input_); });
    if (avformat_find_stream_info(context, nullptr) < 0)
        return unreadable;
    const AVIOInterruptCB gives_up = give_up();
    av::read_through_fill(*context, &gives_up);
    const int index = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return index == AVERROR_STREAM_NOT_FOUND ? no_video : unreadable;
    stream_ = context->streams[index];
    index_stamps_ = {};
    if (!context->pb || !(context->pb->seekable & AVIO_SEEKABLE_NORMAL))
        return not_seekable;
    avi_index_ = std::make_unique<ZelAviChunkIndex>(path, *context, *stream_);
    if (std::string_view(context->iformat->name) == "avi") {
        // Unbuffered: the few headers read are all it needs, also where a run of fill breaks them.
        QFile file(path);
        avi_movie_cut_ = file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && avi_movie_cut(file);
    }
    // The worker alone drives the decoder; the decoder's own threads share each frame's work, so that a seek, which
    // decodes from the key frame on, stays short.
    decoder_ = av::open_decoder(*stream_, decoder_threads());
    if (!decoder_)
        return unreadable;
    for (int other = 0; other < int(context->nb_streams); ++other) {
        if (other != index)
            context->streams[other]->discard = AVDISCARD_ALL;
    }
    // A demuxer that finds its place by its stamps, which may jump, or that adds to its index what it reads, knows
    // only some of the key frames.
    complete_index_ = !(context->iformat->flags & (AVFMT_GENERIC_INDEX | AVFMT_TS_DISCONT));
    const AVCodecID codec = stream_->codecpar->codec_id;
    parsed_stamps_ = !complete_index_ &&
                     (codec == AV_CODEC_ID_MPEG1VIDEO || codec == AV_CODEC_ID_MPEG2VIDEO || codec == AV_CODEC_ID_H264);
    if (parsed_stamps_) {
        file_.setFileName(path);
        if (!file_.open(QIODevice::ReadOnly))
            file_.setFileName(QString());
        // The demuxer numbers a program stream's video by its packets' stream id.
        const int id = stream_->id;
        if (file_.isOpen() && std::string_view(context->iformat->name) == "mpeg" && id >= 0x1e0 && id <= 0x1ef)
            program_stream_video_ = id & 0xff;
        transport_stream_ = file_.isOpen() && std::string_view(context->iformat->name) == "mpegts";
        read_stream_end();
    }
    hevc_ = codec == AV_CODEC_ID_HEVC;
    if (hevc_)
        hevc_units_.emplace(
            std::span(stream_->codecpar->extradata, std::size_t(std::max(0, stream_->codecpar->extradata_size))));
    if (codec == AV_CODEC_ID_H264)
        h264_.emplace(
            std::span(stream_->codecpar->extradata, std::size_t(std::max(0, stream_->codecpar->extradata_size))));
    // The MXF demuxer gives an H.264 picture the temporal offset that the file's index holds for it, which writers
    // leave at 0: its presentation stamp is its decoding stamp.
    if (h264_ && std::string_view(context->iformat->name) == "mxf") {
        picture_order_.emplace(
            std::span(stream_->codecpar->extradata, std::size_t(std::max(0, stream_->codecpar->extradata_size))));
        ranks_.emplace(longest_reorder);
    }
    made_up_stamps_ = (context->iformat->flags & AVFMT_NOTIMESTAMPS) && !parsed_stamps_;
    raw_mpeg2_ = codec == AV_CODEC_ID_MPEG2VIDEO && std::string_view(context->iformat->name) == "mpegvideo";
    raw_mpeg_ = std::string_view(context->iformat->name) == "mpegvideo";
    start_pts_ = stream_->start_time == AV_NOPTS_VALUE ? first_shown_stamp() : stream_->start_time;
    frames_per_second_ = frame_rate(*stream_).value_or(frames_per_second_);
    if (std::string_view(context->iformat->name) == "avi") {
        if (const std::optional<double> held = avi_frame_rate(*stream_); held && *held < frames_per_second_)
            frames_per_second_ = *held;
    }
    find_stream_start();

    unstamped_ = without_stamps() || stamps_run_backwards();
    stamps_joined_ = own_unit_stamps() && stamps_jump_back(start_pts_);
    // A raw stream's demuxer adds to its index what it reads; an AVI file's chunks read as one end in its index.
    if ((context->iformat->flags & AVFMT_GENERIC_INDEX) && std::string_view(context->iformat->name) != "avi") {
        QFile raw(path);
        avi_movie_ = raw.open(QIODevice::ReadOnly) ? ZelAviMovieEnd::find(raw) : std::nullopt;
    }
    // A program stream's packet holds stamps for the first picture that begins in it alone; where pictures are small,
    // the others are placed by their order. Decided before the first picture is sent, so that the frames of every
    // seek are known by their stamps and those before the target can be passed over.
    if (h264_ && program_stream_video_ != 0 && !unstamped_) {
        picture_order_.emplace(
            std::span(stream_->codecpar->extradata, std::size_t(std::max(0, stream_->codecpar->extradata_size))));
        ranks_.emplace(longest_reorder);
    }
    // Such a demuxer searches the file by its stamps on every seek and may land after the key frame wanted; the scan
    // runs beside the first frames and is used as far as it has come. Where the frames are counted, the seeks wait
    // for it. It starts before the first frame is decoded, so that it has come as far as it can by the first seek.
    // The pictures of an H.264 stream without stamps, a raw one or one in an MXF file that has no index yet, as while
    // it is being written, are placed by their order as read up to where the file ended: where whoever plays the file
    // opens it anew once it has been written since, the demuxer and the scan read no further than that, so that the
    // pictures written since are placed in the file opened anew, instead of being left out.
    const int64_t kept_length = h264_ && unstamped_ && opened_anew_when_written_ ? opened_mark_.first : -1;
    av::keep_to_length(*context, kept_length);
    if (!complete_index_ && !(context->iformat->flags & AVFMT_NO_BYTE_SEEK)) {
        key_frames_ = std::make_unique<ZelKeyFrameIndex>(path, stream_->index, stream_->id,
                                                         unstamped_ ? ZelKeyFrameIndex::Order::frame_count
                                                                    : ZelKeyFrameIndex::Order::stamps,
                                                         ZelKeyFrameIndex::default_held_limit, kept_length);
        key_frames_->give_up_waits_while([this] { return gives_way(); });
    }
    if (!open_at(at))
        return unreadable;
    opening_ = false;
    prepared_ = false;
    worker_.start([this](std::unique_lock<std::mutex>& lock) { idle(lock); });
    open_ = true;
    return opened;
}

bool ZelReplayPipeline::play()
{
    if (!open_)
        return false;
    worker_.run([this] {
        if (!playing_) {
            playing_ = true;
            set_anchor();
        }
        return 0;
    });
    return true;
}

// Playing stops without the worker, which may be passing a long run of fill that the demuxer of a Matroska file, a
// program stream or a raw stream cannot be left in the middle of: no frame shows after the pause, and the read goes on
// to the end of the run meanwhile, so that playing, once started again, goes on from the frame shown.
bool ZelReplayPipeline::pause()
{
    if (!open_)
        return false;
    const std::scoped_lock lock(showing_);
    playing_ = false;
    return true;
}

bool ZelReplayPipeline::seek(double seconds, bool caller_leaving)
{
    if (!open_)
        return false;
    return worker_.run([this, seconds, caller_leaving] {
        profile_.begin();
        // Once the seek runs, the caller's own leaving no longer cuts it short: that has ended playing already.
        own_leaving_ = caller_leaving ? 1 : 0;
        const bool found = seek_whole(stamp_at(seconds));
        own_leaving_ = 0;
        set_anchor();
        profile_.end("Seek");
        return found ? 1 : 0;
    }) != 0;
}

bool ZelReplayPipeline::step(int count)
{
    if (!open_)
        return false;
    return worker_.run([this, count] {
        profile_.begin();
        // A step that runs before the frame after the one shown was decoded ahead decodes it itself.
        ended_by_stamps_ = false;
        bool found = true;
        if (count < 0 || count > longest_decoded_step) {
            // A transport stream's steps back count the frames as playing shows them where the packets' stamps
            // cannot: where they repeat, as in recordings joined, or where the count met a broken one. Otherwise they
            // count the stamps of the packets, and where those do not tell, in frames of the one shown, which a gap in
            // the stamps does not lengthen.
            const bool back = count < 0 && own_unit_stamps();
            const std::optional<int64_t> counted = back && stamps_joined_ ? std::nullopt : counted_stamp(count);
            const bool as_played = back && (stamps_joined_ || !counted || frame_stamps().met_broken_stamp());
            found = (as_played && step_back_as_played(-int64_t(count))) ||
                    seek_whole(counted ? *counted : stamp_at(step_target(count)));
        } else {
            // As a seek: where leaving cut a read short before the frame counted, the step failed on the frame reached.
            gave_way_ = false;
            std::optional<Decoded> last;
            int stepped = 0;
            for (; stepped < count; ++stepped) {
                std::optional<Decoded> decoded = next_ ? std::exchange(next_, std::nullopt) : decode_next();
                if (!decoded)
                    break;
                last = std::move(decoded);
            }
            found = (last.has_value() || count == 0) && !(gave_way_ && stepped < count);
            if (last)
                show(std::move(*last));
        }
        set_anchor();
        profile_.end("Step");
        return found ? 1 : 0;
    }) != 0;
}

// Playing shows the frames in the order that the decoder gives them, less those whose stamps it takes for broken: the
// frames decoded from a key frame on are those, each known by the place of its packet. The first frames after a key
// frame landed on are judged without those before them, so the count begins at the key frame after it; from the
// file's first byte it begins as playing does. Each try lands further back, and the frame counted is decoded anew.
bool ZelReplayPipeline::step_back_as_played(int64_t count)
{
    if (shown_place_ < 0 || count <= 0)
        return false;
    // A frame is known by its packet's place and its time: the decoder gives the last frame of some streams, as it
    // empties at the end, the place of the packet before.
    struct Known {
        int64_t place = -1;
        double time = 0.0;
        bool is(const Decoded& decoded, double near) const
        {
            return decoded.frame->pkt_pos == place && std::abs(decoded.time - time) < near;
        }
    };
    const Known shown{shown_place_, shown_time_};
    const double near = 0.5 / frames_per_second_;
    after_shown_ = false;
    // The first frame from the file's first byte is the one that opening shows. The choice between a frame's stamps
    // is made anew, as by playing from the start: what the frames decoded since told, as a damaged stamp that they
    // passed, would place the frames near it otherwise than playing did.
    const auto land = [&](int64_t place) {
        stamps_ = {};
        return place == first_byte ? decode_from(first_byte, start_pts_) : decode_from_place(place);
    };
    // Each frame decoded from the place landed on, up to the frame shown and the few that reordering holds before it,
    // goes to `met` until it takes one.
    const auto decode_through = [&](int64_t landing, const auto& met) {
        std::size_t after = 0;
        for (std::optional<Decoded> decoded = land(landing); decoded;
             decoded = next_ ? std::exchange(next_, std::nullopt) : decode_next()) {
            if (met(*decoded))
                return true;
            if (decoded->frame->pkt_pos > shown.place && ++after > longest_reorder)
                return false;
        }
        return false;
    };
    for (std::size_t keys = 2; keys <= most_keys_stepped_back; keys *= 4) {
        const std::optional<ZelFrameStamps::KeyPlaces> found = frame_stamps().key_places_before(shown.place, keys);
        if (!found || (found->places.size() < 2 && !found->from_start))
            return false;
        const int64_t landing = found->from_start ? first_byte : found->places.front();
        const int64_t counted_from = found->from_start ? INT64_MIN : found->places[1];
        std::vector<Known> frames;
        const bool reached = decode_through(landing, [&](const Decoded& decoded) {
            if (decoded.frame->pkt_pos >= counted_from || !frames.empty())
                frames.push_back({decoded.frame->pkt_pos, decoded.time});
            return shown.is(decoded, near);
        });
        // A frame shown that neither the second key frame before it nor the eighth decodes to was reached otherwise
        // than by playing, as by a seek that placed it elsewhere: landing further back would not meet it either.
        if (!reached || frames.empty()) {
            if (found->from_start || keys > 2)
                return false;
            continue;
        }
        const std::size_t at = frames.size() - 1;
        if (at < std::size_t(count) && !found->from_start)
            continue;
        const Known wanted = at >= std::size_t(count) ? frames[at - std::size_t(count)] : frames.front();
        std::optional<Decoded> counted_frame;
        if (!decode_through(landing, [&](Decoded& decoded) {
                if (wanted.is(decoded, near))
                    counted_frame = std::move(decoded);
                return counted_frame.has_value();
            }))
            return false;
        show(std::move(*counted_frame));
        return true;
    }
    return false;
}

bool ZelReplayPipeline::set_rate(double rate)
{
    if (!open_ || !(rate > 0.0) || !std::isfinite(rate))
        return false;
    worker_.run([this, rate] {
        rate_ = rate;
        set_anchor();
        return 0;
    });
    return true;
}

double ZelReplayPipeline::position() const
{
    return counters_.media_time;
}

double ZelReplayPipeline::frames_per_second() const
{
    return frames_per_second_;
}

QSize ZelReplayPipeline::size() const
{
    return stream_ ? QSize(stream_->codecpar->width, stream_->codecpar->height) : QSize();
}

int64_t ZelReplayPipeline::stamp_at(double seconds) const
{
    // A little below the exact quotient, so that 2.0 s in steps of 1/25 s is the stamp 50 and not 49.
    const double stamp = std::floor(seconds / av_q2d(stream_->time_base) + 1e-3);
    return start_pts_ + int64_t(std::clamp(stamp, 0.0, 1e18));
}

double ZelReplayPipeline::time_of(int64_t stamp) const
{
    return double(stamp - start_pts_) * av_q2d(stream_->time_base);
}

// From the frame shown on, the clock runs at the rate.
void ZelReplayPipeline::set_anchor()
{
    anchor_clock_ = clock_->now();
    anchor_media_ = shown_time_;
}

void ZelReplayPipeline::idle(std::unique_lock<std::mutex>& lock)
{
    if (ended_by_stamps_) {
        decode_ahead();
        return;
    }
    if (!playing_) {
        if (!prepared_ && prepare_piece())
            return;
        worker_.wait(lock);
        return;
    }
    if (!next_) {
        // Playing has come to the end of the data before a run of fill that is still being read through; a task
        // handed over meanwhile, as a seek, runs at once instead of after that read.
        if (av::reading_waits_for_fill_scan(*input_)) {
            worker_.wait(lock, std::chrono::milliseconds(20));
            return;
        }
        bool cut = false;
        next_ = decode_playing(cut);
        // A task waits: the lock is let go for it to run first, and playing goes on after it.
        if (!next_ && cut) {
            worker_.wait(lock, std::chrono::milliseconds(20));
            return;
        }
        if (!next_) {
            // The end: the last frame stays.
            playing_ = false;
            return;
        }
    }
    const double due = anchor_clock_ + (next_->time - anchor_media_) / rate_;
    const double early = due - clock_->now();
    if (early > 0) {
        worker_.wait(lock, clock_->wait_for(early));
        return;
    }
    if (const Unwritten before = before_unwritten(*next_); before != Unwritten::none) {
        if (before == Unwritten::awaited)
            worker_.wait(lock, std::chrono::milliseconds(20));
        else
            playing_ = false;
        return;
    }
    // The picture is made before the frame is shown, so that a pause meanwhile waits for no conversion. A frame that
    // the pause came before stays the next, for playing on; the worker goes on with this file or with none, as closing
    // or replacing it pauses first.
    QImage picture = picture_of(*next_);
    const std::scoped_lock showing(showing_);
    if (playing_)
        show(std::move(*std::exchange(next_, std::nullopt)), std::move(picture));
}

// A piece a call. Touching fresh memory takes a few milliseconds a picture, more on a busy machine: a task handed over
// meanwhile, or the pipeline's end, stops it at once, and what was left is made after the task or never.
bool ZelReplayPipeline::prepare_piece()
{
    const auto gives_way = [this] { return leaving_ || worker_.asked(); };
    if (!shown_picture_.isNull() &&
        converter_.make_spare_picture(shown_picture_.width(), shown_picture_.height(), gives_way))
        return !leaving_;
    prepared_ = av::fill_frame_pool(*decoder_, frames_beyond_opening, gives_way) || leaving_;
    return !prepared_;
}

std::optional<ZelReplayPipeline::Decoded> ZelReplayPipeline::decode_frame()
{
    av::Frame frame = av::make_frame();
    if (!frame)
        return std::nullopt;
    int damaged = 0;
    std::optional<int64_t> counted;
    for (;;) {
        const int received = receive_frame(*frame);
        if (received == 0) {
            // Frames of the place before the last seek, which the decoder was still working on.
            if (h264_ && frame->reordered_opaque != generation_) {
                av_frame_unref(frame.get());
                continue;
            }
            if (unstamped_) {
                // The picture that the end of the file cut, made up in part. In a raw H.264 stream the decoder's
                // threads do not always tell; the scan does.
                if (frame->pkt_pos >= 0 && frame->pkt_pos == end_position_ &&
                    (frame->decode_error_flags || end_lacks_rows_ ||
                     (h264_ && key_frames_ && key_frames_->await_end_cut()))) {
                    av_frame_unref(frame.get());
                    continue;
                }
                counted = count_frame(*frame);
                if (!counted) {
                    av_frame_unref(frame.get());
                    continue;
                }
                break;
            }
            // The frame whose data run on to the last byte of the file, which the decoder had to make up in part:
            // the file was cut inside it. Where packets of other streams end the file, the frame of the last packet
            // that went into the decoder may have been cut as well; an anchor picture comes out only at the end.
            note_end_dropped(*frame);
            const bool last = frame->pkt_pos == end_position_ || (draining_ && frame->pkt_pos == last_sent_position_);
            // An MPEG-1 or MPEG-2 decoder does not tell that it made up the rows whose slices the end cut off.
            const bool lacks_rows = end_lacks_rows_ && frame->pkt_pos == end_position_;
            if ((frame->decode_error_flags || lacks_rows) && frame->pkt_pos >= 0 && last) {
                if (frame->pict_type != AV_PICTURE_TYPE_I && frame->pict_type != AV_PICTURE_TYPE_P)
                    ends_cut_ = true;
                av_frame_unref(frame.get());
                continue;
            }
            // The last picture that the decoder held back comes out at the end without any stamp. Where the file
            // ends in the middle of a frame, the frames decoded after that picture and shown before it may be gone
            // with the cut, and its time cannot be known: it is left out rather than shown under a wrong one. So is
            // a program stream's H.264 picture at such an end that its order could not place.
            const bool unplaced = (draining_ && ends_cut_) || (ranks_ && program_stream_video_ != 0 && end_lost());
            if (unplaced && !unstamped_ && frame->pts == AV_NOPTS_VALUE && frame->pkt_dts == AV_NOPTS_VALUE &&
                !flushed_anchor_index()) {
                av_frame_unref(frame.get());
                continue;
            }
            break;
        }
        if (received == AVERROR_EOF) {
            if (end_giving_up() || refills_after_lost_idr())
                continue;
            return std::nullopt;
        }
        // A frame that the decoder could not decode; those after it still come, the last ones of a file cut short
        // too. Each stands for a frame in the decoder: a decoder that reports more without a packet is stuck.
        if (received != AVERROR(EAGAIN)) {
            if (++damaged > longest_damaged_run)
                return std::nullopt;
            continue;
        }
        if (sends_unsent())
            continue;
        if (draining_)
            return std::nullopt;
        if (!placed_.empty()) {
            const av::Packet placed = std::move(placed_.front());
            placed_.pop_front();
            deliver(*placed);
            continue;
        }
        if (!held_.empty()) {
            const av::Packet held = std::move(held_.front());
            held_.pop_front();
            take_in(*held);
            continue;
        }
        if (search_spent())
            return std::nullopt;
        if (gives_up()) {
            if (empties_on_giving_up())
                continue;
            return std::nullopt;
        }
        const int read = read_packet(*packet_);
        if (read < 0 && reads_cut_)
            return std::nullopt;
        // The pictures still held are all known now; where the file has no stamps it lost its end, and with it maybe
        // pictures shown before the last ones.
        if (read < 0 && ((ranks_ && !ranks_->empty()) || !waiting_.empty() || picture_before_)) {
            ranked_to_end_ = true;
            finish_ranks();
            continue;
        }
        if (read < 0) {
            // An AVI file cut between two chunks of its movie, or inside one of another stream, cuts no picture; the
            // one after the last whole one, which may be a B picture shown before the anchor picture held, is gone
            // all the same.
            if (avi_movie_cut_ && decoding_stamps_ && !picture_cut_)
                ends_cut_ = true;
            if (std::exchange(restart_pending_, false))
                restart_decoder(nullptr);
            draining_ = true;
            drained_ = 0;
            avcodec_send_packet(decoder_.get(), nullptr);
            continue;
        }
        if (packet_->stream_index == stream_->index && !cut_short(*packet_)) {
            damaged = 0;
            count_frameless(*packet_);
            spend_on_search();
            send(*packet_);
        }
        av_packet_unref(packet_.get());
    }

    settle_lost_before(*frame);
    frameless_read_ = 0;
    sent_since_frame_ = 0;
    renew_search();
    Decoded decoded{.frame = std::move(frame)};
    if (unstamped_) {
        decoded.index = *counted;
        decoded.time = double(decoded.index) / frames_per_second_;
        next_guess_ = decoded.index + 1;
        return decoded;
    }
    // A file that stores only decoding stamps (AVI) gives some frames or all no presentation stamp, and the others
    // one counted in decoding order. A frame comes out of the decoder when the packet that lies as many frames on
    // as the decoder holds back for reordering goes in, and carries that packet's stamp. After the end of the file
    // the frames without one go on from the last packet as if more followed. A frame without either stamp, as the
    // last one of an Ogg file comes out after a seek into its last page, tells nothing of the file's stamps.
    decoding_stamps_ =
        decoding_stamps_ || (decoded.frame->pts == AV_NOPTS_VALUE && decoded.frame->pkt_dts != AV_NOPTS_VALUE);
    const int64_t stamp = decoding_stamps_ ? AV_NOPTS_VALUE : stamps_.pick(decoded.frame->pts, decoded.frame->pkt_dts);
    bool stampless = false;
    if (stamp != AV_NOPTS_VALUE) {
        const int64_t lost = pictures_lost_before(*decoded.frame);
        decoded.time = time_of(stamp) + double(lost) / frames_per_second_;
        decoded.index = std::llround(decoded.time * frames_per_second_);
        // The length that the demuxer gives a frame need not be its own: that of Matroska and NUT follows the stated
        // rate, and that of MP4 with B-frames is the same for each. The next frame's stamp tells where it ends.
        decoded.stamped = true;
        decoded.own_pts = stamp == decoded.frame->pts && lost == 0;
    } else {
        const std::optional<int64_t> anchor =
            draining_ && decoded.frame->pkt_dts == AV_NOPTS_VALUE ? flushed_anchor_index() : std::nullopt;
        if (decoded.frame->pkt_dts != AV_NOPTS_VALUE)
            decoded.index = decoding_place(*decoded.frame) + pictures_lost_before(*decoded.frame, true);
        else if (anchor)
            decoded.index = *anchor;
        else if (draining_ && last_sent_dts_ != AV_NOPTS_VALUE)
            decoded.index =
                std::max(next_guess_, decoding_index(last_sent_dts_) + 1 + drained_++ - decoder_->has_b_frames);
        else {
            decoded.index = decoding_place(*decoded.frame);
            // Counted from nothing the file told.
            stampless = decoded.frame->pkt_dts == AV_NOPTS_VALUE && !decoding_stamps_;
        }
        decoded.time = double(decoded.index) / frames_per_second_;
        if (const std::optional<double> placed = placed_by_fields(*decoded.frame)) {
            decoded.time = *placed;
            decoded.index = std::llround(decoded.time * frames_per_second_);
            decoded.duration = fields_length(*decoded.frame);
        }
    }
    decoded.unsure = raw_mpeg2_ ? place_in_raw_fields(decoded) : note_fields(*decoded.frame, decoded.time);
    decoded.unsure = decoded.unsure || stampless;
    next_guess_ = decoded.index + 1;
    if (decoded.frame->pict_type == AV_PICTURE_TYPE_I || decoded.frame->pict_type == AV_PICTURE_TYPE_P)
        anchor_given_ = decoded.index;
    return decoded;
}

// The anchor picture that the decoder gives last at the end lies as many frames after the anchor before it, which came
// out before it, as their temporal references tell. Where it begins a group of pictures, its reference counts from the
// frame after that anchor, the first of the group.
std::optional<int64_t> ZelReplayPipeline::flushed_anchor_index() const
{
    // The first anchor since a seek by bytes landed on the I-frame of an open group, whose B-frames before it the
    // decoder cannot give: the scan tells where it is shown.
    if (anchor_sent_ && !anchor_before_ && landed_anchor_)
        return *landed_anchor_ >= next_guess_ ? landed_anchor_ : std::nullopt;
    if (!anchor_sent_ || anchor_given_ < 0)
        return std::nullopt;
    const std::optional<int> after = frames_after_anchor(*anchor_sent_, anchor_before_);
    if (!after || anchor_given_ + *after < next_guess_)
        return std::nullopt;
    return anchor_given_ + *after;
}

// An MPEG-1 or MPEG-2 decoder drops a B-frame whose slices the end of the file cut without giving any frame for it. The
// anchor picture shown after it then comes out at the end as if the frame lost had been the last one, one frame early;
// its place is known only from the anchor before it.
void ZelReplayPipeline::note_end_dropped(const AVFrame& frame)
{
    if (frame.pkt_pos >= 0 && frame.pkt_pos == end_position_) {
        end_given_ = true;
        return;
    }
    const bool anchor = frame.pict_type == AV_PICTURE_TYPE_I || frame.pict_type == AV_PICTURE_TYPE_P;
    if (!h264_ && draining_ && end_awaited_ && !end_given_ && anchor && frame.pts == AV_NOPTS_VALUE &&
        frame.pkt_dts == AV_NOPTS_VALUE)
        ends_cut_ = true;
}

// A file that lost its index, as an MXF file whose footer is cut off, may give its packets no presentation stamps, or
// with B-frames give its anchor pictures none and its B-frames their decoding stamps, and on a seek its demuxer makes
// the decoding stamps up from the place it guesses: only counting the frames from the first one tells where each lies.
// So it is with a raw H.264 stream, whose packets carry no stamps at all.
bool ZelReplayPipeline::without_stamps()
{
    // A demuxer that builds its index as it reads counts the frames itself, from the stamps that it makes up where
    // it can. Others give packets no presentation stamps in a whole file too, as ASF does for video with B-frames:
    // their decoding stamps are the file's own, and the frames are placed by them.
    const bool raw = !complete_index_ && h264_ && (input_->iformat->flags & AVFMT_GENERIC_INDEX);
    if (!(raw || (complete_index_ && std::string_view(input_->iformat->name) == "mxf")) ||
        avformat_index_get_entries_count(stream_) > 0)
        return false;
    int read = 0;
    bool stamped = false;
    while (read < longest_unstamped_run && !stamped && av_read_frame(input_.get(), packet_.get()) >= 0) {
        if (packet_->stream_index == stream_->index) {
            if (read++ == 0)
                first_position_ = packet_->pos;
            stamped = (packet_->pts != AV_NOPTS_VALUE &&
                       ((packet_->flags & AV_PKT_FLAG_KEY) || holds_anchor(*packet_) || !mpeg_picture(*packet_))) ||
                      (raw && packet_->dts != AV_NOPTS_VALUE);
        }
        av_packet_unref(packet_.get());
    }
    return read > 0 && !stamped && avformat_index_get_entries_count(stream_) == 0;
}

// The packets of a program stream's video that begin a frame state its stamps, which rise through the file, but for a
// gap in the recording; within a few frames, reordered pictures and the stamps that the demuxer makes up for the frames
// between go back and forth. Where the first packets end up below where they began, as in a file whose stamps were
// written backwards, the stamps place no frame: the frames are counted from the first one, in the order that the
// decoder gives them.
bool ZelReplayPipeline::stamps_run_backwards()
{
    if (program_stream_video_ == 0)
        return false;
    int64_t position = -1;
    int64_t first = AV_NOPTS_VALUE;
    int64_t last = AV_NOPTS_VALUE;
    int stamped = 0;
    for (int read = 0;
         read < longest_backwards_test && stamped < stamps_compared && av_read_frame(input_.get(), packet_.get()) >= 0;
         ++read) {
        if (packet_->stream_index == stream_->index) {
            if (position < 0)
                position = packet_->pos;
            const int64_t stamp = packet_->dts != AV_NOPTS_VALUE ? packet_->dts : packet_->pts;
            if (packet_->pts != AV_NOPTS_VALUE && stamp != AV_NOPTS_VALUE) {
                if (first == AV_NOPTS_VALUE)
                    first = stamp;
                last = stamp;
                ++stamped;
            }
        }
        av_packet_unref(packet_.get());
    }
    if (stamped < 2 || (last >= first && !stamps_jump_back(first)))
        return false;
    qCDebug(replay_log, "The stamps of the video run backwards, from %g s to %g s", time_of(first), time_of(last));
    first_position_ = position;
    counted_in_order_ = true;
    return true;
}

// Two recordings joined into one file, the second one's stamps lower than the first one's, jump back where the second
// begins. The first stamped packet of video after each of a few places through the file tells, at the cost of a few
// short reads: a jump that lies between two places makes the stamps found there fall, unless the second recording
// began within the time between the two places before the first one ended. The stamps found are decoding stamps,
// which a program stream's packet states with its presentation stamp or which are that stamp, and rise in the order
// read but for a frame or two where a writer rounds them. The places lie closer together towards the start and the
// end of the file, where a short recording joined before or after a long one lies, and within the part before a tail
// of zeros or 0xFF bytes, which holds no packet.
bool ZelReplayPipeline::stamps_jump_back(int64_t from)
{
    constexpr int64_t parts = 64;
    constexpr std::array<int64_t, 11> places = {2, 4, 8, 16, 24, 32, 40, 48, 56, 60, 62};
    int64_t size = file_.isOpen() ? unwritten_tail_start(file_) : avio_size(input_->pb);
    // Opening does not wait for the read through the tail; where it has already found data after a run of the fill
    // within them, the places reach up to their end.
    size = std::max(size, av::known_data_end(*input_));
    const bool waited = av::wait_for_fill_scan(*input_, false);
    const auto wait_again = qScopeGuard([&] { av::wait_for_fill_scan(*input_, waited); });
    constexpr double frames_rounded = 3.0;
    const int64_t slack = av_rescale_q(1, av_d2q(frames_rounded / frames_per_second_, 100000), stream_->time_base);
    if (size <= 0)
        return false;
    int64_t before = from;
    for (const int64_t place : places) {
        if (av_seek_frame(input_.get(), -1, size / parts * place + size % parts * place / parts, AVSEEK_FLAG_BYTE) < 0)
            return false;
        const std::optional<int64_t> found = decoding_stamp_after_seek();
        // Read on to the end without a stamp, as through a part of the file that holds no packet: the places after
        // lie in what was read.
        if (!found && avio_feof(input_->pb))
            break;
        if (!found)
            continue;
        if (*found < before - slack) {
            qCDebug(replay_log, "The stamps of the video jump back from %g s to %g s", time_of(before),
                    time_of(*found));
            return true;
        }
        before = std::max(before, *found);
    }
    return false;
}

// The first stamped packet of video read, from where the demuxer was sent, gives its decoding stamp. An anchor picture
// whose packet states its presentation stamp alone, as some writers leave the decoding stamp out, is shown after the
// B-frames decoded after it: the demuxer gives it no decoding stamp, and its presentation stamp lies as many frames
// ahead. One of the next few pictures, a B-frame, whose two stamps are one, tells instead; the anchor's presentation
// stamp stands only where none of them does.
std::optional<int64_t> ZelReplayPipeline::decoding_stamp_after_seek()
{
    constexpr int pictures_looked_at = 4;
    std::optional<int64_t> presented;
    int stamped = 0;
    for (int read = 0; read < longest_backwards_test && stamped < pictures_looked_at &&
                       av_read_frame(input_.get(), packet_.get()) >= 0;
         ++read) {
        const bool video = packet_->stream_index == stream_->index && packet_->pts != AV_NOPTS_VALUE;
        const int64_t pts = packet_->pts;
        const int64_t dts = packet_->dts;
        av_packet_unref(packet_.get());
        if (!video)
            continue;
        if (dts != AV_NOPTS_VALUE)
            return dts;
        if (stamped++ == 0)
            presented = pts;
    }
    return presented;
}

// The temporal reference counts the pictures of a group in the order they are shown, from the first one shown, which
// in an open group is a B-frame decoded after the group's first anchor picture. The groups follow each other in
// decoding order, each as long as it has packets, one picture in each, or as its pictures placed tell where a packet
// was lost. The decoder gives each frame the stamp of the packet that held its picture, whatever it drops or repeats.
//
// A picture is shown at most one place before its place in decoding order, and an anchor picture as many places after
// as B-frames follow it; the reference has ten bits and wraps in a longer group. An anchor picture is shown after all
// pictures decoded before it, a B-frame between the two anchors sent last. A picture whose reference breaks that is
// damaged and gets no place: placed anyway, it would take the place of another, or hide those after it.
bool ZelReplayPipeline::number_picture(AVPacket& packet)
{
    GroupCount& count = groups_;
    packet.pts = AV_NOPTS_VALUE;
    // Counted from elsewhere, no place is known.
    if (count.packets++ == 0 && packet.pos != count.from_position)
        count.lost = true;
    if (count.lost)
        return false;
    const std::optional<MpegPictureHeader> picture = mpeg_picture(packet);
    if (picture && picture->group) {
        count.group_start = count.next_group;
        count.group_packets = 0;
        if (packet.pos >= 0 && (groups_seen_.empty() || count.group_start > groups_seen_.back().start))
            groups_seen_.push_back({.position = packet.pos, .start = count.group_start});
    }
    // Before the first group header read, the pictures are counted without a place: that header may be damaged.
    if (count.group_start < 0) {
        ++count.next_group;
        return false;
    }
    const int64_t decoded = count.group_packets++;
    count.next_group = std::max(count.next_group, count.group_start + count.group_packets);
    if (!picture)
        return false;
    // The lap of the reference nearest its place in decoding order; the sum divided is above zero.
    constexpr int64_t references = 1024;
    const int64_t lap = (decoded - picture->temporal_reference + references / 2 + references) / references - 1;
    const int64_t reference = picture->temporal_reference + lap * references;
    if (reference < decoded - 1 || reference > decoded + longest_b_run)
        return false;
    const int64_t place = count.group_start + reference;
    const bool b_frame = picture->coding_type == 3;
    if (b_frame ? place >= count.last_anchor || place <= count.anchor_before : place <= count.latest)
        return false;
    count.latest = std::max(count.latest, place);
    // A packet that the demuxer could not read leaves a gap that the pictures after tell.
    count.next_group = std::max(count.next_group, place + 1);
    packet.pts = stamp_of(place);
    // A B-frame is shown before the anchor picture sent last.
    const bool passed = b_frame && skip_before_ != AV_NOPTS_VALUE && count.last_anchor >= 0 &&
                        stamp_of(count.last_anchor) <= skip_before_;
    if (!b_frame)
        count.anchor_before = std::exchange(count.last_anchor, place);
    return passed;
}

// Places each H.264 picture sent, from the IDR picture that the decoding began at, by the scan's ranking of the
// pictures by their order: a picture that the decoder leaves out, or that the end of the file cut, moves no other.
// Where the count began elsewhere than at the place it should, or the scan gave up, the frames are counted instead.
bool ZelReplayPipeline::place_picture(AVPacket& packet)
{
    GroupCount& count = groups_;
    packet.pts = AV_NOPTS_VALUE;
    const int64_t decoded = count.decoded_from + count.packets;
    if (count.packets++ == 0 && packet.pos != count.from_position)
        count.lost = true;
    if (count.lost || !key_frames_)
        return false;
    const std::optional<int64_t> place = key_frames_->await_place(decoded);
    if (!place)
        return false;
    after_lost_idr_ = count.packets > 1 && key_frames_->begins_after_lost_idr(decoded);
    count.placed = true;
    packet.pts = stamp_of(*place);
    return skip_before_ != AV_NOPTS_VALUE && packet.pts < skip_before_ && target_held();
}

// A picture before the target is passed over only where another comes at the target: where the file lacks that
// frame, as where its end cut it, the last picture before it is the one to show, whether another refers to it or not.
bool ZelReplayPipeline::target_held()
{
    if (held_target_.first != skip_before_) {
        const int64_t place = std::llround(time_of(skip_before_) * frames_per_second_);
        held_target_ = {skip_before_, key_frames_->await_held(place)};
    }
    return held_target_.second;
}

// MPEG-1 and MPEG-2 frames carry the place of their picture, and so do the H.264 ones that the scan placed; the
// frames of other codecs are counted as the decoder gives them. Frames are shown in order: one placed at or before the
// last is a picture given again, or one whose header is damaged.
std::optional<int64_t> ZelReplayPipeline::count_frame(const AVFrame& frame)
{
    const AVCodecID codec = stream_->codecpar->codec_id;
    if (counted_in_order_)
        return counted_frames_++;
    if (codec == AV_CODEC_ID_H264 && (ranks_ || frame.pts != AV_NOPTS_VALUE || groups_.placed)) {
        if (frame.pts == AV_NOPTS_VALUE)
            return std::nullopt;
    } else if (codec != AV_CODEC_ID_MPEG1VIDEO && codec != AV_CODEC_ID_MPEG2VIDEO) {
        // On from the last frame placed, as where a picture of fields ended the placing of H.264 pictures.
        const int64_t place = std::max(counted_frames_, groups_.last_given + 1);
        counted_frames_ = place + 1;
        groups_.last_given = place;
        return place;
    }
    if (frame.pts == AV_NOPTS_VALUE)
        return std::nullopt;
    const int64_t place = std::llround(time_of(frame.pts) * frames_per_second_);
    if (place <= groups_.last_given)
        return std::nullopt;
    groups_.last_given = place;
    return place;
}

void ZelReplayPipeline::send(AVPacket& packet)
{
    if (std::exchange(restart_pending_, false)) {
        lost_before_dts_ = AV_NOPTS_VALUE;
        land(packet);
    } else {
        take_in(packet);
    }
}

// Where the demuxer lands within the file, its parser gives the first frame that it finds the stamps of the
// container's packet it landed in. They belong to the first frame that begins in that packet, and the parser's first
// frame may be the end of one that began before instead: its last slices, or its picture with the headers before it
// cut off. The parser makes up the stamps of the frames after from the first, so that they would all be a frame
// early. The next packet of the container with stamps, which the parser reads from its beginning, tells: its frame
// lies as many frames on as came between, or one fewer.
void ZelReplayPipeline::land(AVPacket& first)
{
    held_.clear();
    held_.push_back(av::make_packet());
    if (!held_.back()) {
        held_.clear();
        restart_decoder(&first);
        take_in(first);
        return;
    }
    av_packet_move_ref(held_.back().get(), &first);
    const int64_t landed_pts = held_.front()->pts;
    const int64_t landed_dts = held_.front()->dts;
    // The demuxer may drop the decoding stamp of the first frame; its presentation stamp lies a few frames on.
    const int64_t landed = landed_dts != AV_NOPTS_VALUE ? landed_dts : landed_pts;
    landing_unsure_ = false;
    if (parsed_stamps_ && landed != AV_NOPTS_VALUE) {
        const AVRational frame_duration = av_inv_q(av_d2q(frames_per_second_, 100000));
        const auto frames = [&](int64_t count) { return av_rescale_q(count, frame_duration, stream_->time_base); };
        // The parser may also give a container packet's stamps to the frame that ends in it before the one that
        // begins in it, whose they are.
        std::optional<int64_t> next_stamp;
        int64_t between = 0; ///< frames from the first up to the one with the next stamps
        int64_t bytes = held_.front()->size;
        while (held_.size() < longest_landing && bytes < largest_landing) {
            av::Packet packet = av::make_packet();
            if (!packet || read_packet(*packet) < 0)
                break;
            if (packet->stream_index != stream_->index)
                continue;
            const bool cut = cut_short(*packet);
            const bool after_stamped = next_stamp.has_value();
            if (after_stamped && packet->pos == held_.back()->pos && packet->dts == *next_stamp)
                ++between;
            // The picture that the end of the file cuts is left out, but it still tells whose the stamps are.
            if (cut) {
                if (after_stamped)
                    break;
                continue;
            }
            const bool stamped = !after_stamped && packet->pos >= 0 && packet->pts != AV_NOPTS_VALUE &&
                                 packet->dts != AV_NOPTS_VALUE && stamped_in_file(*packet);
            bytes += packet->size;
            held_.push_back(std::move(packet));
            if (after_stamped)
                break;
            if (stamped) {
                next_stamp = held_.back()->dts;
                between = int64_t(held_.size()) - 1;
            }
        }
        // Without them before the end, the seek starts further back; from the file's first packet, the count is sure
        // all the same, and a file with no stamps after it would be decoded from there once more.
        landing_unsure_ = !next_stamp && (first_dts_ == AV_NOPTS_VALUE || landed_dts != first_dts_) && !landed_on_key_;
        // Where the first two frames each begin a packet of the container, their stamps are their own, whatever the
        // rate, and the frames after keep those that the parser gives them.
        const bool own_stamps = held_.size() > 1 && begins_own_frame(*held_.front()) && begins_own_frame(*held_[1]);
        // Far from the count, the next stamps lie after a gap in the recording, and the frames are counted on from
        // the first stamps. In an MPEG-1 or MPEG-2 program stream, whose packets state decoding stamps, more than a
        // frame from it is far: packets were lost between, as where a damaged header lost one.
        const int64_t gap = landed_dts != AV_NOPTS_VALUE && !h264_ && program_stream_video_ != 0
                                ? frames(1) + frames(1) / 2
                                : av_rescale_q(1, AVRational{1, 1}, stream_->time_base);
        const bool counted = !own_stamps && next_stamp && std::abs(*next_stamp - landed - frames(between)) <= gap;
        const int64_t half = std::max<int64_t>(1, frames(1) / 2);
        const auto lies_on = [&](int64_t count) {
            return counted && landed_dts != AV_NOPTS_VALUE && std::abs(*next_stamp - landed_dts - frames(count)) < half;
        };
        // The parser may also give the next stamps to the frame that ends in their packet of the container, before
        // the one that begins in it: they lie a frame beyond the packet that carries them, and the packet read after
        // it holds their frame. An MPEG picture begins with its header, so that the first packet holds a frame, whose
        // stamps the first ones may be, only when it holds one.
        const bool headed = !h264_ && holds_picture(*held_.front());
        if (!h264_) {
            const int64_t first = headed ? 0 : 1;
            if (!lies_on(between - first) && !lies_on(between - first - 1) && lies_on(between - first + 1) &&
                held_.size() > std::size_t(between + 1))
                ++between;
        }
        const bool own = lies_on(between) && (h264_ || headed);
        const bool picture = own || holds_picture(*held_.front());
        if (counted) {
            // Counted back from the next stamps in decoding order. The parser makes the presentation stamps up from
            // the first ones, and goes wrong where frames are shown in another order than they are decoded.
            for (int64_t i = picture ? 0 : 1; i < between; ++i) {
                AVPacket& packet = *held_[std::size_t(i)];
                packet.dts = *next_stamp - frames(between - i);
                if (i > 0 || !own)
                    packet.pts = AV_NOPTS_VALUE;
            }
        } else if (!picture && held_.size() > 1) {
            held_[1]->dts = landed_dts;
        }
        if (held_.size() > 1 && ((!own && lies_on(between - 1)) || !picture))
            held_[1]->pts = landed_pts;
        // Not a frame: the decoder would take it for a whole one, or find none in it.
        if (!picture && held_.size() > 1)
            held_.pop_front();
    }
    restart_decoder(held_.front().get());
    const av::Packet front = std::move(held_.front());
    held_.pop_front();
    take_in(*front);
}

// The demuxer makes up the stamps of a frame that begins in a packet of the container without any, and they tell
// nothing of where the seek landed. A packet of a program stream says in its header whether it has its own. One
// with a presentation stamp alone holds the stamps of a frame decoded when it is shown; the demuxer may give them to
// the anchor picture before that frame, whose headers began in the packet before, and make up its decoding stamp
// from what it read since the seek.
bool ZelReplayPipeline::stamped_in_file(const AVPacket& packet)
{
    std::array<uint8_t, longest_packet_header> header{};
    if (!file_.isOpen() || !file_.seek(packet.pos))
        return true;
    const qint64 read = file_.read(reinterpret_cast<char*>(header.data()), qint64(header.size()));
    const auto stamps = header_stamps(std::span(header.data(), std::size_t(std::max<qint64>(0, read))));
    if (!stamps)
        return true;
    return *stamps == HeaderStamps::both || (*stamps == HeaderStamps::presentation && packet.dts == packet.pts);
}

bool ZelReplayPipeline::holds_picture(const AVPacket& packet) const
{
    const std::span data(packet.data, std::size_t(std::max(0, packet.size)));
    if (h264_)
        return h264_->holds_slice(data);
    // MPEG-1 and MPEG-2 video: a picture header.
    constexpr std::array<uint8_t, 4> picture_start = {0x00, 0x00, 0x01, 0x00};
    return !std::ranges::search(data, picture_start).empty();
}

void ZelReplayPipeline::take_in(AVPacket& packet)
{
    if (ranks_)
        rank_picture(packet);
    else
        deliver(packet);
}

// In a program stream, the parser gives the stamps of a packet of the container to the picture that begins in it, and
// also to the one before where the last bytes of that one lie in it: of two pictures with the same place and stamps,
// the first has none of its own. Each picture waits for the next to tell.
void ZelReplayPipeline::rank_picture(AVPacket& packet)
{
    av::Packet held = av::make_packet();
    if (!held) {
        deliver(packet);
        return;
    }
    av_packet_move_ref(held.get(), &packet);
    if (program_stream_video_ != 0 && !unstamped_) {
        if (picture_before_)
            forget_shared_stamps(*picture_before_, held->pos, held->pts);
        if (cut_stamps_)
            forget_shared_stamps(*held, cut_stamps_->first, cut_stamps_->second);
        std::swap(held, picture_before_);
        if (held)
            rank_held(std::move(held));
        return;
    }
    rank_held(std::move(held));
}

// The picture cut at the end of the file, which is left out, may have taken the stamps of the packet of the container
// that it begins in from the picture before.
void ZelReplayPipeline::forget_shared_stamps(AVPacket& packet, int64_t pos, int64_t pts)
{
    if (pos >= 0 && pts != AV_NOPTS_VALUE && packet.pos == pos && packet.pts == pts) {
        packet.pts = packet.dts = AV_NOPTS_VALUE;
        packet.pos = -1;
    }
}

// A picture of fields is not placed, nor are those after it: the stream goes on as though it had no order.
void ZelReplayPipeline::rank_held(av::Packet held)
{
    const std::optional<ZelH264PictureOrder::Picture> picture =
        picture_order_->read(std::span(held->data, std::size_t(std::max(0, held->size))));
    if (picture && picture->field) {
        release_waiting(-1);
        ranks_->finish(false, [this](auto ranked) { placed_.push_back(std::move(ranked.item)); });
        placed_.push_back(std::move(held));
        if (picture_before_)
            placed_.push_back(std::move(picture_before_));
        ranks_.reset();
        picture_order_.reset();
        return;
    }
    ranks_->add(std::move(held), picture, [this](auto ranked) { place_ranked(std::move(ranked)); });
}

void ZelReplayPipeline::place_ranked(ZelPresentationRanks<av::Packet>::Ranked ranked)
{
    AVPacket& packet = *ranked.item;
    const bool restarts = ranked.picture && ranked.picture->restarts;
    // Decoded for the pictures that refer to it, but left out rather than shown a frame off.
    if (ranked.unsure)
        packet.flags |= AV_PKT_FLAG_DISCARD;
    if (!unstamped_ && program_stream_video_ != 0) {
        place_in_program_stream(std::move(ranked));
        return;
    }
    if (!unstamped_) {
        // Where the index holds the temporal offsets, the presentation stamps of B-frames lie before those of the
        // pictures decoded before them.
        if (packet.pts != AV_NOPTS_VALUE) {
            presentation_stamps_ =
                presentation_stamps_ || (last_ranked_pts_ != AV_NOPTS_VALUE && packet.pts < last_ranked_pts_);
            last_ranked_pts_ = packet.pts;
        }
        // A picture that restarts the order is the first shown of its group, at its place in decoding order: every
        // picture decoded before it is shown before it. Its presentation stamp tells that place whether the file's
        // index holds the temporal offsets or not; the demuxer moves the decoding stamps back by the reordering
        // where it does.
        if (restarts || ranked.leading) {
            const int64_t stamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
            rank_origin_ = stamp != AV_NOPTS_VALUE ? std::llround(time_of(stamp) * frames_per_second_) : int64_t(-1);
            // A key frame of an open group that a seek landed on is shown after the pictures decoded before it, and
            // after those that follow it and refer to the group before, unless the index's temporal offsets placed
            // it already.
            if (ranked.leading && rank_origin_ >= 0 && !presentation_stamps_)
                rank_origin_ += *ranked.leading;
        }
        // Those pictures are not shown after a seek: they would be decoded from references that are not there.
        if (ranked.leads)
            return;
        if (ranked.rank && rank_origin_ >= 0)
            packet.pts = stamp_of(rank_origin_ + *ranked.rank);
        placed_.push_back(std::move(ranked.item));
        return;
    }
    // Counted as MPEG pictures are: from the packet at which the count begins, one picture to a packet.
    GroupCount& count = groups_;
    packet.pts = AV_NOPTS_VALUE;
    if (count.packets++ == 0 && packet.pos != count.from_position)
        count.lost = true;
    if (!count.lost) {
        if (restarts || ranked.leading) {
            count.group_start = count.next_group;
            count.group_packets = 0;
            count.leading = ranked.leading.value_or(0);
            // A seek decodes from an IDR picture; another one that restarts the order still refers to pictures
            // before it.
            if (ranked.picture->idr && packet.pos >= 0 &&
                (groups_seen_.empty() || count.group_start > groups_seen_.back().start))
                groups_seen_.push_back({.position = packet.pos, .start = count.group_start});
        }
        if (count.group_start < 0) {
            ++count.next_group;
        } else {
            count.next_group = std::max(count.next_group, count.group_start + ++count.group_packets);
            if (ranked.rank) {
                const int64_t place = count.group_start + count.leading + *ranked.rank;
                count.next_group = std::max(count.next_group, place + 1);
                packet.pts = stamp_of(place);
            }
        }
    }
    placed_.push_back(std::move(ranked.item));
}

// A picture's own stamp is its place: its group's first picture shown lies as many frames before it as its rank
// tells, and a gap in the recording moves the group. A group that begins without its own stamp follows the group
// before, whose pictures are all shown before it; after a seek, it waits for the first picture of it that has one.
void ZelReplayPipeline::place_in_program_stream(ZelPresentationRanks<av::Packet>::Ranked ranked)
{
    AVPacket& packet = *ranked.item;
    const auto place_of = [this](int64_t stamp) { return std::llround(time_of(stamp) * frames_per_second_); };
    if (ranked.picture && ranked.picture->restarts) {
        release_waiting(-1);
        rank_origin_ = next_origin_;
        next_origin_ = -1;
    }
    if (ranked.rank && packet.pts != AV_NOPTS_VALUE) {
        rank_origin_ = place_of(packet.pts) - *ranked.rank;
        release_waiting(rank_origin_);
    }
    if (!ranked.rank || rank_origin_ < 0) {
        // In turn behind those that wait; pictures without a rank keep what stamps they have.
        if (waiting_.empty() && !ranked.rank) {
            placed_.push_back(std::move(ranked.item));
            return;
        }
        waiting_.push_back(std::move(ranked));
        // A group whose place stays unknown for longer goes on as the demuxer stamps it.
        if (waiting_.size() > longest_unplaced_group)
            release_waiting(-1);
        return;
    }
    const int64_t place = rank_origin_ + *ranked.rank;
    packet.pts = stamp_of(place);
    next_origin_ = std::max(next_origin_, place + 1);
    placed_.push_back(std::move(ranked.item));
}

void ZelReplayPipeline::release_waiting(int64_t origin)
{
    for (auto& waiting : waiting_) {
        if (origin >= 0 && waiting.rank) {
            const int64_t place = origin + *waiting.rank;
            waiting.item->pts = stamp_of(place);
            next_origin_ = std::max(next_origin_, place + 1);
        }
        placed_.push_back(std::move(waiting.item));
    }
    waiting_.clear();
}

void ZelReplayPipeline::finish_ranks()
{
    if (picture_before_)
        rank_held(std::move(picture_before_));
    if (ranks_)
        ranks_->finish(end_lost(), [this](auto ranked) { place_ranked(std::move(ranked)); });
    release_waiting(-1);
}

// Where the end of the file cut pictures off, one of them may have been shown before those held.
bool ZelReplayPipeline::end_lost() const
{
    return unstamped_ || (program_stream_video_ != 0 && (ends_cut_ || ends_inside_));
}

void ZelReplayPipeline::forget_ranks()
{
    picture_before_.reset();
    placed_.clear();
    ranked_to_end_ = false;
    last_ranked_pts_ = AV_NOPTS_VALUE;
    waiting_.clear();
    next_origin_ = -1;
    if (ranks_)
        ranks_->clear();
    if (picture_order_)
        picture_order_->restart();
    rank_origin_ = -1;
}

void ZelReplayPipeline::deliver(AVPacket& packet)
{
    // A container may hold a stamp only for the first of the frames that share one of its packets; the demuxer makes
    // up the others, and after a seek it does so wrongly, by a few frames. Frames counted in decoding order count on
    // from the first packet's stamp, which the container holds. A stamp of the container that lies far from the
    // count is a gap in the recording, from which the count goes on. An MPEG-1 or MPEG-2 program stream's packets
    // are counted so from the first one read, before any frame has come out: the first frames after opening carry the
    // stamps of the packets that brought them out, which the demuxer made up as well.
    const bool program_stream = program_stream_video_ != 0 && !h264_;
    if ((decoding_stamps_ || program_stream) && !complete_index_ && landed_ != AV_NOPTS_VALUE) {
        const AVRational frame_duration = av_inv_q(av_d2q(frames_per_second_, 100000));
        const int64_t counted = counted_from_ + av_rescale_q(sent_since_landing_, frame_duration, stream_->time_base);
        // The stamps of an MPEG program stream's packet of the container are those of the picture that begins in it,
        // or of the one before: where they lie further from the count, packets were lost between, as with a damaged
        // header.
        const bool own = program_stream && packet.pos >= 0;
        const int64_t frame = av_rescale_q(1, frame_duration, stream_->time_base);
        const int64_t second = av_rescale_q(1, AVRational{1, 1}, stream_->time_base);
        const int64_t gap = own ? frame + frame / 2 : second;
        if (packet.pts != AV_NOPTS_VALUE && packet.dts != AV_NOPTS_VALUE && std::abs(packet.dts - counted) > gap) {
            if (std::abs(packet.dts - counted) <= second)
                lost_before_dts_ = packet.dts;
            counted_from_ = packet.dts;
            sent_since_landing_ = 0;
        } else {
            packet.dts = counted;
        }
    }
    ++sent_since_landing_;
    sent_stamps_.sent(packet.pts, packet.dts);
    const bool passed =
        unstamped_ && !ranks_ && !counted_in_order_ && (h264_ ? place_picture(packet) : number_picture(packet));
    const int64_t dts_sent_before = last_sent_dts_;
    if (packet.dts != AV_NOPTS_VALUE)
        last_sent_dts_ = packet.dts;
    const std::optional<MpegPictureHeader> picture = mpeg_picture(packet);
    if (picture && (picture->coding_type == 1 || picture->coding_type == 2)) {
        anchor_earlier_ = std::exchange(anchor_before_, std::exchange(anchor_sent_, picture));
        anchor_sent_position_ = packet.pos;
    }
    if (raw_mpeg_) {
        lost_pictures_.sent(packet.pos, packet.dts, packet.duration, picture);
        shown_places_.sent(packet.dts, packet.duration, std::span(packet.data, std::size_t(std::max(0, packet.size))),
                           picture);
        if (!first_sent_position_)
            first_sent_position_ = packet.pos;
    }
    // Frames known by the packet that brought them out must all come out of the decoder.
    // The pictures placed at the end of the file are all decoded: where the seek's target lies beyond the last one
    // placed, as past the end of a file cut short, the last of them is the frame shown.
    const bool before_target =
        passed || ((ranks_ || (!unstamped_ && !decoding_stamps_)) && !ranked_to_end_ &&
                   skip_before_ != AV_NOPTS_VALUE && packet.pts != AV_NOPTS_VALUE && packet.pts < skip_before_);
    if (before_target)
        passed_over_ = std::max(passed_over_, packet.pts);
    // Passing over a frame in the decoder still takes one of its threads for a while; one that the decoder would
    // not read at all need not reach it.
    if (before_target && from_idr_ && passes_over(packet)) {
        profile_.add(ZelSeekProfile::passed_before);
        return;
    }
    decoder_->skip_frame = before_target ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    if (profile_.on())
        profile_sent(packet, before_target);
    // The decoder tells whether the data that run on to the last byte of the file held a whole frame; the frame is
    // known by the place it is given, the file's size, where no packet begins. A frame larger than a packet of the
    // container comes from several, with their headers between: only its last bytes are the file's. A program
    // stream's file tells where the video's last data end, and how many of them its last packet holds.
    if (parsed_stamps_ && file_.isOpen() && avio_feof(input_->pb)) {
        read_stream_end();
        if (stream_end_ ? packet.opaque == &video_end_mark : ends_the_file(packet, tail_compared)) {
            packet.pos = end_position_ = file_.size();
            end_lacks_rows_ = mpeg_end_lacks_rows(packet);
            end_awaited_ = !before_target;
            end_given_ = false;
            if (end_lacks_rows_ && withhold_cut_anchor(packet, dts_sent_before))
                return;
        }
    }
    if (!empties_before_lost_idr(packet))
        hand_to_decoder(packet);
}

void ZelReplayPipeline::hand_to_decoder(AVPacket& packet)
{
    if (hevc_units_ && !enters_hevc_decoder(packet))
        return;
    last_sent_position_ = packet.pos;
    note_sent(packet);
    // After those that wait, in their order.
    if (!unsent_.empty() || !send_to_decoder(packet)) {
        av::Packet unsent = av::make_packet();
        if (unsent && av_packet_ref(unsent.get(), &packet) >= 0)
            unsent_.push_back(std::move(unsent));
        else
            qCDebug(replay_log, "'%s': no memory for the packet at byte %lld", qUtf8Printable(path_),
                    static_cast<long long>(packet.pos));
    }
}

// A decoder that still holds frames to give takes no more until it has given them: the packet goes in then. One that
// fails to decode a frame has taken its packet all the same, and tells only here: the packet keeps its place in the
// count of those sent, so that the frames after it keep theirs.
bool ZelReplayPipeline::send_to_decoder(AVPacket& packet)
{
    const ZelSeekProfile::Timer timer(profile_, ZelSeekProfile::sending);
    const int sent = avcodec_send_packet(decoder_.get(), &packet);
    if (sent == AVERROR(EAGAIN))
        return false;
    if (sent < 0 && sent != AVERROR_EOF)
        qCDebug(replay_log, "'%s': the frame of the packet at byte %lld does not decode: %s", qUtf8Printable(path_),
                static_cast<long long>(packet.pos), qUtf8Printable(av::error_text(sent)));
    return true;
}

bool ZelReplayPipeline::sends_unsent()
{
    if (unsent_.empty())
        return false;
    if (send_to_decoder(*unsent_.front()))
        unsent_.pop_front();
    return true;
}

// The end of the file came in the middle of the packet: its frame is not in the file, and decoding what there is of
// it would show a picture made up in part, or from nothing where the decoder begins with it. Where the demuxer's parser
// cuts the frames out of the container's packets, the packet of the container that the end cuts marks all the frames
// found in it as damaged, and the one that the cut reaches into comes last, unmarked: the one whose data run on to the
// last byte of the file.
//
// A program stream's file tells by itself: each of its packets states its length, so that a file cut inside one holds
// fewer bytes than the last one's header says, while a whole file, which may end right after its last packet without
// an end code or padding, ends with a complete one. The frame cut is the one that the video's last data in the file
// end, whichever stream's packet the cut ends: where packets of sound follow the video, the rest of that frame would
// have come after them. A cut between two packets leaves complete ones: there the MPEG video decoder tells, by
// concealing the frame that they hold (see `decode_next`). The H.264 decoder, whose threads each work on a frame, may
// give the last frames at the end from a thread that took them over before they were concealed, without saying so:
// its last frame is taken as cut where the file ends with a full pack, as a file of packs of one size cut between two
// of them does, and a writer that pads its packs or leaves its last one short does not. Neither holds where padding
// follows the video's last packet in its pack: a writer pads there only when it has no more of the video to put in, as
// at the end of the stream, so that a cut in the sound or padding after it leaves every frame whole.
bool ZelReplayPipeline::cut_short(AVPacket& packet)
{
    if (!avio_feof(input_->pb))
        return false;
    const bool damaged = packet.flags & AV_PKT_FLAG_CORRUPT;
    ends_inside_ = ends_inside_ || damaged;
    bool cut = damaged;
    read_stream_end();
    if (stream_end_) {
        // Told now, while the parser is where it gave the packet: it is sent later, after those read on.
        const bool last = ends_the_video(packet);
        if (last)
            packet.opaque = &video_end_mark;
        cut = (stream_end_->cut || (h264_ && stream_end_->full_last_pack)) && !stream_end_->data_padded && last;
    } else if (transport_end_ && transport_end_->continued_cut) {
        // A transport stream's demuxer reads no packet of the container that the end cut short: where that one went on
        // with the stream's data, the packet given last is cut, and its data end where the last whole one does.
        cut = ends_the_file(packet, std::min(tail_compared, transport_end_->payload), transport_end_->data_end);
    } else if (parsed_stamps_ && file_.isOpen())
        cut = ends_inside_ && ends_the_file(packet);
    if (cut && ranks_ && program_stream_video_ != 0 && packet.pos >= 0 && packet.pts != AV_NOPTS_VALUE) {
        cut_stamps_ = {packet.pos, packet.pts};
        if (picture_before_)
            forget_shared_stamps(*picture_before_, packet.pos, packet.pts);
    }
    picture_cut_ = picture_cut_ || cut;
    // The frames decoded after an anchor picture and shown before it may be gone with the cut.
    if (cut && !holds_anchor(packet) && !cut_after_shown_before(packet))
        ends_cut_ = true;
    return cut;
}

bool ZelReplayPipeline::ends_the_file(const AVPacket& packet, int last, std::optional<int64_t> end)
{
    const qint64 size = end.value_or(file_.size());
    const int compared = last > 0 ? std::min(last, packet.size) : packet.size;
    if (compared <= 0 || size < compared || !file_.seek(size - compared))
        return false;
    const QByteArray tail = file_.read(compared);
    return tail.size() == compared &&
           std::memcmp(tail.constData(), packet.data + (packet.size - compared), std::size_t(compared)) == 0;
}

// A file that grew since it was read, as one still being recorded, ends elsewhere now. Once the demuxer came to its
// end, the end is where the demuxer found it, though the file may have grown since: the packets of that end are those
// still to be sent.
void ZelReplayPipeline::read_stream_end()
{
    const int64_t size = avio_feof(input_->pb) ? input_->pb->pos : file_.size();
    if (size == stream_end_size_)
        return;
    stream_end_size_ = size;
    if (program_stream_video_ != 0)
        stream_end_ =
            ZelProgramStreamEnd::read(file_, program_stream_video_, ZelProgramStreamEnd::default_window, size);
    else if (transport_stream_)
        transport_end_ = ZelTransportStreamEnd::read(file_, stream_->id, size);
}

// Only the data of the last packet of video are compared: a frame larger than a packet runs on from the packets before,
// with their headers between. Small pictures that repeat, as still ones do, have the same bytes, so that the bytes
// alone would take every such picture for the last one: the packet must also be the last that the demuxer's parser
// gives.
bool ZelReplayPipeline::ends_the_video(const AVPacket& packet)
{
    if (!parser_gave_all())
        return false;
    const int64_t compared = std::min<int64_t>(stream_end_->data_size, packet.size);
    const int64_t from = stream_end_->data_end - compared;
    if (compared <= 0 || from < 0 || !file_.seek(from))
        return false;
    const QByteArray data = file_.read(compared);
    return data.size() == compared &&
           std::memcmp(data.constData(), packet.data + (packet.size - compared), std::size_t(compared)) == 0;
}

// The parser gives a picture once the start of the next one has come, so that it holds back the bytes of the next one
// until the demuxer, at the end of the file, makes it give them: the packet that it gives then is the stream's last,
// the only one after which it holds no byte that it was given.
bool ZelReplayPipeline::parser_gave_all() const
{
    const AVCodecParserContext* parser = av_stream_get_parser(stream_);
    return !parser || parser->next_frame_offset == parser->cur_offset;
}

bool ZelReplayPipeline::holds_anchor(const AVPacket& packet) const
{
    const std::optional<MpegPictureHeader> picture = mpeg_picture(packet);
    return picture && (picture->coding_type == 1 || picture->coding_type == 2);
}

// In a file of decoding stamps alone, the frames that the decoder holds at the end come out without stamps and are
// placed in turn after the last packet sent. That is right where the picture cut is an anchor picture: the frames shown
// before those held were all decoded before it. A B picture cut may be one of those frames. Where MPEG-4 packs each
// B picture with the anchor before it, the decoder keeps the B picture until the next packet comes, the B picture's
// own place, which holds a plane that is not coded but may tell the type of an anchor: only a packet that holds an
// anchor and a B picture after it is known to be one.
bool ZelReplayPipeline::cut_after_shown_before(const AVPacket& packet) const
{
    if (!decoding_stamps_ || program_stream_video_ != 0 || packet.size <= 0)
        return false;
    const std::span data(packet.data, std::size_t(packet.size));
    if (h264_) {
        const std::optional<bool> bidirectional = h264_->bidirectional(data);
        return bidirectional && !*bidirectional;
    }
    if (stream_->codecpar->codec_id != AV_CODEC_ID_MPEG4)
        return false;
    const std::optional<Mpeg4PictureType> type = mpeg4_picture_type(data);
    const bool anchor = type == Mpeg4PictureType::intra || type == Mpeg4PictureType::predicted;
    return anchor && (!mpeg4_packed_ || mpeg4_packed(data));
}

std::optional<MpegPictureHeader> ZelReplayPipeline::mpeg_picture(const AVPacket& packet) const
{
    const AVCodecID codec = stream_->codecpar->codec_id;
    if (codec != AV_CODEC_ID_MPEG1VIDEO && codec != AV_CODEC_ID_MPEG2VIDEO)
        return std::nullopt;
    return mpeg_picture_header(std::span(packet.data, std::size_t(std::max(0, packet.size))));
}

// A decoder running frame threads waits, when flushed, until it has decoded the frames that it holds, several of
// them after the one shown, which the seek throws away. An IDR picture needs nothing from before it, so the decoder
// goes straight on with it, and the frames that it still gives of the place left behind are known by their tag.
void ZelReplayPipeline::restart_decoder(const AVPacket* first)
{
    ++generation_;
    decoder_->reordered_opaque = generation_;
    unsent_.clear();
    forget_stamp_outlier();
    fields_end_.reset();
    first_sent_position_.reset();
    fields_anchored_ = false;
    fields_given_.clear();
    next_place_.reset();
    after_lost_.clear();
    gap_before_given_ = 0.0;
    const bool afresh = first && h264_ && !reconfigures(*first) &&
                        h264_->starts_afresh(std::span(first->data, std::size_t(first->size)));
    from_idr_ = afresh;
    if (!afresh)
        flush_decoder();
    forget_ranks();
    // A key frame of an open group in an MXF file: the pictures from it on are ranked from it. Those of a program
    // stream are placed from the stamps that some of them carry.
    if (ranks_ && first && !afresh && !unstamped_ && program_stream_video_ == 0) {
        picture_order_->restart(true);
        ranks_->land_on_next();
    }
    stamps_.restart();
    sent_count_ = 0;
    sent_since_frame_ = 0;
    placed_since_restart_ = false;
    anchor_sent_.reset();
    anchor_before_.reset();
    anchor_earlier_.reset();
    anchor_given_ = -1;
    anchor_sent_position_ = -1;
    lost_pictures_.restart();
    shown_places_.restart();
    end_awaited_ = false;
    // Frames without any stamp are counted from the key frame, whose place in decoding order is its place among
    // the frames shown where its group refers to no frame before it.
    landed_ = AV_NOPTS_VALUE;
    sent_since_landing_ = 0;
    if (first) {
        landed_ = first->dts != AV_NOPTS_VALUE ? first->dts : first->pts;
        counted_from_ = landed_;
        // The restarts before the first frame is shown are at the start of the file. The demuxer may land after its
        // first packet, and the seek then starts again from the first byte.
        if (first_dts_ == AV_NOPTS_VALUE ||
            (shown_index_ < 0 && first->dts != AV_NOPTS_VALUE && first->dts < first_dts_))
            first_dts_ = first->dts;
    }
    if (landed_ != AV_NOPTS_VALUE)
        next_guess_ = decoding_index(landed_);
}

int64_t ZelReplayPipeline::decoding_index(int64_t dts) const
{
    int64_t origin = first_dts_ != AV_NOPTS_VALUE ? first_dts_ : start_pts_;
    // An MPEG stream that lost its start begins within an open group of pictures: its first packets hold an anchor
    // picture and then B-frames that refer to the frames lost, which the decoder leaves out, and the first stamp
    // shown lies further after the first packet's decoding stamp than the decoder holds frames back. Counted from
    // that packet, every frame would come as many frames late as such B-frames lead.
    if (parsed_stamps_ && !h264_ && first_dts_ != AV_NOPTS_VALUE && decoder_) {
        const AVRational frame_duration = av_inv_q(av_d2q(frames_per_second_, 100000));
        origin =
            std::max(origin, start_pts_ - av_rescale_q(decoder_->has_b_frames, frame_duration, stream_->time_base));
    }
    return std::llround(double(dts - origin) * av_q2d(stream_->time_base) * frames_per_second_);
}

// The decoder reads nothing of a frame that no other refers to when it passes over such frames, unless the packet
// brings a new decoder configuration beside it. Only from an IDR picture on: a decoder that began at another key
// frame counts what it passes over while it recovers, and without those frames it shows others.
bool ZelReplayPipeline::passes_over(const AVPacket& packet) const
{
    return h264_ && !reconfigures(packet) && h264_->unreferenced(std::span(packet.data, std::size_t(packet.size)));
}

int64_t ZelReplayPipeline::StampChoice::pick(int64_t pts, int64_t dts)
{
    if (dts != AV_NOPTS_VALUE) {
        faulty_dts += dts <= last_dts;
        last_dts = dts;
    } else if (pts != AV_NOPTS_VALUE) {
        last_dts = pts;
    }
    if (pts != AV_NOPTS_VALUE) {
        faulty_pts += pts <= last_pts;
        last_pts = pts;
    } else if (dts != AV_NOPTS_VALUE) {
        last_pts = dts;
    }
    return (faulty_pts <= faulty_dts || dts == AV_NOPTS_VALUE) && pts != AV_NOPTS_VALUE ? pts : dts;
}

int64_t ZelReplayPipeline::stamp_of(int64_t index) const
{
    const AVRational frame_duration = av_inv_q(av_d2q(frames_per_second_, 100000));
    return start_pts_ + av_rescale_q(index, frame_duration, stream_->time_base);
}

// Decoding on from the frame shown is never more work than seeking when no key frame lies between it and the
// target: a seek would go back to the same key frame, or to one behind the frame shown.
bool ZelReplayPipeline::reaches_by_decoding(int64_t target) const
{
    // Only past the frame shown and the one decoded after it.
    const double time = time_of(target);
    if (shown_index_ < 0 || draining_ || time < shown_time_ + shown_duration_ - time_slack ||
        (next_ && next_->time > time + time_slack))
        return false;
    if (key_frames_) {
        if (const auto key = key_frames_->at_or_before(target))
            return key->pts <= stamp_at(shown_time_);
    }
    if (!complete_index_ && time > shown_time_ + unindexed_reach)
        return false;
    const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(stream_, target, AVSEEK_FLAG_BACKWARD);
    return key && key->timestamp <= stamp_at(shown_time_);
}

bool ZelReplayPipeline::stands_at(int64_t target) const
{
    return after_shown_ && shown_index_ >= 0 && stamp_at(shown_time_) == target;
}

bool ZelReplayPipeline::await_scan(int64_t target)
{
    if (!key_frames_)
        return false;
    if (key_frames_->at_or_before(target))
        return true;
    const ZelSeekProfile::Timer timer(profile_, ZelSeekProfile::awaiting_scan);
    const auto begun = std::chrono::steady_clock::now();
    const bool passed = key_frames_->await_at_or_before(target, longest_scan_wait).has_value();
    qCDebug(replay_log, "The seek to %g s waited %.1f ms for the scan of key frames, which %s", time_of(target),
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count(),
            passed ? "passed it" : "did not pass it");
    return passed;
}

// The frame shown after a seek that closing the file, opening another or stopping cut short is one on its way: the seek
// failed, unless that frame is the one due at the target all the same.
bool ZelReplayPipeline::seek_whole(int64_t target)
{
    gave_way_ = false;
    ended_by_stamps_ = false;
    if (!seek_to(target)) {
        ended_by_stamps_ = false;
        return false;
    }
    const double time = time_of(target);
    return !gave_way_ || (shown_time_ <= time + time_slack && time < shown_time_ + shown_duration_ - time_slack);
}

bool ZelReplayPipeline::seek_to(int64_t target)
{
    // As when the replay starts, on the first frame that opening showed.
    if (stands_at(target)) {
        counters_.media_time = shown_time_;
        if (show_ && !shown_picture_.isNull())
            show_(shown_picture_, shown_time_);
        return true;
    }
    after_shown_ = false;
    const auto searched_unbounded = qScopeGuard([this] { search_left_.reset(); });
    search_left_ = longest_fruitless_search;
    check_avi_index(target);
    if (unstamped_)
        return count_to(std::llround(std::floor(time_of(target) * frames_per_second_ + 1e-6)));
    std::optional<Decoded> last;
    if (index_ends_early(target))
        read_ahead(target);
    else if (reaches_by_decoding(target)) {
        last = decode_to(target, std::exchange(next_, std::nullopt));
        // The frames on from the one shown begin after the target, where a cut took those between: the frame shown
        // holds it.
        if (last && last->time > time_of(target) + time_slack) {
            next_ = std::move(last);
            return true;
        }
    }
    // The demuxer may land after the target, as one that finds its place by bisecting the file does, or at a key
    // frame from which the decoder recovers only frames later. Each new try starts further back, the last at the
    // file's first byte, so that the target is reached whenever the file holds it.
    const int64_t second = std::max<int64_t>(1, av_rescale_q(1, AVRational{1, 1}, stream_->time_base));
    // The first frame of a file that the scan reads is found at its first byte: a demuxer that bisects the file by
    // its stamps lands beyond it.
    int64_t from = target <= start_pts_ && key_frames_ ? first_byte : target;
    bool bisected = false;
    // Where the frames at the target do not decode, a try reads on past it only as long as a decoder holds frames
    // back, and the frame to show is searched by key frames instead.
    const auto unlimited = qScopeGuard([this] { frameless_after_ = AV_NOPTS_VALUE; });
    bool searched = !last && known_damaged(target);
    if (searched) {
        if (std::optional<Found> found = seek_among_damage(target)) {
            show(std::move(*look_again(found->from, target, std::move(found->frame))));
            return true;
        }
    } else {
        frameless_after_ = target;
    }
    bool scanned = !last && !searched && from == target && await_scan(target);
    for (int64_t back = second; !last; back = std::min(back, INT64_MAX / 4) * 2) {
        last = decode_from(from, target);
        if (gave_up_ && !last && !std::exchange(searched, true)) {
            if (std::optional<Found> found = seek_among_damage(target)) {
                show(std::move(*look_again(found->from, target, std::move(found->frame))));
                return true;
            }
            // Searched for as in any other file, then.
            frameless_after_ = AV_NOPTS_VALUE;
            last = decode_from(from, target);
        }
        // Counted from an unknown place, the frames are known only from the start. An H.264 decoder that begins at
        // a key frame other than an IDR picture may drop frames after it at the end of the file: the last ones come
        // out only when it begins at the key frame before.
        const bool late = !last || first_time_ > time_of(target) + time_slack ||
                          (decoding_stamps_ && landed_ == AV_NOPTS_VALUE) || landing_unsure_ || last->unsure ||
                          (from == target && draining_ && h264_ && !from_idr_);
        if (!late || from == first_byte)
            break;
        // Nothing at all: the demuxer landed beyond the end of what the file holds, where an index written for a
        // longer file points. Going back from there in ever longer strides could start far before that end. Once:
        // where the file holds packets but none of them decodes, a second search would find the same place again,
        // each time a second further back, and decode on from there to the end.
        if (!first_time_ && draining_ && from > start_pts_ && !std::exchange(bisected, true)) {
            from = last_place_held(from);
            continue;
        }
        qCDebug(replay_log, "The seek to %g s landed at %g s", time_of(target), first_time_.value_or(-1.0));
        // A search by stamps that landed late, while the scan has passed the target since: its key frame is known.
        if (from == target && !std::exchange(scanned, true) && key_frames_ && key_frames_->at_or_before(target)) {
            last.reset();
            continue;
        }
        if (from <= start_pts_)
            from = first_byte;
        else
            from = std::max(start_pts_, std::min(from, landed_ == AV_NOPTS_VALUE ? from : landed_ - 1) - back);
        last.reset();
    }
    if (!last)
        return false;
    show(std::move(*look_again(from, target, std::move(*last))));
    return true;
}

// Frames are passed over up to the one before the frame that holds the target. Where the file leaves out several
// frames before the target, as pictures at a cut end whose place cannot be known, one passed over may lie nearer the
// target than the frame found: the seek decodes once more, passing over none.
std::optional<ZelReplayPipeline::Decoded> ZelReplayPipeline::look_again(int64_t from, int64_t target, Decoded found)
{
    if (passed_over_ == AV_NOPTS_VALUE || time_of(passed_over_) <= found.time + time_slack)
        return found;
    pass_over_ = false;
    std::optional<Decoded> again = decode_from(from, target);
    pass_over_ = true;
    if (!again)
        return found;
    return again;
}

// Decodes on from the frame shown, or, when the frame wanted lies before it or far after it, from an IDR picture that
// the scan of a raw H.264 stream counted, from a group of MPEG pictures counted before, or else from the first frame
// of the file. From the group before the one that holds the
// frame: the B-frames at the beginning of an open group refer to the last anchor picture of the group before.
bool ZelReplayPipeline::count_to(int64_t wanted)
{
    if (shown_index_ >= 0 && wanted == shown_index_)
        return true;
    AVFormatContext* input = input_.get();
    const auto restart = [&](const Group* group) {
        if (group) {
            if (av_seek_frame(input, -1, group->position, AVSEEK_FLAG_BYTE) < 0)
                return false;
        } else {
            // A demuxer without an index of its own finds a stamp only by reading the whole file.
            const auto by_stamp = [&] {
                return av_seek_frame(input, stream_->index, start_pts_, AVSEEK_FLAG_BACKWARD) >= 0;
            };
            const auto by_byte = [&] { return av_seek_frame(input, -1, 0, AVSEEK_FLAG_BYTE) >= 0; };
            if (complete_index_ ? !by_stamp() && !by_byte() : !by_byte() && !by_stamp())
                return false;
        }
        forget_lost_idr_wait();
        flush_decoder();
        // An H.264 decoder's frames carry the count of the seek that they belong to.
        decoder_->reordered_opaque = ++generation_;
        draining_ = false;
        ends_cut_ = false;
        picture_cut_ = false;
        restart_pending_ = false;
        held_.clear();
        forget_ranks();
        // Placed H.264 pictures are passed over only from the first IDR picture on.
        from_idr_ = ranks_.has_value();
        // A file that begins within an open group, as a copy cut out of a longer one does, is placed from its first
        // key frame.
        if (ranks_ && !group) {
            picture_order_->restart(true);
            ranks_->land_on_next();
        }
        next_.reset();
        // A group begins at an IDR picture, before which none after it is shown.
        counted_frames_ = group ? group->start : 0;
        groups_ = group ? GroupCount{.from_position = group->position, .next_group = group->start}
                        : GroupCount{.from_position = first_position_};
        shown_index_ = -1;
        return true;
    };
    // An IDR picture: the decoder goes on with it after the frames that it holds, which are known by their tag.
    const auto restart_at = [&](const ZelKeyFrameIndex::KeyFrame& key) {
        if (av_seek_frame(input, -1, key.position, AVSEEK_FLAG_BYTE) < 0)
            return false;
        if (forget_lost_idr_wait() || draining_)
            flush_decoder();
        draining_ = false;
        ends_cut_ = false;
        picture_cut_ = false;
        restart_pending_ = true;
        held_.clear();
        unsent_.clear();
        next_.reset();
        counted_frames_ = key.pts;
        // The IDR picture is shown after every picture decoded before it, and after those that the file lacks.
        groups_ = GroupCount{.from_position = key.position, .next_group = key.pts, .decoded_from = key.decoded};
        shown_index_ = -1;
        return true;
    };
    // The frame shown last comes at or after an anchor picture sent at or before the frame wanted, and the B-frames
    // shown before that anchor need no decoding. Only the MPEG pictures are placed before they are decoded.
    const auto count_on = [&] {
        const AVCodecID codec = stream_->codecpar->codec_id;
        if (codec == AV_CODEC_ID_MPEG1VIDEO || codec == AV_CODEC_ID_MPEG2VIDEO || codec == AV_CODEC_ID_H264)
            skip_before_ = stamp_of(wanted);
        std::optional<Decoded> last;
        while (!last || last->index < wanted) {
            std::optional<Decoded> decoded = next_ ? std::exchange(next_, std::nullopt) : decode_next();
            if (!decoded)
                break;
            if (decoded->index > wanted) {
                next_ = std::move(decoded);
                break;
            }
            last = std::move(decoded);
        }
        skip_before_ = AV_NOPTS_VALUE;
        return last;
    };
    // The scan of a raw stream reads far faster than the decoder decodes: it is waited for where it has not yet come
    // so far.
    const auto key = key_frames_ ? key_frames_->await_at_or_before(wanted) : std::nullopt;
    const bool from_key =
        key && (shown_index_ < 0 || wanted < shown_index_ || key->pts > shown_index_) && restart_at(*key);
    const auto after = std::ranges::upper_bound(groups_seen_, wanted, {}, &Group::start);
    // A copy: the decoding counts more groups. The groups of H.264 pictures begin at IDR pictures, which refer to
    // nothing before them.
    const std::ptrdiff_t back = ranks_ ? 1 : 2;
    const std::optional<Group> group =
        after - groups_seen_.begin() >= back ? std::make_optional(*(after - back)) : std::nullopt;
    const bool from_group =
        !from_key && group && (shown_index_ < 0 || wanted < shown_index_ || group->start > shown_index_);
    if (!from_key && (from_group || shown_index_ < 0 || wanted < shown_index_) &&
        !restart(from_group ? &*group : nullptr))
        return false;
    std::optional<Decoded> last = count_on();
    // The demuxer did not land where the group or the key frame begins, and nothing was counted: from the first
    // frame, then.
    if (!last && (from_group || from_key) && shown_index_ < 0 && restart(nullptr))
        last = count_on();
    // The file holds no frame up to the one wanted, as where its first pictures are damaged: the first one it holds.
    if (!last && shown_index_ < 0)
        last = std::exchange(next_, std::nullopt);
    if (!last)
        return shown_index_ >= 0;
    show(std::move(*last));
    return true;
}

// A demuxer that fills its index as it reads, as one of a file that has lost its index does, knows no key frame
// beyond what it read, and decoding on to a far target would decode every frame on the way. An index that is whole
// ends less than a few of its own spacings before the end.
bool ZelReplayPipeline::index_ends_early(int64_t target) const
{
    if (!complete_index_ || stream_->duration == AV_NOPTS_VALUE || time_of(target) <= shown_time_ + unindexed_reach)
        return false;
    const int entries = avformat_index_get_entries_count(stream_);
    if (entries < 1)
        return false;
    const int64_t first = avformat_index_get_entry(stream_, 0)->timestamp;
    const int64_t last = avformat_index_get_entry(stream_, entries - 1)->timestamp;
    const int64_t spacing = entries > 1 ? (last - first) / (entries - 1) : 0;
    const int64_t second = std::max<int64_t>(1, av_rescale_q(1, AVRational{1, 1}, stream_->time_base));
    return last < target && start_pts_ + stream_->duration - last > std::max(second, 4 * spacing);
}

// Reading is far quicker than decoding; the seek that follows finds the key frames read. From where the index ends,
// not from the frame shown: what lies between is indexed, and may be much of the file.
void ZelReplayPipeline::read_ahead(int64_t target)
{
    const int entries = avformat_index_get_entries_count(stream_);
    if (entries > 0 &&
        av_seek_frame(input_.get(), stream_->index, avformat_index_get_entry(stream_, entries - 1)->timestamp,
                      AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        return;
    const av::Packet packet = av::make_packet();
    while (packet && av_read_frame(input_.get(), packet.get()) >= 0) {
        const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const bool passed = packet->stream_index == stream_->index && stamp != AV_NOPTS_VALUE && stamp > target;
        av_packet_unref(packet.get());
        if (passed)
            break;
    }
}

// Seeks alone, without decoding, narrow it down to a second.
int64_t ZelReplayPipeline::last_place_held(int64_t beyond)
{
    const int64_t second = std::max<int64_t>(1, av_rescale_q(1, AVRational{1, 1}, stream_->time_base));
    int64_t held = start_pts_;
    while (beyond - held > second) {
        const int64_t middle = held + (beyond - held) / 2;
        (lands_in_file(middle) ? held : beyond) = middle;
    }
    return held;
}

bool ZelReplayPipeline::lands_in_file(int64_t stamp)
{
    AVFormatContext* input = input_.get();
    if (av_seek_frame(input, stream_->index, stamp, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    const av::Packet packet = av::make_packet();
    while (packet && av_read_frame(input, packet.get()) >= 0) {
        const bool held = packet->stream_index == stream_->index && !cut_short(*packet);
        av_packet_unref(packet.get());
        if (held)
            return true;
    }
    return false;
}

std::optional<ZelReplayPipeline::Decoded> ZelReplayPipeline::decode_from(int64_t from, int64_t target)
{
    const auto seek = [&] {
        const ZelSeekProfile::Timer timer(profile_, ZelSeekProfile::demuxer_seek);
        profile_.add(ZelSeekProfile::tries);
        AVFormatContext* input = input_.get();
        forget_landing();
        // Read from its first byte, raw MPEG-2 video counts its fields from its first frame.
        landed_fields_time_ = from == first_byte ? std::optional(0.0) : std::nullopt;
        // A key frame found by the scan is at a known place in the file.
        std::optional<ZelKeyFrameIndex::KeyFrame> key;
        if (from != first_byte && key_frames_)
            key = key_frames_->at_or_before(from);
        if (!key && from != first_byte && key_frames_)
            key = key_frames_->last_after_lost(from);
        if (key) {
            land_by_bytes(*key);
            return av_seek_frame(input, -1, key->position, AVSEEK_FLAG_BYTE) >= 0;
        }
        // After a seek to a byte, the AVI demuxer counts its chunks on from the last one that it read, so that those
        // of the file's start would carry the stamps of later frames: a seek by stamp to the first one counts anew.
        const bool by_index = std::string_view(input->iformat->name) == "avi";
        if (from == first_byte && by_index)
            return av_seek_frame(input, stream_->index, start_pts_, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) >= 0 ||
                   av_seek_frame(input, -1, 0, AVSEEK_FLAG_BYTE) >= 0;
        if (from == first_byte)
            return av_seek_frame(input, -1, 0, AVSEEK_FLAG_BYTE) >= 0 ||
                   av_seek_frame(input, stream_->index, start_pts_, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) >= 0;
        return av_seek_frame(input, stream_->index, from, AVSEEK_FLAG_BACKWARD) >= 0 ||
               av_seek_frame(input, stream_->index, from, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) >= 0;
    };
    if (!seek())
        qCDebug(replay_log, "Seeking to %g s failed", time_of(target));
    restart_decoding();
    return decode_to(target, std::nullopt);
}

void ZelReplayPipeline::forget_landing()
{
    byte_landing_.reset();
    made_up_shift_ = 0;
    landed_next_dts_.reset();
    landed_on_key_ = false;
    landed_anchor_.reset();
    landed_fields_time_.reset();
}

std::optional<ZelReplayPipeline::Decoded> ZelReplayPipeline::decode_from_place(int64_t position)
{
    forget_landing();
    if (av_seek_frame(input_.get(), -1, position, AVSEEK_FLAG_BYTE) < 0)
        return std::nullopt;
    restart_decoding();
    return decode_next();
}

void ZelReplayPipeline::restart_decoding()
{
    // A decoder that has given all its frames takes no packet before it is flushed. An HEVC decoder may still hold
    // frames of the place left behind, which would be taken for the first ones after the seek: unlike H.264 ones, they
    // carry no count of the seek that they belong to.
    const bool emptying = std::exchange(emptying_, false);
    if (forget_lost_idr_wait() || emptying || draining_ || hevc_)
        flush_decoder();
    draining_ = false;
    ends_cut_ = false;
    picture_cut_ = false;
    ends_inside_ = false;
    restart_pending_ = true;
    next_.reset();
    ended_by_stamps_ = false;
    forget_stamp_outlier();
    next_guess_ = 0;
    landed_ = AV_NOPTS_VALUE;
    last_sent_dts_ = AV_NOPTS_VALUE;
    last_sent_position_ = -1;
    sent_stamps_.restart(uint64_t(std::max<int64_t>(1, av_rescale_q(1, AVRational{1, 1}, stream_->time_base))));
    landing_unsure_ = false;
    held_.clear();
    unsent_.clear();
    forget_ranks();
    first_time_ = std::nullopt;
    frameless_read_ = 0;
    gave_up_ = false;
}

// The frames on the way need no picture, and those that no other frame refers to no decoding.
std::optional<ZelReplayPipeline::Decoded> ZelReplayPipeline::decode_to(int64_t target, std::optional<Decoded> last)
{
    const double time = time_of(target);
    // Before the one before the frame that holds the target at the nominal rate: where that frame is left out, as
    // one that the end of the file cut, the one before holds the target.
    skip_before_ = pass_over_ ? stamp_of(int64_t(std::floor(time * frames_per_second_ + 1e-6)) - 1) : AV_NOPTS_VALUE;
    passed_over_ = AV_NOPTS_VALUE;
    ended_by_stamps_ = false;
    // A frame placed by its stamp holds the target where it begins there, or where the stamps of the packets sent
    // after it tell that it lasts past it; otherwise the next frame tells.
    const auto holds_target = [&](const Decoded& frame) {
        if (frame.duration <= 0 && frame.stamped) {
            if (frame.time >= time - time_slack)
                return true;
            const std::optional<double> end = end_by_sent_stamps(frame);
            ended_by_stamps_ = end && *end > time + time_slack;
            return ended_by_stamps_;
        }
        const double duration = frame.duration > 0 ? frame.duration : 1.0 / frames_per_second_;
        return frame.time + duration > time + time_slack;
    };
    while (!last || !holds_target(*last)) {
        std::optional<Decoded> decoded = decode_next();
        if (!decoded)
            break;
        if (!first_time_)
            first_time_ = decoded->time;
        // The frame before holds the target, however long it lasts.
        if (last && decoded->time > time + time_slack) {
            next_ = std::move(decoded);
            break;
        }
        last = std::move(decoded);
    }
    skip_before_ = AV_NOPTS_VALUE;
    return last;
}

QImage ZelReplayPipeline::picture_of(const Decoded& decoded)
{
    if (!show_)
        return {};
    const ZelSeekProfile::Timer timer(profile_, ZelSeekProfile::converting);
    return converter_.convert(*decoded.frame);
}

void ZelReplayPipeline::show(Decoded decoded, std::optional<QImage> picture)
{
    shown_index_ = decoded.index;
    shown_place_ = decoded.frame->pkt_pos;
    shown_time_ = decoded.time;
    shown_duration_ = decoded.duration > 0 ? decoded.duration : 1.0 / frames_per_second_;
    if (!passing_first_)
        counters_.media_time = decoded.time;
    after_shown_ = true;
    shown_picture_ = picture ? std::move(*picture) : picture_of(decoded);
    if (!show_ || passing_first_)
        return;
    const ZelSeekProfile::Timer timer(profile_, ZelSeekProfile::handing_over);
    show_(shown_picture_, decoded.time);
}

int ZelReplayPipeline::read_packet(AVPacket& packet)
{
    const ZelSeekProfile::Timer timer(profile_, ZelSeekProfile::reading);
    if (reads_cut_)
        return AVERROR_EXIT;
    int read = av_read_frame(input_.get(), &packet);
    // An AVI index read anew may keep entries past the chunks, whose packets repeat the last ones read.
    while (read >= 0 && avi_index_ && avi_index_->past_the_chunks(packet)) {
        av_packet_unref(&packet);
        read = av_read_frame(input_.get(), &packet);
    }
    if (read >= 0 && packet.stream_index == stream_->index) {
        profile_.add(ZelSeekProfile::packets_read);
        index_stamps_.restamp(*input_, *stream_, packet);
        if (avi_movie_)
            keep_picture_alone(packet);
        if (!mpeg4_packed_ && stream_->codecpar->codec_id == AV_CODEC_ID_MPEG4 && packet.size > 0)
            mpeg4_packed_ = mpeg4_packed(std::span(packet.data, std::size_t(packet.size)));
        restamp_first(packet);
        restamp_made_up(packet);
    }
    return read;
}

void ZelReplayPipeline::keep_picture_alone(AVPacket& packet)
{
    const std::size_t size = avi_movie_->picture_size(std::span(packet.data, std::size_t(std::max(0, packet.size))));
    if (size < std::size_t(packet.size) && av_packet_make_writable(&packet) >= 0)
        av_shrink_packet(&packet, int(size));
}

int ZelReplayPipeline::receive_frame(AVFrame& frame)
{
    const ZelSeekProfile::Timer timer(profile_, ZelSeekProfile::receiving);
    const int received = avcodec_receive_frame(decoder_.get(), &frame);
    if (received == 0)
        profile_.add(ZelSeekProfile::frames);
    return received;
}

void ZelReplayPipeline::flush_decoder()
{
    const ZelSeekProfile::Timer timer(profile_, ZelSeekProfile::flushing);
    profile_.add(ZelSeekProfile::flushes);
    avcodec_flush_buffers(decoder_.get());
    unsent_.clear();
    hevc_awaits_random_access_ = true;
    hevc_kept_out_ = 0;
    forget_stamp_outlier();
}

bool ZelReplayPipeline::enters_hevc_decoder(const AVPacket& packet)
{
    if (!hevc_awaits_random_access_)
        return true;
    using Picture = ZelHevcUnits::Picture;
    const Picture picture = hevc_units_->picture(std::span(packet.data, std::size_t(std::max(0, packet.size))));
    // A packet of parameter sets alone makes no picture, and the pictures after may need them.
    if (picture == Picture::none)
        return true;
    if (picture != Picture::random_access && ++hevc_kept_out_ <= longest_random_access_wait)
        return false;
    // The RASL pictures of a CRA picture that it begins at, which refer to pictures before that one, the decoder
    // keeps back itself.
    hevc_awaits_random_access_ = false;
    return true;
}

void ZelReplayPipeline::profile_sent(const AVPacket& packet, bool before_target)
{
    profile_.add(before_target ? ZelSeekProfile::sent_skipped : ZelSeekProfile::sent_decoded);
    if (!before_target && packet.pts != AV_NOPTS_VALUE && skip_before_ != AV_NOPTS_VALUE &&
        packet.pts > stamp_of(std::llround(time_of(skip_before_) * frames_per_second_) + 1))
        profile_.add(ZelSeekProfile::sent_after);
}
