#include "simrec/video/key_frame_index.h"

#include "simrec/video/bounded_input.h"
#include "simrec/video/h264_units.h"
#include "simrec/video/mpeg_sequence.h"

#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <climits>
#include <numeric>
#include <utility>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(index_log, "zel.video.index", QtWarningMsg)

/// Raw MPEG video, whose stamps the parser counts by the pictures it reads: pictures that the stream lost, as where
/// damage merged one with the picture before or the end of the file cut the B-frames of an open group shown before its
/// I-frame, as in a file still being written, would place the key frames after them early. The frames lost before a
/// key frame are counted by the rule that the replay counts them by; their temporal references tell how many B-frames
/// are shown before an I-frame: the stamps and lengths of those lost are counted on from the frames read, each lasting
/// as long as the frame shown two before it, which follows the cadence of film that repeats a field in every other
/// frame as well as that of a constant rate.
class LostPictures {
public:
    /// Notes the picture read at `position`; `awaiting` where an I-frame waits for its B-frames.
    void read(const MpegPictureHeader& picture, int64_t position, int64_t length, int64_t stamp, bool awaiting)
    {
        before_ = now_;
        // A packet without a picture header still counts: in MPEG-2 the parser begins one at the coding extension of
        // a picture whose header was damaged.
        const bool known = picture.coding_type != 0;
        const bool begins_group = known && counted_.begins_group(picture);
        counted_.sent(position, stamp, length, known ? std::optional(picture) : std::nullopt);
        if (!known)
            return;
        constexpr int b_picture = 3;
        if (begins_group)
            now_.anchor_reference = -1;
        if (picture.coding_type != b_picture) {
            now_.anchor_reference = picture.temporal_reference;
            now_.anchor_length = length;
            return;
        }
        now_.b_length = length;
        // Every B-frame between the I-frame and the next anchor picture is shown before the I-frame, also one whose
        // reference damage raised to or beyond the I-frame's.
        if (awaiting && !picture.group) {
            ++seen_;
            last_stamp_ = stamp;
            last_length_ = length;
            const int slot = picture.temporal_reference - first_b_reference_;
            if (slot >= 0 && slot < expected_)
                b_lengths_[std::size_t(slot)] = length;
        }
    }

    /// An I-frame, just read, now waits for the B-frames shown before it; one whose header is not known waits for
    /// none.
    void await(const MpegPictureHeader& header, int64_t position, int64_t stamp, int64_t length)
    {
        const int reference = header.coding_type == 0 ? 0 : header.temporal_reference;
        // Its B-frames are the frames shown between the anchor read before it and itself, or all those of its group
        // before it where it is the first anchor read.
        const std::optional<MpegPictureHeader> anchor_before =
            before_.anchor_reference >= 0
                ? std::optional(MpegPictureHeader{.temporal_reference = before_.anchor_reference})
                : std::nullopt;
        expected_ =
            header.coding_type == 0 ? 0 : frames_after_anchor(header, anchor_before).value_or(1 + reference) - 1;
        lost_before_ = lost_before(position);
        lost_length_ = lost_length_before(position, length);
        seen_ = 0;
        last_stamp_ = stamp;
        last_length_ = length;
        // The two frames shown last before those B-frames: the anchor read before the I-frame and, where B-frames
        // followed that anchor, the last of them, shown right before it.
        lengths_.assign({before_.b_length > 0 ? before_.b_length : before_.anchor_length, before_.anchor_length});
        first_b_reference_ = reference - expected_;
        b_lengths_.assign(std::size_t(std::max(0, expected_)), 0);
    }

    /// The frames lost before the picture read last, at `position`.
    int64_t lost_before(int64_t position) const { return counted_.lost_before(position); }
    /// How long they lasted, `length` each where the pictures read do not tell.
    int64_t lost_length_before(int64_t position, int64_t length) const
    {
        return counted_.lost_length_before(position, length);
    }

    /// Places the I-frame awaited, once its B-frames have been read, after the frames lost before it. `ended_by`: what
    /// ended those B-frames.
    enum class End { end_of_file, anchor, unknown_picture };
    void place(ZelKeyFrameIndex::KeyFrame& key, int64_t& last_b_frame, End ended_by)
    {
        if (last_length_ <= 0 || last_stamp_ == AV_NOPTS_VALUE)
            return;
        if (lost_before_ > 0) {
            const int64_t lost = lost_length_;
            key.read_stamp += lost;
            last_b_frame = last_b_frame == INT64_MIN ? INT64_MIN : last_b_frame + lost;
            last_stamp_ += lost;
            if (key.shown_ticks != INT64_MIN)
                key.shown_ticks += lost;
            key.shown_frames += lost_before_;
        }
        // Within the file, damage takes one picture at a time, besides the one whose header it damaged, which ended
        // the B-frames: more missing tell a damaged reference of the I-frame.
        const int taken = ended_by == End::unknown_picture ? 2 : 1;
        if (seen_ >= expected_ || (ended_by != End::end_of_file && expected_ - seen_ > taken))
            return;
        // The frames shown from the two before the B-frames on, each B-frame at its reference; 0 for one lost.
        std::vector<int64_t> shown = lengths_;
        shown.insert(shown.end(), b_lengths_.begin(), b_lengths_.end());
        const auto last_seen = std::find_if(shown.rbegin(), shown.rend() - 2, [](int64_t one) { return one > 0; });
        const auto seen_to = std::size_t(shown.rend() - last_seen); ///< after the last B-frame read
        // Each lost lasts as long as the frame shown two before it, or two after it among those read.
        const auto length_of = [&](std::size_t at) {
            return shown[at - 2] > 0 ? shown[at - 2] : at + 2 < seen_to ? shown[at + 2] : 0;
        };
        int64_t stamp = last_stamp_;
        int64_t step = last_length_;
        int missing = expected_ - seen_;
        for (std::size_t at = 2; at < shown.size() && missing > 0; ++at) {
            if (shown[at] > 0)
                continue;
            const int64_t length = length_of(at);
            if (length <= 0)
                return;
            shown[at] = length;
            --missing;
            if (key.shown_ticks != INT64_MIN)
                key.shown_ticks += length;
            ++key.shown_frames;
            // One lost before the last read, as at the end of an open group, moves the stamps that the parser counted
            // for those read after it; one after them, as where the end of the file cut them, follows them.
            if (at < seen_to) {
                stamp += length;
            } else {
                stamp += step;
                step = length;
            }
        }
        last_b_frame = stamp;
    }

private:
    struct Before {
        int anchor_reference = -1; ///< of the last I- or P-frame of the group read, -1 at its start
        int64_t anchor_length = 0;
        int64_t b_length = 0; ///< of the last B-frame read
    };
    MpegLostPictures counted_; ///< from the first group on
    Before now_;
    Before before_;           ///< as it stood before the picture read last
    int64_t lost_before_ = 0; ///< the frames lost before the I-frame awaited
    int64_t lost_length_ = 0; ///< how long they lasted
    int expected_ = 0;
    int seen_ = 0;
    int64_t last_stamp_ = AV_NOPTS_VALUE; ///< of the I-frame awaited, or of the last of its B-frames read
    int64_t last_length_ = 0;
    std::vector<int64_t> lengths_;   ///< of the two frames shown before those B-frames
    int first_b_reference_ = 0;      ///< of the first of them
    std::vector<int64_t> b_lengths_; ///< of those read, by their references; 0 for those not read
};

constexpr int sequence_set_type = 7;
constexpr int picture_set_type = 8;

/// Calls `visit` with each NAL unit of an access unit before its first slice, framed with its length before it (of
/// `length_size` bytes) or with start codes between the units where that is 0; what cannot be framed ends the units.
/// The parameter sets for a picture come before its slices: a parser begins a new access unit with any that follows.
template <typename Visit>
void each_unit_before_slices(std::span<const uint8_t> access_unit, int length_size, Visit visit)
{
    const auto slice = [](uint8_t header) { return (header & 0x1f) >= 1 && (header & 0x1f) <= 5; };
    if (length_size > 0) {
        for (std::size_t at = 0; access_unit.size() - at > std::size_t(length_size);) {
            std::size_t length = 0;
            for (int i = 0; i < length_size; ++i)
                length = length << 8 | access_unit[at++];
            if (length == 0 || length > access_unit.size() - at || slice(access_unit[at]))
                return;
            visit(access_unit.subspan(at, length));
            at += length;
        }
        return;
    }
    // Start codes are 00 00 01, after any number of zero bytes; a unit never holds that sequence itself, and the zero
    // bytes before the next one belong to no unit.
    std::optional<std::size_t> begin;
    const auto end_unit = [&](std::size_t end) {
        while (begin && end > *begin && access_unit[end - 1] == 0)
            --end;
        if (begin && end > *begin)
            visit(access_unit.subspan(*begin, end - *begin));
    };
    for (std::size_t at = 2; at + 1 < access_unit.size(); ++at) {
        if (access_unit[at] != 1 || access_unit[at - 1] != 0 || access_unit[at - 2] != 0)
            continue;
        end_unit(at - 2);
        if (slice(access_unit[at + 1]))
            return;
        begin = at + 1;
    }
    end_unit(access_unit.size());
}

} // namespace

ZelKeyFrameIndex::ZelKeyFrameIndex(const QString& path, int stream_index, int stream_id, Order order,
                                   std::size_t held_limit, int64_t length)
    : held_limit_(std::max<std::size_t>(held_limit, 2))
{
    // A copy of its own: the caller's text is freed on the caller's thread, and a shared one would be counted on both.
    thread_ =
        std::thread([this, path = QString(path.constData(), path.size()), stream_index, stream_id, order, length] {
            scan(path, stream_index, stream_id, order, length);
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

std::optional<ZelKeyFrameIndex::KeyFrame> ZelKeyFrameIndex::last_after_lost(int64_t pts) const
{
    const std::scoped_lock lock(mutex_);
    if (!usable_ || !read_to_end_ || !lost_pictures_ || pts < covered_ || key_frames_.empty())
        return std::nullopt;
    return key_frames_.back();
}

std::optional<ZelKeyFrameIndex::KeyFrame> ZelKeyFrameIndex::at_or_after(int64_t pts) const
{
    const std::scoped_lock lock(mutex_);
    const auto found = std::ranges::lower_bound(key_frames_, pts, {}, &KeyFrame::pts);
    if (!usable_ || found == key_frames_.end())
        return std::nullopt;
    return *found;
}

void ZelKeyFrameIndex::hold(const KeyFrame& key)
{
    if (!key_frames_.empty() && ++passed_since_held_ < held_one_in_)
        return;
    passed_since_held_ = 0;
    if (key_frames_.size() >= held_limit_) {
        // Every other one, the first kept, so that those held stay as evenly spread as those held from now on.
        std::size_t kept = 0;
        for (std::size_t at = 0; at < key_frames_.size(); at += 2)
            key_frames_[kept++] = key_frames_[at];
        key_frames_.resize(kept);
        held_one_in_ *= 2;
    }
    if (key_frames_.capacity() == 0)
        key_frames_.reserve(std::min<std::size_t>(held_limit_, 1024));
    key_frames_.push_back(key);
}

std::size_t ZelKeyFrameIndex::key_frames_held() const
{
    const std::scoped_lock lock(mutex_);
    return key_frames_.size();
}

std::size_t ZelKeyFrameIndex::held_one_in() const
{
    const std::scoped_lock lock(mutex_);
    return held_one_in_;
}

void ZelKeyFrameIndex::await_scan(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready) const
{
    if (!leaving_) {
        advanced_.wait(lock, ready);
        return;
    }
    while (!advanced_.wait_for(lock, std::chrono::milliseconds(20), ready) && !leaving_()) {
    }
}

std::optional<ZelKeyFrameIndex::KeyFrame> ZelKeyFrameIndex::await_at_or_before(int64_t pts) const
{
    std::unique_lock lock(mutex_);
    await_scan(lock, [&] { return ended_ || !usable_ || pts < covered_; });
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
        // In seconds as they stand: a target far beyond the scan, at a slow pace, is more time than a clock holds.
        return (double(pts) - double(covered_)) / per_second > std::chrono::duration<double>(deadline - now).count();
    };
    {
        std::unique_lock lock(mutex_);
        advanced_.wait_until(lock, deadline, [&] { return ended_ || !usable_ || pts < covered_ || too_far(); });
    }
    return at_or_before(pts);
}

int64_t ZelKeyFrameIndex::missing_before(int64_t decoded) const
{
    const auto after = std::ranges::upper_bound(missing_, decoded, {}, &Missing::from);
    return after == missing_.begin() ? 0 : std::prev(after)->places;
}

std::optional<int64_t> ZelKeyFrameIndex::await_place(int64_t decoded) const
{
    std::unique_lock lock(mutex_);
    await_scan(lock, [&] { return ended_ || !usable_ || decoded < int64_t(shifts_.size()); });
    if (!usable_ || decoded < 0 || decoded >= int64_t(shifts_.size()) || shifts_[std::size_t(decoded)] == unplaced)
        return std::nullopt;
    return decoded + missing_before(decoded) + shifts_[std::size_t(decoded)];
}

bool ZelKeyFrameIndex::begins_after_lost_idr(int64_t decoded) const
{
    const std::scoped_lock lock(mutex_);
    return usable_ && std::ranges::binary_search(lost_idr_groups_, decoded);
}

bool ZelKeyFrameIndex::await_held(int64_t place) const
{
    // A picture is shown at most a shift's range from its place in decoding order, once the places missing before its
    // group are added; those of a group lie before those of the groups after it.
    std::unique_lock lock(mutex_);
    await_scan(lock, [&] { return ended_ || !usable_ || place - INT8_MIN < int64_t(shifts_.size()); });
    if (!usable_)
        return false;
    const auto group_after = std::ranges::upper_bound(
        missing_, place, {}, [](const Missing& missing) { return missing.from + missing.places; });
    const int64_t missing = group_after == missing_.begin() ? 0 : std::prev(group_after)->places;
    const int64_t first = group_after == missing_.begin() ? 0 : std::prev(group_after)->from;
    const int64_t from = std::max(first, place - missing - INT8_MAX);
    const int64_t to =
        std::min(group_after == missing_.end() ? INT64_MAX : group_after->from - 1, place - missing - INT8_MIN);
    for (int64_t decoded = from; decoded <= to && decoded < int64_t(shifts_.size()); ++decoded) {
        const int8_t shift = shifts_[std::size_t(decoded)];
        if (shift == unplaced || decoded + missing + shift != place)
            continue;
        // The last picture read may be the file's last, which its end may have cut.
        if (decoded + 1 == int64_t(shifts_.size()))
            await_scan(lock, [&] { return end_checked_ || ended_ || decoded + 1 < int64_t(shifts_.size()); });
        return usable_ && !(end_cut_ && decoded + 1 == int64_t(shifts_.size()));
    }
    return false;
}

bool ZelKeyFrameIndex::await_end_cut() const
{
    std::unique_lock lock(mutex_);
    await_scan(lock, [&] { return end_checked_ || ended_ || !usable_; });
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
void ZelKeyFrameIndex::add_picture(std::optional<int64_t> order, bool bidirectional)
{
    const int64_t known = order.value_or(unknown_order);
    if (known != unknown_order) {
        if (group_.lowest == unknown_order) {
            group_.first = known;
            group_.lowest = known;
        }
        group_.lowest = std::min(group_.lowest, known);
        if (known > group_.highest) {
            if (group_.highest != unknown_order)
                group_.lead = std::max(group_.lead, known - group_.highest);
            group_.below_highest = group_.highest;
            group_.highest = known;
        } else if (known < group_.highest) {
            group_.below_highest = std::max(group_.below_highest, known);
        }
        group_.step = std::gcd(group_.step, known - group_.first);
        group_.last_known = known;
        group_.last_bidirectional = bidirectional;
        ++group_.known;
        if (std::ranges::find(orders_, known) != orders_.end())
            ++group_.repeated;
    }
    orders_.push_back(known);
    if (orders_.size() - group_.unplaced > std::size_t(reorder_window))
        place_pictures(orders_.size() - std::size_t(reorder_window), false);
}

// A recording that lost a group's IDR picture goes on with pictures whose orders count from it: counted on from the
// group before, they lie below its orders, on them or beyond them by more than its anchor pictures lead one another,
// and the first two lie near 0 where counted from an IDR picture of order 0 lost before them. A damaged slice header
// moves a single picture so, not the one after it too, and the decision waits for that one. Where both ways tell the
// pictures after it alike, as in a stream whose orders follow the decoding order, the way that lacks the fewer
// pictures holds.
void ZelKeyFrameIndex::settle(const Suspect& suspect)
{
    if (!suspect.reset)
        return add_picture(suspect.counted, suspect.bidirectional);
    if (!orders_.empty())
        end_group();
    add_picture(0, suspect.bidirectional);
}

void ZelKeyFrameIndex::take_picture(std::optional<int64_t> order, bool restarts, bool idr, bool bidirectional)
{
    // A marking that restarts the order read from a damaged header: the next picture's order counted from it does not
    // lie near it, and counted on from the group it fits there.
    if (suspect_ && suspect_->reset) {
        const Suspect suspect = *std::exchange(suspect_, std::nullopt);
        const std::optional<int64_t> chained = picture_order_->chained_order();
        if (!restarts && chained && !(order && begins_group(*order)) && fits_group(suspect.counted) &&
            fits_group(chained, suspect.counted)) {
            picture_order_->assume_lost_restart();
            add_picture(suspect.counted, suspect.bidirectional);
            add_picture(chained, bidirectional);
            return;
        }
        settle(suspect);
    }
    if (const std::optional<Suspect> suspect = std::exchange(suspect_, std::nullopt); suspect && !restarts) {
        const int64_t step = order_step();
        const int64_t lead = lead_steps();
        // Damaged: the next one fits the group where counted on from the pictures before the damaged one.
        const std::optional<int64_t> skipped = picture_order_->skipped_order();
        const std::optional<int64_t> counted = suspect->counted;
        const bool repeated = counted && std::ranges::find(orders_, *counted) != orders_.end();
        if (!repeated && !fits_group(order, counted) && skipped && fits_group(skipped, std::nullopt, 1)) {
            picture_order_->assume_damaged_before();
            // Where the orders follow the decoding order and a single place lies between the picture before and the
            // next, that place is the damaged one's.
            std::optional<int64_t> between;
            if (decoding_order_ && group_.highest != unknown_order && *skipped - group_.highest == 2 * step)
                between = group_.highest + step;
            add_picture(between, suspect->bidirectional);
            add_picture(skipped, bidirectional);
            return;
        }
        const std::optional<int64_t> chained = picture_order_->chained_order();
        const std::optional<int64_t> afresh = suspect->afresh;
        // Not where the group read is far shorter than the one before, or than any encoder's groups are.
        const int64_t pictures = group_.dropped + int64_t(orders_.size());
        const bool long_enough = group_lengths_[1] > 0 ? pictures + 1 >= group_lengths_[1] : pictures >= 8;
        if (long_enough && afresh && *afresh / step <= lead && chained && *chained != *afresh &&
            (*chained - *afresh) / step <= lead) {
            // A whole group, then a reference picture lost: counted on, the group lacks more than any picture. One
            // damaged onto another's order lacks none.
            int64_t lacking_counted = INT64_MAX;
            if (group_whole() && suspect->after_lost_reference)
                lacking_counted = INT64_MAX;
            else if (repeated)
                lacking_counted = 0;
            else if (counted && *counted >= group_.lowest)
                lacking_counted = std::max<int64_t>(0, (*counted - group_.highest) / step - lead);
            const int64_t lacking_afresh = 1 + std::max<int64_t>(0, *afresh / step - lead);
            if (!fits_group(order, counted) || lacking_afresh < lacking_counted) {
                picture_order_->assume_lost_restart();
                end_group();
                {
                    const std::scoped_lock lock(mutex_);
                    lost_idr_groups_.push_back(int64_t(shifts_.size()));
                }
                group_.lost_restart = true;
                group_.first = group_.lowest = group_.highest = 0;
                group_.ranked_before = 1;
                add_picture(afresh, suspect->bidirectional);
                add_picture(chained, bidirectional);
                return;
            }
        }
        add_picture(suspect->counted, suspect->bidirectional);
    } else if (suspect) {
        settle(*suspect);
    }
    if (const std::optional<int64_t> unreset = picture_order_->unreset_order();
        restarts && !idr && unreset && !orders_.empty()) {
        suspect_ = Suspect{.counted = unreset, .bidirectional = bidirectional, .reset = true};
        return;
    }
    if (restarts && !orders_.empty())
        end_group();
    if (!restarts && !orders_.empty() &&
        (!fits_group(order) || (frame_num_jumps_ && group_whole() && begins_group_afresh()))) {
        suspect_ = Suspect{.afresh = picture_order_->afresh_order(),
                           .counted = order,
                           .bidirectional = bidirectional,
                           .after_lost_reference = frame_num_jumps_};
        return;
    }
    add_picture(order, bidirectional);
}

bool ZelKeyFrameIndex::begins_group(int64_t order) const
{
    return order > 0 && order / order_step() <= lead_steps();
}

bool ZelKeyFrameIndex::group_whole() const
{
    const int64_t pictures = group_.dropped + int64_t(orders_.size());
    return group_lengths_[1] > 1 && pictures == group_lengths_[1] &&
           (group_lengths_[0] == 0 || group_lengths_[0] == group_lengths_[1]);
}

bool ZelKeyFrameIndex::begins_group_afresh() const
{
    const std::optional<int64_t> afresh = picture_order_->afresh_order();
    return afresh && begins_group(*afresh);
}

int64_t ZelKeyFrameIndex::order_step() const
{
    return order_step_ > 0 ? order_step_ : group_.step > 0 ? group_.step : 2;
}

int64_t ZelKeyFrameIndex::lead_steps() const
{
    const int64_t lead = order_lead_ > 0 ? order_lead_ : group_.lead;
    return lead > 0 ? std::max<int64_t>(1, lead / order_step()) : reorder_window;
}

bool ZelKeyFrameIndex::fits_group(std::optional<int64_t> order, std::optional<int64_t> also, int64_t empty) const
{
    if (group_.lowest == unknown_order)
        return true;
    const int64_t highest = std::max(group_.highest, also.value_or(group_.highest));
    return order && *order >= group_.lowest && std::ranges::find(orders_, *order) == orders_.end() && order != also &&
           (*order - highest) / order_step() <= lead_steps() + empty;
}

bool ZelKeyFrameIndex::orders_tell_places(bool ended) const
{
    // A picture lost now and then leaves a place empty; far more empty places than that tell a wrong step.
    if (group_.step <= 0 || group_.known < 2 || group_.first != group_.lowest)
        return false;
    const int64_t places = (group_.highest - group_.lowest) / group_.step + 1;
    const int64_t empty = places - (group_.known - group_.repeated);
    if (empty * 8 > group_.known)
        return false;
    // A damaged order above all others leaves empty places below it, and another at the damaged picture's own place
    // unless that was the highest; a lost picture leaves only its own. So places may lie empty right below the highest
    // order only where a single one does and no other place is empty. While the group is read, the picture decoded
    // last may lie several places above the others, as a P picture read before the B pictures shown before it.
    const int64_t empty_below_highest = (group_.highest - group_.below_highest) / group_.step - 1;
    return !ended || empty_below_highest == 0 || (empty_below_highest == 1 && empty == 1);
}

void ZelKeyFrameIndex::end_group()
{
    place_pictures(orders_.size(), false);
    // The pictures of the next group are placed after the places of this one, those that it lacks too.
    const int64_t pictures = group_.dropped + int64_t(orders_.size());
    int64_t lacking = 0;
    if (orders_tell_places(true))
        lacking = std::max<int64_t>(0, (group_.highest - group_.lowest) / group_.step + 1 - pictures);
    else if (group_.lost_restart)
        lacking = 1;
    // In groups of a steady length, one that holds all its pictures lacks none, where a damaged order above all
    // others tells more places. One a place short whose last picture decoded is shown last and is a B-frame lost the
    // picture after it that the B-frame refers to, its last one shown, which the next IDR picture's orders, counted
    // afresh, do not tell; not in a stream whose groups may end so, nor elsewhere, as in a stream without B-frames,
    // where a group may be shorter: an encoder writes an IDR picture early at a change of scene, also where it
    // otherwise keeps a fixed interval, and nothing in the stream tells such a group from one that lost its end.
    const bool ends_forward =
        group_.last_known != unknown_order && group_.last_known == group_.highest && group_.last_bidirectional;
    if (const int64_t steady = group_lengths_[0] == group_lengths_[1] ? group_lengths_[0] : 0; steady > 1) {
        if (pictures + lacking == steady - 1 && ends_forward && !forward_end_seen_)
            ++lacking;
        else if (pictures >= steady)
            lacking = 0;
    }
    forward_end_seen_ = forward_end_seen_ || (ends_forward && lacking == 0);
    group_lengths_ = {group_lengths_[1], pictures + lacking};
    if (lacking > 0) {
        const std::scoped_lock lock(mutex_);
        missing_.push_back({int64_t(shifts_.size()), missing_before(int64_t(shifts_.size())) + lacking});
    }
    // Only a group whose orders lie evenly, one step apart, tells the step: a damaged order among them may make any.
    int64_t spread = 0;
    if (group_.known > 1 && !__builtin_mul_overflow(group_.step, group_.known - 1, &spread) &&
        group_.highest - group_.lowest == spread) {
        order_step_ = group_.step;
        order_lead_ = group_.lead;
    }
    orders_.clear();
    group_ = {};
}

void ZelKeyFrameIndex::place_pictures(std::size_t end, bool last)
{
    int64_t step = group_.step;
    if (last)
        step = order_step_ > 0 ? order_step_ : std::gcd(step, int64_t(2));
    // Only the call at the group's end places its last pictures.
    const bool evenly = orders_tell_places(end == orders_.size());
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
        // A cut takes at most the pictures that the decoder holds back, and a picture lost from the middle of the
        // stream leaves its place empty likewise: an order that tells more is damaged, or the group's orders lie
        // unevenly.
        const int64_t from_first = order - group_.lowest;
        if (last && step > 0 && from_first % step != 0)
            place = INT64_MIN;
        else if (step > 0 && (last || (evenly && from_first % step == 0)) &&
                 from_first / step - place <= reorder_window)
            // The rank falls short of the place by the pictures lacking below; it goes beyond it only where two
            // share an order, which no two frames of a group do, so that one of them was damaged: there the
            // pictures above keep their places, and the two share one.
            place = from_first / step;
        if (place == INT64_MIN) {
            shifts.push_back(unplaced);
            continue;
        }
        const int64_t shift = place - (group_.dropped + int64_t(i));
        // Far more than a decoder holds back: a damaged order.
        shifts.push_back(shift > INT8_MAX || shift <= INT8_MIN ? unplaced : int8_t(shift));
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

// A single key frame whose stamp broke, as one zeroed or overwritten with ones in a transport stream's packet, leaves
// the key frames around it in order: one that goes back, where the next one goes on from the one before it, is left
// out; one that leapt ahead, where the two after it go on from the one before it, is taken out again. Stamps that go
// back for longer, as where recordings were joined, cannot be searched.
bool ZelKeyFrameIndex::take_key(KeyFrame key, int64_t& last_key, std::optional<KeyFrame>& suspect)
{
    // No frame is shown before it is decoded: a key frame stamped before a packet read earlier was decoded went back
    // as well, as one zeroed after the clock wrapped does, whose stamp reads as the wrap.
    if (key.pts <= last_key || (covered_ != INT64_MIN && key.pts < covered_ && !suspect)) {
        if (!suspect) {
            suspect = key;
            return true;
        }
        // The key frame before the one that leapt; where the scan holds only some of them, the last one held.
        const bool last_held = !key_frames_.empty() && key_frames_.back().pts == last_key;
        const std::size_t before_last = key_frames_.size() - (last_held ? 1 : 0);
        const bool last_leapt =
            before_last > 0 && suspect->pts > key_frames_[before_last - 1].pts && key.pts > suspect->pts;
        if (!last_leapt)
            return false;
        if (last_held)
            key_frames_.pop_back();
        last_key = suspect->pts;
        if (suspect->position >= 0)
            hold(*suspect);
    }
    suspect.reset();
    last_key = key.pts;
    if (key.position >= 0)
        hold(key);
    return true;
}

// The last key frame of the file has no key frame after it to tell whether its stamp broke: the packets after it do.
// One that went back, where they go on from the key frame before, is left out; so is one that no packet follows,
// which moves no other frame. One that goes on from the key frame before the one before it, which leapt ahead, shows
// that one's stamp broken: it is taken out again, and the last one taken in its place. One that leapt more than a
// second ahead of all the packets after it is taken out again too. Where they go back with it, as where recordings
// were joined, the stamps cannot be searched.
bool ZelKeyFrameIndex::end_last_key(int64_t last_key, int64_t after_key, const std::optional<KeyFrame>& went_back,
                                    int64_t second)
{
    const bool last_held = key_frames_.size() > 1 && key_frames_.back().pts == last_key;
    if (went_back) {
        if (after_key != INT64_MIN && after_key > last_key)
            return true;
        const bool last_leapt = last_held && went_back->pts > key_frames_.end()[-2].pts &&
                                (after_key == INT64_MIN || after_key + second > went_back->pts);
        if (last_leapt) {
            key_frames_.pop_back();
            if (went_back->position >= 0)
                hold(*went_back);
            return true;
        }
        return after_key == INT64_MIN;
    }
    if (last_held && after_key != INT64_MIN && after_key <= last_key - second)
        key_frames_.pop_back();
    return true;
}

void ZelKeyFrameIndex::scan(const QString& path, int wanted_index, int stream_id, Order order, int64_t length)
{
    // The latest stamp of the stream read so far; at the end of the file every key frame up to it is known. The file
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
    // The scan passes over runs of fill within the data quickly, as the replay does: its reader does that.
    context->interrupt_callback = {
        [](void* opaque) { return int(static_cast<const std::atomic<bool>*>(opaque)->load()); }, &stop_};
    if (av::open_input(&context, path) < 0)
        return finish(false);
    const av::Input input(context);
    av::keep_to_length(*context, length);
    av::read_through_fill(*context);
    av::pass_runs_of_fill(*context);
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
    int64_t last_decoded = INT64_MIN; ///< the decoding stamp of the stream's packet read last
    // Raw MPEG video: the parser gives its key frames decoding stamps alone, and the B-frames that follow an I-frame in
    // an open group are shown before it, under the stamps that the parser counts for them, which are those of the
    // frames shown a frame later. Such a key frame is taken once the next P- or I-frame ends those B-frames: the
    // frames that it decodes are shown from the stamp of the last of them on.
    const bool raw_mpeg = std::string_view(context->iformat->name) == "mpegvideo";
    std::optional<KeyFrame> awaited;
    std::optional<KeyFrame> suspect; ///< a key frame whose stamp went back, until the next one tells
    /// The latest stamp of the packets read after the last key frame taken, or after the suspect one; INT64_MIN for
    /// none.
    int64_t after_key = INT64_MIN;
    int64_t last_b_frame = INT64_MIN; ///< the stamp of the last B-frame after the awaited key frame
    LostPictures lost;
    // The frames shown before a key frame are those decoded before it and the B-frames of its open group decoded
    // after it: their lengths, which count the fields that a picture repeats, tell where it is shown.
    int64_t ticks_read = 0; ///< the lengths of the packets read, INT64_MIN once one had none
    int64_t pictures_read = 0;
    const auto take_awaited = [&](LostPictures::End ended_by) {
        lost.place(*awaited, last_b_frame, ended_by);
        KeyFrame key = *std::exchange(awaited, std::nullopt);
        key.pts = std::max(last_b_frame, key.read_stamp);
        if (key.pts <= last_key)
            return false;
        last_key = key.pts;
        hold(key);
        return true;
    };
    const bool counted = order == Order::frame_count;
    int64_t frames = 0;                                             ///< counted: the frames read so far
    av::Packet last_packet = counted ? av::make_packet() : nullptr; ///< counted: the last one of the stream read
    if (counted && !last_packet)
        return finish(false);
    while (!stop_) {
        const int read = av_read_frame(context, packet.get());
        meet_new_streams();
        if (read == AVERROR_EOF) {
            if (suspect || after_key != INT64_MIN) {
                const std::scoped_lock lock(mutex_);
                const int64_t second =
                    av_rescale_q(1, AVRational{1, 1}, context->streams[std::max(0, stream_index)]->time_base);
                if (!end_last_key(last_key, after_key, suspect, second))
                    give_up();
            }
            if (awaited) {
                const std::scoped_lock lock(mutex_);
                if (!take_awaited(LostPictures::End::end_of_file))
                    give_up();
            }
            {
                const std::scoped_lock lock(mutex_);
                read_to_end_ = true;
            }
            // A file in which the scan found no such stream has no pictures to place.
            if (counted && usable_ && stream_index >= 0)
                finish_count(*context->streams[stream_index], *last_packet, frames);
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
            av_packet_unref(last_packet.get());
            av_packet_move_ref(last_packet.get(), packet.get());
            if (!usable)
                return;
            advanced_.notify_all();
            continue;
        }
        const int64_t decoded_at = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        const int64_t second = av_rescale_q(1, AVRational{1, 1}, context->streams[stream_index]->time_base);
        const bool key = packet->flags & AV_PKT_FLAG_KEY;
        const int64_t pts = packet->pts;
        const int64_t position = packet->pos;
        const int64_t length = packet->duration;
        const std::optional<MpegPictureHeader> picture =
            raw_mpeg ? mpeg_picture_header(std::span(packet->data, std::size_t(std::max(0, packet->size))))
                     : std::nullopt;
        const MpegPictureHeader picture_read = picture.value_or(MpegPictureHeader{.coding_type = 0});
        const int picture_type = picture_read.coding_type;
        av_packet_unref(packet.get());
        const std::scoped_lock lock(mutex_);
        if (raw_mpeg)
            lost.read(picture_read, position, length, decoded_at, bool(awaited));
        if (awaited) {
            constexpr int b_picture = 3;
            if (picture_type == b_picture) {
                last_b_frame = std::max(last_b_frame, decoded_at);
                if (awaited->shown_ticks != INT64_MIN)
                    awaited->shown_ticks = length > 0 ? awaited->shown_ticks + length : INT64_MIN;
                ++awaited->shown_frames;
            } else if (!take_awaited(picture_type == 0 ? LostPictures::End::unknown_picture
                                                       : LostPictures::End::anchor)) {
                give_up();
                return;
            }
        }
        // The parser flags a packet by the last picture header that it read: one without a header of its own, as an
        // MPEG-2 one begun at the coding extension of a picture whose start code was damaged, is no I-frame.
        constexpr int i_picture = 1;
        if (raw_mpeg && key && picture_type == i_picture && pts == AV_NOPTS_VALUE && decoded_at != AV_NOPTS_VALUE &&
            position >= 0) {
            lost.await(picture_read, position, decoded_at, length);
            awaited = KeyFrame{.position = position,
                               .read_stamp = decoded_at,
                               .shown_ticks = ticks_read,
                               .shown_frames = pictures_read};
            last_b_frame = INT64_MIN;
        }
        if (raw_mpeg && ticks_read != INT64_MIN)
            ticks_read = length > 0 ? ticks_read + length : INT64_MIN;
        pictures_read += raw_mpeg;
        // Stamps that go back cannot be searched. A key frame without its own stamp or place (one that shares a
        // packet of the container with the frame before) is no place to seek to; the one before serves.
        const int64_t key_before = last_key;
        const bool suspected = suspect.has_value();
        // A key frame that the parser stamped itself, as an I-frame of MPEG-1 without B-frames, is shown after the
        // frames that the stream lost before it as well.
        const int64_t lost_length = raw_mpeg && key && length > 0 ? lost.lost_length_before(position, length) : 0;
        const int64_t shown_at = pts != AV_NOPTS_VALUE ? pts + lost_length : pts;
        if (key && pts != AV_NOPTS_VALUE && !take_key({shown_at, position}, last_key, suspect)) {
            give_up();
            return;
        }
        if (last_key != key_before || suspect.has_value() != suspected)
            after_key = INT64_MIN;
        else
            after_key = std::max({after_key, pts == AV_NOPTS_VALUE ? INT64_MIN : pts, decoded_at});
        // Later packets are decoded later, and a frame is never shown before it is decoded: no key frame still to
        // come has a stamp below this one. A stamp that leaps more than a second ahead, as a damaged one may, tells so
        // only once the next packet goes on from it: until then, a seek beyond would start from the last key frame
        // found, however far before its target.
        if (decoded_at != AV_NOPTS_VALUE) {
            if (first_covered_ == INT64_MIN) {
                first_covered_ = decoded_at;
                first_covered_at_ = std::chrono::steady_clock::now();
            }
            if (last_decoded == INT64_MIN || decoded_at <= last_decoded || decoded_at - last_decoded <= second) {
                covered_ = std::max(covered_, decoded_at);
                advanced_.notify_all();
            }
            last_decoded = decoded_at;
        }
        // Raw MPEG video: the frames after pictures that the stream lost are shown later than the parser stamps them,
        // and the scan has read each frame that it stamps to its end, which a seek into the last one needs.
        const int64_t shown_later = raw_mpeg && length > 0 ? lost.lost_length_before(position, length) + length - 1 : 0;
        lost_pictures_ = lost_pictures_ || (raw_mpeg && lost.lost_before(position) > 0);
        for (const int64_t stamp : {decoded_at, pts}) {
            if (stamp != AV_NOPTS_VALUE)
                last_stamp = std::max(last_stamp, stamp + shown_later);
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
    if (!picture_order_) {
        const std::span configuration(stream.codecpar->extradata,
                                      std::size_t(std::max(0, stream.codecpar->extradata_size)));
        picture_order_.emplace(configuration);
        // The avcC record: version 1, profile, compatibility, level, then six reserved bits and the length size less
        // one. Its own parameter sets reach the decoder with it.
        if (configuration.size() >= 5 && configuration[0] == 1)
            length_size_ = (configuration[4] & 0x03) + 1;
    }
    const std::optional<ZelH264PictureOrder::Picture> picture = picture_order_->read(data);
    const bool idr = picture ? picture->idr : units.starts_afresh(data);
    keep_parameter_sets(data);
    const bool field = parser && (parser->picture_structure == AV_PICTURE_STRUCTURE_TOP_FIELD ||
                                  parser->picture_structure == AV_PICTURE_STRUCTURE_BOTTOM_FIELD);
    decoding_order_ = picture && picture->decoding_order;
    frame_num_jumps_ = picture && picture->frame_num_jumps;
    take_picture(picture && !picture->field ? std::optional(picture->order) : std::nullopt,
                 idr || (picture && picture->restarts), idr, picture && picture->bidirectional);
    const std::scoped_lock lock(mutex_);
    if (field || (frames == 0 && !idr)) {
        give_up();
        return false;
    }
    const int64_t missing = missing_before(frames);
    if (idr && packet.pos >= 0)
        hold({frames + missing, packet.pos, frames});
    if (idr) {
        if (!idr_packet_)
            idr_packet_ = av::make_packet();
        if (idr_packet_) {
            av_packet_unref(idr_packet_.get());
            if (av_packet_ref(idr_packet_.get(), &packet) < 0)
                av_packet_unref(idr_packet_.get());
        }
    }
    last_position_ = packet.pos;
    if (first_covered_ == INT64_MIN) {
        first_covered_ = frames;
        first_covered_at_ = std::chrono::steady_clock::now();
    }
    // The last picture's key frame is known only once another follows, or the end has shown it whole.
    covered_ = missing + frames++;
    return true;
}

void ZelKeyFrameIndex::keep_parameter_sets(std::span<const uint8_t> access_unit)
{
    each_unit_before_slices(access_unit, length_size_, [this](std::span<const uint8_t> unit) {
        const int type = unit[0] & 0x1f;
        if (type != sequence_set_type && type != picture_set_type)
            return;
        // Streams that repeat their parameter sets before each IDR picture repeat the same few.
        const auto same =
            std::ranges::find_if(parameter_sets_, [&](const auto& kept) { return std::ranges::equal(kept, unit); });
        if (same != parameter_sets_.end()) {
            std::rotate(same, same + 1, parameter_sets_.end());
            return;
        }
        if (parameter_sets_.size() == most_parameter_sets)
            parameter_sets_.erase(parameter_sets_.begin());
        parameter_sets_.emplace_back(unit.begin(), unit.end());
    });
}

void ZelKeyFrameIndex::finish_count(const AVStream& stream, const AVPacket& last, int64_t frames)
{
    if (const std::optional<Suspect> suspect = std::exchange(suspect_, std::nullopt))
        settle(*suspect);
    place_pictures(orders_.size(), true);
    const bool cut = last_picture_cut(stream, last);
    {
        const std::scoped_lock lock(mutex_);
        end_checked_ = true;
        end_cut_ = cut;
        if (cut && !key_frames_.empty() && key_frames_.back().position == last_position_)
            key_frames_.pop_back();
        covered_ = missing_before(frames) + frames;
    }
    advanced_.notify_all();
}

// The data of the last picture run on to the end of the file, whether the end cut them or not, and only decoding them
// tells. The decoder's frame threads each hand on the pictures before they have finished them, so that the one that
// gives the last picture at the end may not know that it was made up in part. The reading of a picture's slices does
// not depend on the contents of the pictures that it refers to, only on the parameter sets and on there being some
// to refer to: a decoder of a single thread decodes the group's IDR picture and then the last picture, and tells
// whether the last one's slices ran out before its last macroblock, as it would at the end of the whole group. That
// takes some 10 ms for pictures of 1920 × 1080, however long the group.
bool ZelKeyFrameIndex::last_picture_cut(const AVStream& stream, const AVPacket& last) const
{
    if (last.size <= 0 || stop_)
        return false;
    const av::Codec decoder = av::open_decoder(stream, 1);
    av::Packet packet = av::make_packet();
    av::Frame frame = av::make_frame();
    if (!decoder || !packet || !frame)
        return false;
    // Only the slices' data tell, not the pictures made of them; the decoder gives a picture whose references it
    // lacks only when told to.
    decoder->skip_loop_filter = AVDISCARD_ALL;
    decoder->flags2 |= AV_CODEC_FLAG2_SHOW_ALL;
    const bool after_idr = idr_packet_ && idr_packet_->size > 0 && idr_packet_->data != last.data;
    const AVPacket& first = after_idr ? *idr_packet_ : last;
    const std::size_t prefix = length_size_ > 0 ? std::size_t(length_size_) : 3;
    std::size_t size = std::size_t(first.size);
    for (const std::vector<uint8_t>& unit : parameter_sets_)
        size += prefix + unit.size();
    if (size > std::size_t(INT_MAX) || av_new_packet(packet.get(), int(size)) < 0)
        return false;
    uint8_t* at = packet->data;
    for (const std::vector<uint8_t>& unit : parameter_sets_) {
        if (length_size_ > 0) {
            for (int i = length_size_ - 1; i >= 0; --i)
                *at++ = uint8_t(unit.size() >> (8 * i));
        } else {
            at = std::ranges::copy(std::array<uint8_t, 3>{0, 0, 1}, at).out;
        }
        at = std::ranges::copy(unit, at).out;
    }
    std::copy_n(first.data, first.size, at);
    // The last picture is known by its place in the file; where it has none, by a place that no packet has.
    const int64_t last_position = last.pos >= 0 ? last.pos : -2;
    packet->pos = after_idr ? first.pos : last_position;
    bool whole = false;
    const auto receive = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            whole = whole || (frame->pkt_pos == last_position && !frame->decode_error_flags);
            av_frame_unref(frame.get());
        }
    };
    // Whatever the decoder refuses gives no picture: a refused IDR picture leaves nothing to tell by, as where there
    // is no memory, and a refused last picture is as broken as one whose slices run out.
    if (avcodec_send_packet(decoder.get(), packet.get()) < 0)
        return !after_idr;
    receive();
    if (after_idr) {
        av::Packet copy = av::make_packet();
        if (!copy || av_packet_ref(copy.get(), &last) < 0)
            return false;
        copy->pos = last_position;
        if (avcodec_send_packet(decoder.get(), copy.get()) < 0)
            return true;
        receive();
    }
    if (avcodec_send_packet(decoder.get(), nullptr) >= 0)
        receive();
    return !whole;
}
