#include "simrec/video/key_frame_index.h"

#include "simrec/video/h264_units.h"

#include <QLoggingCategory>

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(index_log, "zel.video.index", QtWarningMsg)

} // namespace

ZelKeyFrameIndex::ZelKeyFrameIndex(const QString& path, int stream_index, int stream_id, Order order)
{
    // A copy of its own: the caller's text is freed on the caller's thread, and a shared one would be counted on both.
    thread_ = std::thread([this, path = QString(path.constData(), path.size()), stream_index, stream_id, order] {
        scan(path, stream_index, stream_id, order);
        {
            const std::scoped_lock lock(mutex_);
            ended_ = true;
        }
        advanced_.notify_all();
    });
}

ZelKeyFrameIndex::~ZelKeyFrameIndex()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

std::optional<ZelKeyFrameIndex::KeyFrame> ZelKeyFrameIndex::at_or_before(int64_t pts) const
{
    const std::scoped_lock lock(mutex_);
    if (!usable_ || pts >= covered_)
        return std::nullopt;
    const auto after = std::ranges::upper_bound(key_frames_, pts, {}, &KeyFrame::pts);
    if (after == key_frames_.begin())
        return std::nullopt;
    return *std::prev(after);
}

std::optional<ZelKeyFrameIndex::KeyFrame> ZelKeyFrameIndex::at_or_after(int64_t pts) const
{
    const std::scoped_lock lock(mutex_);
    const auto found = std::ranges::lower_bound(key_frames_, pts, {}, &KeyFrame::pts);
    if (!usable_ || found == key_frames_.end())
        return std::nullopt;
    return *found;
}

std::optional<ZelKeyFrameIndex::KeyFrame> ZelKeyFrameIndex::await_at_or_before(int64_t pts) const
{
    std::unique_lock lock(mutex_);
    advanced_.wait(lock, [&] { return ended_ || !usable_ || pts < covered_; });
    if (!usable_)
        return std::nullopt;
    const auto after = std::ranges::upper_bound(key_frames_, pts, {}, &KeyFrame::pts);
    if (after == key_frames_.begin())
        return std::nullopt;
    return *std::prev(after);
}

std::optional<ZelKeyFrameIndex::KeyFrame>
ZelKeyFrameIndex::await_at_or_before(int64_t pts, std::chrono::steady_clock::duration longest) const
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + longest;
    // The scan reads at a steady pace, far faster than the stream plays: where it will not have passed the stamp by
    // the deadline, waiting for it only adds to the time of a search without it.
    const auto too_far = [&] {
        if (first_covered_ == INT64_MIN || covered_ <= first_covered_)
            return false;
        const Clock::time_point now = Clock::now();
        const double read_for = std::chrono::duration<double>(now - first_covered_at_).count();
        const double per_second = double(covered_ - first_covered_) / std::max(read_for, 1e-6);
        return now + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(double(pts - covered_) / per_second)) >
               deadline;
    };
    {
        std::unique_lock lock(mutex_);
        advanced_.wait_until(lock, deadline, [&] { return ended_ || !usable_ || pts < covered_ || too_far(); });
    }
    return at_or_before(pts);
}

std::optional<int64_t> ZelKeyFrameIndex::await_place(int64_t decoded) const
{
    std::unique_lock lock(mutex_);
    advanced_.wait(lock, [&] { return ended_ || !usable_ || decoded < int64_t(shifts_.size()); });
    if (!usable_ || decoded < 0 || decoded >= int64_t(shifts_.size()) || shifts_[std::size_t(decoded)] == unplaced)
        return std::nullopt;
    return decoded + shifts_[std::size_t(decoded)];
}

bool ZelKeyFrameIndex::await_held(int64_t place) const
{
    // A picture is shown at most a shift's range from its place in decoding order.
    const int64_t from = std::max<int64_t>(0, place - INT8_MAX);
    const int64_t to = place - INT8_MIN;
    std::unique_lock lock(mutex_);
    advanced_.wait(lock, [&] { return ended_ || !usable_ || to < int64_t(shifts_.size()); });
    if (!usable_)
        return false;
    for (int64_t decoded = from; decoded <= to && decoded < int64_t(shifts_.size()); ++decoded) {
        const int8_t shift = shifts_[std::size_t(decoded)];
        if (shift == unplaced || decoded + shift != place)
            continue;
        // The last picture read may be the file's last, which its end may have cut.
        if (decoded + 1 == int64_t(shifts_.size()))
            advanced_.wait(lock, [&] { return end_checked_ || ended_ || decoded + 1 < int64_t(shifts_.size()); });
        return usable_ && !(end_cut_ && decoded + 1 == int64_t(shifts_.size()));
    }
    return false;
}

bool ZelKeyFrameIndex::await_end_cut() const
{
    std::unique_lock lock(mutex_);
    advanced_.wait(lock, [&] { return end_checked_ || ended_ || !usable_; });
    return usable_ && end_cut_;
}

void ZelKeyFrameIndex::give_up()
{
    usable_ = false;
    key_frames_.clear();
    key_frames_.shrink_to_fit();
    shifts_.clear();
    shifts_.shrink_to_fit();
}

// No picture after an IDR picture is shown before it, nor any after one whose marking of references restarts the
// order: the pictures between two such are shown among each other alone, by their order. One whose order is unknown
// gets no place, and those known are ranked among themselves, so that their places fill the frames that the packets
// count. A decoder holds back at most 16 frames to reorder them, so that a picture's rank is known once the pictures
// decoded up to `reorder_window` after it are read, and those decoded as far before it are all shown before it: a
// group however long is placed as the scan goes, and a seek waits only for the pictures just after its target. The
// last ones of the file may lack pictures that the end cut, shown before others that it left: there the order tells
// the place, in the steps that it takes from frame to frame in the file before, or else in steps of 2, of a field
// each, or of 1 where they are finer.
void ZelKeyFrameIndex::add_picture(std::optional<int64_t> order)
{
    const int64_t known = order.value_or(unknown_order);
    if (known != unknown_order) {
        if (group_.lowest == unknown_order) {
            group_.first = known;
            group_.lowest = known;
        }
        group_.lowest = std::min(group_.lowest, known);
        group_.highest = std::max(group_.highest, known);
        group_.step = std::gcd(group_.step, known - group_.first);
        ++group_.known;
    }
    orders_.push_back(known);
    if (orders_.size() - group_.unplaced > std::size_t(reorder_window))
        place_pictures(orders_.size() - std::size_t(reorder_window), false);
}

void ZelKeyFrameIndex::end_group()
{
    place_pictures(orders_.size(), false);
    // Only a group whose orders lie evenly, one step apart, tells the step: a damaged order among them may make any.
    if (group_.known > 1 && group_.highest - group_.lowest == group_.step * (group_.known - 1))
        order_step_ = group_.step;
    orders_.clear();
    group_ = {};
}

void ZelKeyFrameIndex::place_pictures(std::size_t end, bool last)
{
    int64_t step = group_.step;
    if (last)
        step = order_step_ > 0 ? order_step_ : std::gcd(step, int64_t(2));
    std::vector<int8_t> shifts;
    shifts.reserve(end - group_.unplaced);
    for (std::size_t i = group_.unplaced; i < end; ++i) {
        const int64_t order = orders_[i];
        if (order == unknown_order) {
            shifts.push_back(unplaced);
            continue;
        }
        int64_t place = group_.ranked_before;
        for (std::size_t other = 0; other < orders_.size(); ++other) {
            if (orders_[other] != unknown_order && (orders_[other] < order || (orders_[other] == order && other < i)))
                ++place;
        }
        // A cut takes at most the pictures that the decoder holds back: an order that tells more is damaged, or the
        // group's orders lie unevenly.
        const int64_t from_first = order - group_.lowest;
        if (last && step > 0 && from_first % step != 0)
            place = INT64_MIN;
        else if (last && step > 0 && from_first / step - place <= reorder_window)
            place = std::max(place, from_first / step);
        const int64_t shift = place - (group_.dropped + int64_t(i));
        // Far more than a decoder holds back: a damaged order.
        shifts.push_back(place == INT64_MIN || shift > INT8_MAX || shift <= INT8_MIN ? unplaced : int8_t(shift));
    }
    group_.unplaced = end;
    // Those decoded a whole window before the next to place are shown before it and all after it.
    while (group_.unplaced > std::size_t(reorder_window)) {
        if (orders_.front() != unknown_order)
            ++group_.ranked_before;
        orders_.pop_front();
        ++group_.dropped;
        --group_.unplaced;
    }
    if (shifts.empty())
        return;
    {
        const std::scoped_lock lock(mutex_);
        shifts_.insert(shifts_.end(), shifts.begin(), shifts.end());
    }
    advanced_.notify_all();
}

void ZelKeyFrameIndex::scan(const QString& path, int wanted_index, int stream_id, Order order)
{
    // The last stamp of the stream read so far; at the end of the file every key frame up to it is known. The file
    // may grow later, as a recording still being written does: what lies beyond is left to the demuxer's seek.
    int64_t last_stamp = INT64_MIN;
    const auto finish = [this, &last_stamp](bool usable) {
        const std::scoped_lock lock(mutex_);
        if (!usable)
            give_up();
        else if (last_stamp != INT64_MIN)
            covered_ = std::max(covered_, last_stamp == INT64_MAX ? last_stamp : last_stamp + 1);
    };
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return finish(false);
    context->interrupt_callback = {[](void* stop) { return int(static_cast<std::atomic<bool>*>(stop)->load()); },
                                   &stop_};
    if (avformat_open_input(&context, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return finish(false);
    const av::Input input(context);
    av::Packet packet = av::make_packet();
    if (!packet)
        return finish(false);
    // Streams may appear while the file is read, as a program stream's do with their first packet, which holds the
    // first key frame: that packet counts too. The other streams are not even parsed.
    unsigned known_streams = 0;
    int stream_index = -1;
    const auto meet_new_streams = [&] {
        for (; known_streams < context->nb_streams; ++known_streams) {
            if (int(known_streams) == wanted_index && context->streams[known_streams]->id == stream_id)
                stream_index = int(known_streams);
            else
                context->streams[known_streams]->discard = AVDISCARD_ALL;
        }
    };
    meet_new_streams();
    int64_t last_key = INT64_MIN;
    const bool counted = order == Order::frame_count;
    int64_t frames = 0; ///< counted: the frames read so far
    while (!stop_) {
        const int read = av_read_frame(context, packet.get());
        meet_new_streams();
        if (read == AVERROR_EOF) {
            if (counted && usable_)
                finish_count(*context, stream_index, frames);
            return finish(stream_index >= 0);
        }
        if (read < 0) {
            qCDebug(index_log, "Scanning '%s' ended: %s", qUtf8Printable(path), qUtf8Printable(av::error_text(read)));
            return finish(false);
        }
        if (packet->stream_index != stream_index) {
            av_packet_unref(packet.get());
            continue;
        }
        if (counted) {
            const bool usable = count(*context->streams[stream_index], *packet, frames);
            av_packet_unref(packet.get());
            if (!usable)
                return;
            advanced_.notify_all();
            continue;
        }
        const int64_t decoded_at = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        const bool key = packet->flags & AV_PKT_FLAG_KEY;
        const int64_t pts = packet->pts;
        const int64_t position = packet->pos;
        av_packet_unref(packet.get());
        const std::scoped_lock lock(mutex_);
        // Stamps that go back cannot be searched. A key frame without its own stamp or place (one that shares a
        // packet of the container with the frame before) is no place to seek to; the one before serves.
        if (key && pts != AV_NOPTS_VALUE) {
            if (pts <= last_key) {
                give_up();
                return;
            }
            last_key = pts;
            if (position >= 0)
                key_frames_.push_back({pts, position});
        }
        // Later packets are decoded later, and a frame is never shown before it is decoded: no key frame still to
        // come has a stamp below this one.
        if (decoded_at != AV_NOPTS_VALUE) {
            if (first_covered_ == INT64_MIN) {
                first_covered_ = decoded_at;
                first_covered_at_ = std::chrono::steady_clock::now();
            }
            covered_ = std::max(covered_, decoded_at);
            advanced_.notify_all();
        }
        for (const int64_t stamp : {decoded_at, pts}) {
            if (stamp != AV_NOPTS_VALUE)
                last_stamp = std::max(last_stamp, stamp);
        }
    }
}

bool ZelKeyFrameIndex::count(const AVStream& stream, const AVPacket& packet, int64_t& frames)
{
    // The parser tells the structure of the last picture it found. A stream that holds fields, of which a frame takes
    // two, is found out by its first pair. A stream that begins with other pictures than an IDR one, as one recorded
    // from the middle of a broadcast does, is not counted either: the decoder gives none or only some of the pictures
    // before its first IDR picture, so that the packets before it do not tell how many frames are shown before it.
    const AVCodecParserContext* parser = av_stream_get_parser(&stream);
    const ZelH264Units units(
        std::span(stream.codecpar->extradata, std::size_t(std::max(0, stream.codecpar->extradata_size))));
    const std::span data(packet.data, std::size_t(std::max(0, packet.size)));
    if (!picture_order_)
        picture_order_.emplace(
            std::span(stream.codecpar->extradata, std::size_t(std::max(0, stream.codecpar->extradata_size))));
    const std::optional<ZelH264PictureOrder::Picture> picture = picture_order_->read(data);
    const bool idr = picture ? picture->idr : units.starts_afresh(data);
    if (parser && parser->coded_width > 0 && parser->coded_height > 0)
        macroblocks_ = int64_t(parser->coded_width + 15) / 16 * ((parser->coded_height + 15) / 16);
    const bool field = parser && (parser->picture_structure == AV_PICTURE_STRUCTURE_TOP_FIELD ||
                                  parser->picture_structure == AV_PICTURE_STRUCTURE_BOTTOM_FIELD);
    if ((idr || (picture && picture->restarts)) && !orders_.empty())
        end_group();
    add_picture(picture && !picture->field ? std::optional(picture->order) : std::nullopt);
    const std::scoped_lock lock(mutex_);
    if (field || (frames == 0 && !idr)) {
        give_up();
        return false;
    }
    if (idr && packet.pos >= 0)
        key_frames_.push_back({frames, packet.pos});
    last_position_ = packet.pos;
    if (first_covered_ == INT64_MIN) {
        first_covered_ = frames;
        first_covered_at_ = std::chrono::steady_clock::now();
    }
    // The last picture's key frame is known only once another follows, or the end has shown it whole.
    covered_ = frames++;
    return true;
}

void ZelKeyFrameIndex::finish_count(AVFormatContext& context, int stream_index, int64_t frames)
{
    place_pictures(orders_.size(), true);
    const bool cut = last_picture_cut(context, stream_index, frames);
    {
        const std::scoped_lock lock(mutex_);
        end_checked_ = true;
        end_cut_ = cut;
        if (cut && !key_frames_.empty() && key_frames_.back().position == last_position_)
            key_frames_.pop_back();
        covered_ = frames;
    }
    advanced_.notify_all();
}

// The data of the last picture run on to the end of the file, whether the end cut them or not, and only decoding them
// tells. The decoder's frame threads each hand on the pictures before they have finished them, so that the one that
// gives the last picture at the end may not know that it was made up in part: a decoder of a single thread decodes the
// last group once more, from its IDR picture, passing over the pictures that no other refers to. That takes about as
// long as the group's pictures hold macroblocks, some 3 ms for each picture of 1920 × 1080, and a seek to the last
// frame waits for it: a group so large that this would take more than about a second, ten seconds of 1920 × 1080 at 25
// frames a second, is taken as whole, and so is the end of a file that cannot be read again, as a pipe.
bool ZelKeyFrameIndex::last_picture_cut(AVFormatContext& context, int stream_index, int64_t frames)
{
    constexpr int64_t longest_checked_group = 1500;
    constexpr int64_t most_checked_macroblocks = 250 * (1920 / 16) * (1088 / 16);
    const int64_t pictures = key_frames_.empty() ? 0 : frames - key_frames_.back().pts;
    if (key_frames_.empty() || last_position_ < 0 || pictures > longest_checked_group ||
        pictures * macroblocks_ > most_checked_macroblocks || !context.pb ||
        !(context.pb->seekable & AVIO_SEEKABLE_NORMAL))
        return false;
    const int64_t from = key_frames_.back().position;
    const av::Codec decoder = av::open_decoder(*context.streams[stream_index], 1);
    av::Packet packet = av::make_packet();
    av::Frame frame = av::make_frame();
    if (!decoder || !packet || !frame || av_seek_frame(&context, -1, from, AVSEEK_FLAG_BYTE) < 0)
        return false;
    // Only the slices' data tell, not the pictures made of them.
    decoder->skip_loop_filter = AVDISCARD_ALL;
    bool whole = false;
    bool met_last = false;
    const auto receive = [&] {
        // A picture that could not be decoded gives an error of its own, once.
        for (int errors = 0; errors <= 64;) {
            const int received = avcodec_receive_frame(decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            if (received < 0) {
                ++errors;
                continue;
            }
            if (frame->pkt_pos == last_position_ && !frame->decode_error_flags)
                whole = true;
            av_frame_unref(frame.get());
        }
    };
    for (bool first = true; !stop_ && av_read_frame(&context, packet.get()) >= 0;) {
        if (packet->stream_index == stream_index) {
            // The packets must be those read before.
            if (std::exchange(first, false) && packet->pos != from)
                return false;
            met_last = met_last || packet->pos == last_position_;
            decoder->skip_frame = packet->pos == last_position_ ? AVDISCARD_DEFAULT : AVDISCARD_NONREF;
            avcodec_send_packet(decoder.get(), packet.get());
            receive();
        }
        av_packet_unref(packet.get());
    }
    if (stop_ || !met_last)
        return false;
    avcodec_send_packet(decoder.get(), nullptr);
    receive();
    return !whole;
}
