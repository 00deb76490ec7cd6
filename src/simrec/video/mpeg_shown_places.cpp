#include "simrec/video/mpeg_shown_places.h"

#include <algorithm>
#include <array>

namespace {

/// Whether the bytes hold the start code of a group of pictures, as a packet does that begins with the headers of a
/// picture whose own start code was damaged.
bool holds_group_header(std::span<const uint8_t> bytes)
{
    constexpr std::array<uint8_t, 4> group_start_code = {0, 0, 1, 0xb8};
    return std::search(bytes.begin(), bytes.end(), group_start_code.begin(), group_start_code.end()) != bytes.end();
}

} // namespace

void MpegShownPlaces::restart()
{
    // A stream may state its rate only in its first sequence header, which a seek passes over.
    const int frames_per_second = group_.frames_per_second();
    *this = MpegShownPlaces();
    group_ = MpegGroupLength(frames_per_second);
}

void MpegShownPlaces::sent(int64_t stamp, int64_t length, std::span<const uint8_t> bytes,
                           const std::optional<MpegPictureHeader>& picture)
{
    constexpr int i_picture = 1;
    constexpr int b_picture = 3;
    const bool known = picture && picture->coding_type >= i_picture && picture->coding_type <= b_picture;
    // Places are counted from a group header on; in a stream that leaves them out, from the first I-picture, and a
    // group begins again where an I-picture's reference does not lie above that of the anchor before it.
    const bool begins_group =
        picture ? ::begins_group(*picture, counting_ ? anchor_reference_ : -1, !counting_) : holds_group_header(bytes);
    if (begins_group) {
        // A group whose references were damaged tells nothing of how many frames it shows.
        sure_ = !counting_ || (sure_ && !group_.damaged());
        if (counting_)
            group_start_ += picture ? group_.length_before(*picture) : group_.length();
        counting_ = true;
        group_ = MpegGroupLength(group_.frames_per_second());
        anchor_reference_ = -1;
    }
    std::optional<int64_t> place;
    if (counting_) {
        group_.read(picture, length);
        if (known && picture->coding_type != b_picture)
            anchor_reference_ = picture->temporal_reference;
        if (known && sure_)
            place = group_start_ + picture->temporal_reference;
        if (!first_place_)
            first_place_ = place;
    }
    sent_.push_back({stamp, length, known ? picture->coding_type : 0, place});
    if (sent_.size() > kept)
        sent_.pop_front();
}

std::optional<int64_t> MpegShownPlaces::place(int64_t stamp, bool anchor, int64_t none) const
{
    constexpr int b_picture = 3;
    // The decoder gives a B-frame as soon as it is decoded, and an anchor picture once the next one is.
    auto sent = sent_.rbegin();
    if (stamp != none) {
        sent = std::find_if(sent_.rbegin(), sent_.rend(), [&](const Sent& one) { return one.stamp == stamp; });
        if (sent == sent_.rend())
            return std::nullopt;
        if (!anchor)
            return sent->coding_type == b_picture ? sent->place : std::nullopt;
        ++sent;
    } else if (!anchor)
        return std::nullopt;
    // A packet without a picture header, as the rest of a picture whose start code was damaged, gives no frame.
    for (; sent != sent_.rend(); ++sent) {
        if (sent->coding_type != 0 && sent->coding_type != b_picture)
            return sent->place;
    }
    return std::nullopt;
}

std::optional<int64_t> MpegShownPlaces::length_at(int64_t place) const
{
    const auto sent = std::find_if(sent_.rbegin(), sent_.rend(), [&](const Sent& one) { return one.place == place; });
    return sent != sent_.rend() && sent->length > 0 ? std::optional(sent->length) : std::nullopt;
}

std::optional<int64_t> MpegShownPlaces::length_before(int64_t place) const
{
    if (!first_place_ || place < *first_place_)
        return std::nullopt;
    int64_t length = 0;
    for (int64_t at = *first_place_; at < place; ++at) {
        const std::optional<int64_t> one = length_at(at);
        if (!one)
            return std::nullopt;
        length += *one;
    }
    return length;
}

void MpegShownPlaces::withdraw()
{
    if (!sent_.empty())
        sent_.pop_back();
}
