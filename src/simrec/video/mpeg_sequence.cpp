#include "simrec/video/mpeg_sequence.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

extern "C" {
#include <libavutil/avutil.h>
}

namespace {

constexpr uint8_t sequence_header_code = 0xb3;
constexpr uint8_t extension_code = 0xb5;
constexpr int sequence_extension_id = 1;

/// Where the next start code with that value begins, from `from` on; the size of the bytes where none does.
std::size_t find_start_code(std::span<const uint8_t> bytes, std::size_t from, uint8_t code)
{
    constexpr std::array<uint8_t, 3> prefix = {0, 0, 1};
    for (auto at = bytes.begin() + std::ptrdiff_t(std::min(from, bytes.size()));;) {
        at = std::search(at, bytes.end(), prefix.begin(), prefix.end());
        if (bytes.end() - at < 4)
            return bytes.size();
        if (at[3] == code)
            return std::size_t(at - bytes.begin());
        at += 3;
    }
}

} // namespace

std::optional<AVRational> mpeg_sequence_rate(std::span<const uint8_t> bytes)
{
    // The rates that the four bits after the aspect ratio stand for; 0 and 9 to 15 are reserved.
    constexpr std::array<AVRational, 9> rates = {
        {{0, 1}, {24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {50, 1}, {60000, 1001}, {60, 1}}};
    const std::size_t header = find_start_code(bytes, 0, sequence_header_code);
    // The start code, 12 bits each of width and height, then 4 of the aspect ratio and 4 of the rate.
    if (bytes.size() - header < 8)
        return std::nullopt;
    const int code = bytes[header + 7] & 0x0f;
    if (code == 0 || code >= int(rates.size()))
        return std::nullopt;
    AVRational rate = rates[std::size_t(code)];
    // The sequence extension, the first extension after the header of an MPEG-2 sequence, scales it by (n + 1) / (d +
    // 1): after its identifier come 36 bits of profile, sizes and rates and a low-delay bit.
    const std::size_t extension = find_start_code(bytes, header + 4, extension_code);
    if (bytes.size() - extension >= 10 && bytes[extension + 4] >> 4 == sequence_extension_id) {
        const uint8_t scale = bytes[extension + 9];
        rate = av_mul_q(rate, AVRational{(scale >> 5 & 3) + 1, (scale & 0x1f) + 1});
    }
    return rate;
}

bool mpeg_picture_lacks_rows(std::span<const uint8_t> bytes, int height)
{
    constexpr uint8_t picture_code = 0x00;
    constexpr uint8_t last_slice_code = 0xaf;
    constexpr int picture_coding_extension_id = 8;
    constexpr int frame_structure = 3;
    if (height <= 0 || height > 2800)
        return false;
    std::size_t at = find_start_code(bytes, 0, picture_code);
    if (at == bytes.size())
        return false;
    int structure = frame_structure;
    bool coding_extension = false; ///< MPEG-2: a slice lies within one row
    int lowest_row = 0;            ///< the last row that a slice begins in, counted from 1
    int rows_spanned = 1;          ///< MPEG-1: the most rows between the beginnings of two slices one after the other
    int slices = 0;
    // The codes after the picture header, up to the next one: its extensions, then the slices, each naming its row.
    for (at += 4; at + 3 < bytes.size(); ++at) {
        if (bytes[at] != 0 || bytes[at + 1] != 0 || bytes[at + 2] != 1)
            continue;
        const uint8_t code = bytes[at + 3];
        if (code == picture_code)
            break;
        if (code == extension_code && at + 6 < bytes.size() && bytes[at + 4] >> 4 == picture_coding_extension_id) {
            structure = bytes[at + 6] & 0x03;
            coding_extension = true;
        } else if (code >= 1 && code <= last_slice_code) {
            if (lowest_row > 0)
                rows_spanned = std::max(rows_spanned, int(code) - lowest_row);
            lowest_row = std::max(lowest_row, int(code));
            ++slices;
        }
    }
    // An MPEG-1 slice runs on over as many rows as it has macroblocks, as where an encoder gives each of its threads
    // a slice of several rows: the last one is taken to span as many rows as the longest before it. A picture of a
    // single slice, as an encoder that runs on one thread writes, tells nothing of where it ends and is taken whole.
    if (!coding_extension && slices == 1)
        return false;
    if (!coding_extension && lowest_row > 0)
        lowest_row += rows_spanned - 1;
    // A frame's rows are 16 lines high, in the interlaced frames of MPEG-2 as many as two fields' rows of 32 lines,
    // which may be one more; the fewer of the two is all that can be asked.
    const int rows = structure == frame_structure ? (height + 15) / 16 : (height + 31) / 32;
    return lowest_row < rows;
}

int64_t MpegTimeCode::frames(int per_second) const
{
    const int64_t all_minutes = int64_t(hours) * 60 + minutes;
    int64_t counted = (all_minutes * 60 + seconds) * per_second + pictures;
    // Two frames a minute at 30, four at 60.
    if (drop && per_second % 30 == 0)
        counted -= per_second / 15 * (all_minutes - all_minutes / 10);
    return counted;
}

std::optional<MpegPictureHeader> mpeg_picture_header(std::span<const uint8_t> bytes)
{
    // The start code, then 10 bits of temporal reference and 3 of the coding type.
    const std::size_t header = find_start_code(bytes, 0, 0x00);
    if (bytes.size() - header < 6)
        return std::nullopt;
    constexpr uint8_t group_start_code = 0xb8;
    MpegPictureHeader picture{.temporal_reference = bytes[header + 4] << 2 | bytes[header + 5] >> 6,
                              .coding_type = bytes[header + 5] >> 3 & 0x07};
    const std::span<const uint8_t> before = bytes.first(header);
    const std::size_t group = find_start_code(before, 0, group_start_code);
    picture.group = group < header;
    // The time code fills the 25 bits after the start code: a drop flag, 5 bits of hours, 6 of minutes, a marker
    // bit, 6 of seconds and 6 of frames.
    if (header - group >= 8) {
        const uint32_t code = uint32_t(before[group + 4]) << 24 | uint32_t(before[group + 5]) << 16 |
                              uint32_t(before[group + 6]) << 8 | uint32_t(before[group + 7]);
        picture.time_code = MpegTimeCode{.drop = (code >> 31) != 0,
                                         .hours = int(code >> 26 & 0x1f),
                                         .minutes = int(code >> 20 & 0x3f),
                                         .seconds = int(code >> 13 & 0x3f),
                                         .pictures = int(code >> 7 & 0x3f)};
    }
    if (const std::optional<AVRational> rate = mpeg_sequence_rate(before))
        picture.frames_per_second = int(std::lround(av_q2d(*rate)));
    return picture;
}

bool begins_group(const MpegPictureHeader& picture, int anchor_reference, bool first)
{
    constexpr int i_picture = 1;
    return picture.group || (picture.coding_type == i_picture &&
                             (first || (anchor_reference >= 0 && picture.temporal_reference <= anchor_reference)));
}

std::optional<int> frames_after_anchor(const MpegPictureHeader& anchor, const std::optional<MpegPictureHeader>& before)
{
    if (begins_group(anchor, before ? before->temporal_reference : -1, false))
        return 1 + anchor.temporal_reference;
    if (!before)
        return std::nullopt;
    // Within a group the references count on, from 1023 to 0 in one longer than that.
    return (anchor.temporal_reference - before->temporal_reference) & 1023;
}

void MpegGroupLength::read(const std::optional<MpegPictureHeader>& picture, int64_t length)
{
    ++pictures_;
    if (length > 0)
        picture_length_ = picture_length_ == 0 || picture_length_ == length ? length : -1;
    if (picture && picture->frames_per_second > 0)
        frames_per_second_ = picture->frames_per_second;
    if (picture && pictures_ == 1)
        time_code_ = picture->time_code;
    constexpr int b_picture = 3;
    if (!picture || picture->coding_type < 1 || picture->coding_type > b_picture)
        return;
    const int reference = picture->temporal_reference;
    // Each anchor picture is shown after the one before it. A B-frame may follow one that the stream lost.
    if (picture->coding_type != b_picture) {
        damaged_ = damaged_ || reference <= anchor_;
        anchor_ = reference;
    }
    damaged_ = damaged_ || references_.test(std::size_t(reference));
    references_.set(std::size_t(reference));
    if (reference > highest_)
        last_b_frame_ = picture->coding_type == b_picture;
    highest_ = std::max(highest_, reference);
}

int64_t MpegGroupLength::length() const
{
    // Damage takes a picture at a time, as where it merged one with the packet before. A group shows an anchor picture
    // last, as a B-frame refers to one shown after it.
    // One whose highest reference is a B-frame's lost the anchor picture shown after it.
    const int64_t shown = highest_ + (last_b_frame_ ? 2 : 1);
    const int64_t lost = shown - pictures_;
    return !damaged_ && (lost == 0 || lost == 1) ? shown : pictures_;
}

int64_t MpegGroupLength::length_before(const MpegPictureHeader& next) const
{
    const int64_t counted = length();
    const int per_second = next.frames_per_second > 0 ? next.frames_per_second : frames_per_second_;
    if (damaged_ || picture_length_ <= 0 || per_second <= 0 || !time_code_ || !next.time_code)
        return counted;
    // Time codes that count on otherwise, as where a writer set them all to 0 or a recording joined another, tell
    // nothing; a group encoded shorter has time codes that say so.
    const int64_t shown = next.time_code->frames(per_second) - time_code_->frames(per_second);
    return shown == counted + 1 ? shown : counted;
}

void MpegLostPictures::restart()
{
    // A stream may state its rate only in its first sequence header, which a seek passes over.
    const int frames_per_second = group_.frames_per_second();
    *this = MpegLostPictures();
    group_ = MpegGroupLength(frames_per_second);
}

bool MpegLostPictures::begins_group(const MpegPictureHeader& picture) const
{
    return ::begins_group(picture, anchor_reference_, !counting_);
}

void MpegLostPictures::count_lost_lengths(int64_t shown_frames)
{
    int64_t lost = shown_frames - group_packets_;
    const auto length_at = [&](std::size_t reference) {
        return reference < group_ticks_.size() ? group_ticks_[reference] : -1;
    };
    // A place after the last one sent, as that of the anchor picture shown last, is lost too.
    const auto shown = std::size_t(std::max<int64_t>(0, shown_frames));
    for (std::size_t reference = 0; reference < shown && lost > 0; ++reference) {
        if (length_at(reference) >= 0)
            continue;
        const int64_t before = reference >= 2 ? length_at(reference - 2) : -1;
        const int64_t length = before > 0 ? before : length_at(reference + 2);
        if (length > 0)
            lost_lengths_.ticks += length;
        else
            ++lost_lengths_.unknown;
        --lost;
    }
    // Those whose places the references do not tell.
    lost_lengths_.unknown += std::max<int64_t>(0, lost);
}

void MpegLostPictures::sent(int64_t position, int64_t stamp, int64_t length,
                            const std::optional<MpegPictureHeader>& picture)
{
    constexpr int b_picture = 3;
    if (picture && begins_group(*picture)) {
        // Those that the time codes tell lost at the end of the group, after its last anchor picture.
        int64_t tail_lost = 0;
        if (counting_) {
            const int64_t shown = group_.length_before(*picture);
            tail_lost = shown - group_.length();
            count_lost_lengths(shown);
            group_start_ += shown;
        }
        counting_ = true;
        group_ = MpegGroupLength(group_.frames_per_second());
        group_packets_ = 0;
        group_ticks_.clear();
        // Those of the groups before, by their references, against the packets sent. Damage takes a few pictures at
        // one place, though a long stream may lose many in all.
        const int64_t lost = group_start_ - packets_;
        lost_after_anchor_ = 0;
        if (lost >= group_lost_ && lost - group_lost_ < most_lost) {
            lost_after_anchor_ = std::min(lost - group_lost_, tail_lost);
            group_lost_ = lost;
            group_lost_lengths_ = lost_lengths_;
        }
        b_lost_ = 0;
        unsure_ = false;
        anchor_reference_ = -1;
        next_b_reference_ = 0;
    }
    if (!counting_)
        return;
    // A packet without a picture header, as an MPEG-2 one that begins at the coding extension of a picture whose
    // header was damaged, or with a damaged coding type is a picture still, which the parser counts.
    ++packets_;
    ++group_packets_;
    const bool known = picture && picture->coding_type >= 1 && picture->coding_type <= b_picture;
    const bool was_damaged = group_.damaged();
    group_.read(picture, length);
    if (known) {
        const auto reference = std::size_t(picture->temporal_reference);
        group_ticks_.resize(std::max(group_ticks_.size(), reference + 1), -1);
        group_ticks_[reference] = std::max<int64_t>(0, length);
    }
    // A reference raised by one reads as a B-frame lost before it, until the picture after it, whose reference it
    // took, collides with it: a lost picture leaves a gap that the references after it keep. The packet counted with
    // that B-frame is counted without it again, as are those after it.
    if (!was_damaged && group_.damaged() && std::exchange(counted_last_, false) && !lost_.empty()) {
        --b_lost_;
        --lost_.back().lost;
    }
    // Whether a picture without a known type was an anchor picture or a B-frame is not known, and a damaged reference
    // tells nothing: the B-frames of the group are not counted then. Damage takes one picture at a time.
    unsure_ = unsure_ || !known || group_.damaged();
    const int64_t b_lost_before = b_lost_;
    if (known) {
        const int reference = picture->temporal_reference;
        if (picture->coding_type != b_picture) {
            // The B-frame shown before the anchor picture before this one, which the decoder gives before it.
            if (!unsure_ && anchor_reference_ >= 0 && anchor_reference_ - next_b_reference_ == 1)
                ++b_lost_;
            next_b_reference_ = anchor_reference_ + 1;
            anchor_reference_ = reference;
        } else {
            if (!unsure_ && reference < anchor_reference_ && reference - next_b_reference_ == 1)
                ++b_lost_;
            next_b_reference_ = reference + 1;
        }
    }
    counted_last_ = b_lost_ != b_lost_before;
    // A B-frame lost within the group lasts as long as the frames sent around it tell nothing of.
    lost_.push_back({position,
                     stamp,
                     group_lost_ + b_lost_,
                     std::exchange(lost_after_anchor_, 0),
                     {group_lost_lengths_.ticks, group_lost_lengths_.unknown + b_lost_}});
    if (lost_.size() > std::size_t(most_lost))
        lost_.pop_front();
}

int64_t MpegLostPictures::lost_before(int64_t position) const
{
    const auto sent =
        std::find_if(lost_.rbegin(), lost_.rend(), [&](const Sent& one) { return one.position == position; });
    return position >= 0 && sent != lost_.rend() ? sent->lost : 0;
}

int64_t MpegLostPictures::lost_length_before(int64_t position, int64_t length) const
{
    const auto sent =
        std::find_if(lost_.rbegin(), lost_.rend(), [&](const Sent& one) { return one.position == position; });
    if (position < 0 || sent == lost_.rend())
        return 0;
    return sent->lengths.ticks + sent->lengths.unknown * length;
}

int64_t MpegLostPictures::lost_before_stamp(int64_t stamp) const
{
    const auto sent = std::find_if(lost_.rbegin(), lost_.rend(), [&](const Sent& one) { return one.stamp == stamp; });
    return stamp != AV_NOPTS_VALUE && sent != lost_.rend() ? sent->lost - sent->lost_after_anchor : 0;
}
