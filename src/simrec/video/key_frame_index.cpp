#include "simrec/video/key_frame_index.h"

#include "simrec/video/h264_units.h"

#include <QLoggingCategory>

#include <algorithm>
#include <numeric>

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

std::optional<int64_t> ZelKeyFrameIndex::await_place(int64_t decoded) const
{
    std::unique_lock lock(mutex_);
    advanced_.wait(lock, [&] { return ended_ || !usable_ || decoded < int64_t(shifts_.size()); });
    if (!usable_ || decoded < 0 || decoded >= int64_t(shifts_.size()) || shifts_[std::size_t(decoded)] == unplaced)
        return std::nullopt;
    return decoded + shifts_[std::size_t(decoded)];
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
// count. The last ones of the file may lack pictures that the end cut, shown before others that it left: there the
// order tells the place, in the steps that it takes from frame to frame in the file before, or else in steps of 2,
// of a field each, or of 1 where they are finer.
void ZelKeyFrameIndex::place_pictures(bool last)
{
    std::vector<std::size_t> ranked;
    ranked.reserve(orders_.size());
    for (std::size_t i = 0; i < orders_.size(); ++i) {
        if (orders_[i] != unknown_order)
            ranked.push_back(i);
    }
    std::ranges::stable_sort(ranked, {}, [&](std::size_t i) { return orders_[i]; });
    int64_t step = 0;
    for (std::size_t rank = 1; rank < ranked.size(); ++rank)
        step = std::gcd(step, orders_[ranked[rank]] - orders_[ranked[rank - 1]]);
    if (!last)
        order_step_ = std::gcd(order_step_, step);
    else
        step = order_step_ > 0 ? order_step_ : std::gcd(step, int64_t(2));
    std::vector<int8_t> shifts(orders_.size(), unplaced);
    for (std::size_t rank = 0; rank < ranked.size(); ++rank) {
        const int64_t from_first = orders_[ranked[rank]] - orders_[ranked.front()];
        if (last && step > 0 && from_first % step != 0)
            continue;
        const int64_t place = last && step > 0 ? from_first / step : int64_t(rank);
        const int64_t shift = place - int64_t(ranked[rank]);
        // Far more than a decoder holds back: a damaged order.
        if (shift > INT8_MAX || shift <= INT8_MIN)
            continue;
        shifts[ranked[rank]] = int8_t(shift);
    }
    orders_.clear();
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
                place_pictures(true);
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
    const bool field = parser && (parser->picture_structure == AV_PICTURE_STRUCTURE_TOP_FIELD ||
                                  parser->picture_structure == AV_PICTURE_STRUCTURE_BOTTOM_FIELD);
    if ((idr || (picture && picture->restarts)) && !orders_.empty())
        place_pictures(false);
    orders_.push_back(picture && !picture->field ? picture->order : unknown_order);
    const std::scoped_lock lock(mutex_);
    if (field || (frames == 0 && !idr)) {
        give_up();
        return false;
    }
    if (idr && packet.pos >= 0)
        key_frames_.push_back({frames, packet.pos});
    covered_ = ++frames;
    return true;
}
