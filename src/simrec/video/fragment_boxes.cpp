#include "simrec/video/fragment_boxes.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace fragment_boxes {

namespace {

uint32_t be32(const uint8_t* at)
{
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

uint64_t be64(const uint8_t* at)
{
    return uint64_t(be32(at)) << 32 | be32(at + 4);
}

/// A box within another: its type, and the bytes after its header up to its end.
struct Box {
    char type[4];
    std::span<const uint8_t> body;

    bool is(const char* other) const { return std::memcmp(type, other, 4) == 0; }
};

bool printable(const uint8_t* type)
{
    return std::all_of(type, type + 4, [](uint8_t c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-';
    });
}

/// The boxes that `bytes` holds one after the other; none where they do not fill it exactly, or a header does not read
/// as one.
std::optional<std::vector<Box>> boxes(std::span<const uint8_t> bytes)
{
    std::vector<Box> found;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t left = bytes.size() - at;
        if (left < 8 || !printable(bytes.data() + at + 4))
            return std::nullopt;
        uint64_t size = be32(bytes.data() + at);
        std::size_t header = 8;
        if (size == 1) {
            if (left < 16)
                return std::nullopt;
            size = be64(bytes.data() + at + 8);
            header = 16;
        } else if (size == 0) {
            size = left; // the last box, which runs to the end of the one around it
        }
        if (size < header || size > left)
            return std::nullopt;
        Box box;
        std::memcpy(box.type, bytes.data() + at + 4, 4);
        box.body = bytes.subspan(at + header, std::size_t(size) - header);
        found.push_back(box);
        at += std::size_t(size);
    }
    return found;
}

/// The boxes within the single box that `bytes` holds whole.
std::optional<std::vector<Box>> inner_boxes(std::span<const uint8_t> bytes, const char* type)
{
    const std::optional<std::vector<Box>> outer = boxes(bytes);
    if (!outer || outer->size() != 1 || !outer->front().is(type))
        return std::nullopt;
    return boxes(outer->front().body);
}

// The flags of a track fragment's header, and of a table of frames, that say which fields follow.
constexpr uint32_t base_data_offset = 0x000001;
constexpr uint32_t description_index = 0x000002;
constexpr uint32_t default_duration = 0x000008;
constexpr uint32_t default_size = 0x000010;
constexpr uint32_t default_flags = 0x000020;
constexpr uint32_t header_flags = base_data_offset | description_index | default_duration | default_size |
                                  default_flags | 0x010000 /* duration is empty */ | 0x020000 /* base is moof */;
constexpr uint32_t base_is_moof = 0x020000;

constexpr uint32_t data_offset = 0x000001;
constexpr uint32_t first_frame_flags = 0x000004;
constexpr uint32_t frame_duration = 0x000100;
constexpr uint32_t frame_size = 0x000200;
constexpr uint32_t frame_flags = 0x000400;
constexpr uint32_t composition_offset = 0x000800;
constexpr uint32_t table_flags =
    data_offset | first_frame_flags | frame_duration | frame_size | frame_flags | composition_offset;

/// Reads a track's fragment, from `next` on where the data of its frames are not placed otherwise; false where it does
/// not hold together.
bool track_fragment(std::span<const uint8_t> body, int64_t at, DataSpan data, const std::vector<Track>& known,
                    int64_t& next)
{
    const std::optional<std::vector<Box>> inner = boxes(body);
    if (!inner)
        return false;
    bool header = false;
    int64_t base = 0;
    uint32_t size = 0;
    for (const Box& box : *inner) {
        const std::span<const uint8_t> b = box.body;
        if (box.is("tfhd")) {
            if (header || b.size() < 8 || b[0] != 0)
                return false;
            const uint32_t flags = be32(b.data()) & 0xffffff;
            if (flags & ~header_flags)
                return false;
            const std::size_t wanted = 8 + (flags & base_data_offset ? 8 : 0) + (flags & description_index ? 4 : 0) +
                                       (flags & default_duration ? 4 : 0) + (flags & default_size ? 4 : 0) +
                                       (flags & default_flags ? 4 : 0);
            if (b.size() != wanted)
                return false;
            const uint32_t track = be32(b.data() + 4);
            const auto track_known =
                std::find_if(known.begin(), known.end(), [&](const Track& t) { return t.id == track; });
            if (track == 0 || (!known.empty() && track_known == known.end()))
                return false;
            std::size_t field = 8;
            if (flags & base_data_offset) {
                const uint64_t offset = be64(b.data() + field);
                if (offset > uint64_t(data.to) || offset > uint64_t(1) << 62)
                    return false;
                base = int64_t(offset);
                field += 8;
            } else {
                base = flags & base_is_moof ? at : next;
            }
            field += flags & description_index ? 4 : 0;
            field += flags & default_duration ? 4 : 0;
            size = flags & default_size         ? be32(b.data() + field)
                   : track_known != known.end() ? track_known->frame_size
                                                : 0;
            header = true;
            next = base;
        } else if (box.is("tfdt")) {
            // The demuxer reads the start time that the version makes it and passes over the rest: a start time
            // longer than that, as a version overwritten with zeros leaves it, still leaves the fragment's frames
            // whole.
            if (b.size() < 4 || b[0] > 1 || b.size() < (b[0] == 0 ? 8u : 12u))
                return false;
        } else if (box.is("trun")) {
            if (!header || b.size() < 8 || b[0] > 1)
                return false;
            const uint32_t flags = be32(b.data()) & 0xffffff;
            if (flags & ~table_flags)
                return false;
            const uint64_t count = be32(b.data() + 4);
            const uint64_t per_frame = (flags & frame_duration ? 4 : 0) + (flags & frame_size ? 4 : 0) +
                                       (flags & frame_flags ? 4 : 0) + (flags & composition_offset ? 4 : 0);
            const std::size_t fields = 8 + (flags & data_offset ? 4 : 0) + (flags & first_frame_flags ? 4 : 0);
            // A table of more frames than its data have bytes holds no frames that the demuxer can read.
            if (b.size() != fields + count * per_frame || count > uint64_t(std::max<int64_t>(data.to - data.from, 0)))
                return false;
            int64_t from = next;
            if (flags & data_offset)
                from = base + int32_t(be32(b.data() + 8));
            uint64_t length = 0;
            if (flags & frame_size) {
                const std::size_t size_at = fields + (flags & frame_duration ? 4 : 0);
                for (uint64_t frame = 0; frame < count; ++frame) {
                    const uint32_t each = be32(b.data() + size_at + frame * per_frame);
                    // The demuxer gives up on the whole file at a frame of no bytes.
                    if (each == 0)
                        return false;
                    length += each;
                }
            } else if (count > 0 && size == 0) {
                return false;
            } else {
                length = count * size;
            }
            if (count > 0 && (from < data.from || from > data.to || length > uint64_t(data.to - from)))
                return false;
            next = from + int64_t(length);
        }
    }
    return header;
}

} // namespace

std::vector<Track> tracks(std::span<const uint8_t> movie)
{
    std::vector<Track> found;
    const std::optional<std::vector<Box>> inner = inner_boxes(movie, "moov");
    if (!inner)
        return found;
    for (const Box& box : *inner) {
        if (!box.is("mvex"))
            continue;
        const std::optional<std::vector<Box>> extends = boxes(box.body);
        if (!extends)
            continue;
        for (const Box& each : *extends) {
            // Version and flags, the track, and its defaults of description, duration, size and flags.
            if (each.is("trex") && each.body.size() >= 24)
                found.push_back({be32(each.body.data() + 4), be32(each.body.data() + 16)});
        }
    }
    return found;
}

bool holds_together(std::span<const uint8_t> moof, int64_t at, DataSpan data, const std::vector<Track>& known)
{
    const std::optional<std::vector<Box>> inner = inner_boxes(moof, "moof");
    if (!inner)
        return false;
    // The data of a track's fragment that places them nowhere else follow those of the one before it.
    int64_t next = at;
    for (const Box& box : *inner) {
        if (box.is("mfhd") && box.body.size() != 8)
            return false;
        if (box.is("traf") && !track_fragment(box.body, at, data, known, next))
            return false;
    }
    return true;
}

} // namespace fragment_boxes
