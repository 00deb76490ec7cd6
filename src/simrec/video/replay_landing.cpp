// Where a packet of a transport or program stream begins with a frame, the stamps in its header are that frame's: a
// seek that lands on it needs no count at the stated rate, which frames of a variable rate do not keep, and steps count
// frames by such stamps.

#include "simrec/video/replay_pipeline.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

constexpr std::size_t transport_packet = 188;
/// A packet of a transport stream with four bytes of its arrival time before it, as on Blu-ray discs.
constexpr std::size_t timed_transport_packet = 192;
constexpr int64_t stamp_mask = (int64_t(1) << 33) - 1;
/// The first bytes of a frame compared with those that begin the container's packet.
constexpr std::size_t compared_bytes = 16;

/// The presentation stamp in the header of a packet of the container, and where its data begin in the bytes read.
struct PesStart {
    int64_t pts = AV_NOPTS_VALUE;
    std::size_t payload = 0;
};

/// The 33-bit stamp of five bytes of a packet header.
int64_t header_stamp(std::span<const uint8_t> at)
{
    return (int64_t(at[0] >> 1 & 7) << 30 | int64_t(at[1]) << 22 | int64_t(at[2] >> 1) << 15 | int64_t(at[3]) << 7 |
            int64_t(at[4] >> 1));
}

/// Reads the header of the packet of an MPEG stream that begins with the bytes, at its start code; none where they
/// hold no such packet, or its header no presentation stamp.
std::optional<PesStart> pes_start(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 9 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 1 ||
        !(bytes[3] == 0xbd || (bytes[3] >= 0xc0 && bytes[3] <= 0xef)))
        return std::nullopt;
    // MPEG-2: the flags tell, and the header's length follows.
    if ((bytes[6] & 0xc0) == 0x80) {
        const std::size_t payload = 9 + std::size_t(bytes[8]);
        if (!(bytes[7] & 0x80) || bytes[8] < 5 || payload > bytes.size())
            return std::nullopt;
        return PesStart{.pts = header_stamp(bytes.subspan(9)), .payload = payload};
    }
    // MPEG-1: stuffing, the decoder's buffer size, then the stamps: 0010 before a presentation stamp alone, 0011
    // before both, each of whose first bytes ends in a marker bit.
    std::size_t at = 6;
    while (at < bytes.size() && bytes[at] == 0xff && at < 6 + 16)
        ++at;
    if (at < bytes.size() && (bytes[at] & 0xc0) == 0x40)
        at += 2;
    if (at + 5 > bytes.size() || (bytes[at] & 0xe0) != 0x20 || !(bytes[at] & 0x01))
        return std::nullopt;
    const std::size_t payload = at + ((bytes[at] & 0x30) == 0x30 ? 10 : 5);
    if (payload > bytes.size())
        return std::nullopt;
    return PesStart{.pts = header_stamp(bytes.subspan(at)), .payload = payload};
}

/// The payload of a transport stream's packet that begins a packet of the stream, from its first byte.
std::optional<std::span<const uint8_t>> transport_payload(std::span<const uint8_t> bytes)
{
    if (bytes.size() < transport_packet || bytes[0] != 0x47 || !(bytes[1] & 0x40))
        return std::nullopt;
    const int control = bytes[3] >> 4 & 3;
    std::size_t at = 4;
    if (control == 2 || control == 0)
        return std::nullopt;
    if (control == 3)
        at += 1 + std::size_t(bytes[4]);
    if (at >= transport_packet)
        return std::nullopt;
    return bytes.subspan(at, transport_packet - at);
}

/// The bytes begin a frame: they begin with a start code that only a new frame's data begin with.
bool begins_frame(std::span<const uint8_t> data, bool h264)
{
    std::size_t at = 0;
    while (at < data.size() && at < 4 && data[at] == 0)
        ++at;
    if (at < 2 || at + 2 > data.size() || data[at] != 1)
        return false;
    const uint8_t code = data[at + 1];
    if (!h264)
        return code == 0xb3 || code == 0xb8 || code == 0x00;
    // An access unit delimiter, parameter sets, supplemental information or a slice.
    const int type = code & 0x1f;
    return type == 9 || type == 7 || type == 8 || type == 6 || type == 5 || type == 1;
}

} // namespace

bool ZelReplayPipeline::begins_own_frame(const AVPacket& packet)
{
    if (!file_.isOpen() || packet.pos < 0 || packet.pts == AV_NOPTS_VALUE || !file_.seek(packet.pos))
        return false;
    std::array<uint8_t, timed_transport_packet> header{};
    const qint64 read = file_.read(reinterpret_cast<char*>(header.data()), qint64(header.size()));
    std::span<const uint8_t> bytes(header.data(), std::size_t(std::max<qint64>(0, read)));
    std::span<const uint8_t> pes = bytes;
    if (program_stream_video_ == 0) {
        // The demuxer places a packet of 192 bytes at its arrival time, before the sync byte.
        constexpr std::size_t arrival_time = timed_transport_packet - transport_packet;
        if (bytes.size() > arrival_time && bytes[0] != 0x47 && bytes[arrival_time] == 0x47)
            bytes = bytes.subspan(arrival_time);
        const std::optional<std::span<const uint8_t>> payload = transport_payload(bytes);
        if (!payload)
            return false;
        pes = *payload;
    }
    const std::optional<PesStart> start = pes_start(pes);
    if (!start || start->pts != (packet.pts & stamp_mask))
        return false;
    // The parser may give the stamps to the frame that ends in the container's packet, before the one that begins it.
    const std::span<const uint8_t> payload = pes.subspan(start->payload);
    const std::size_t compared = std::min({payload.size(), std::size_t(std::max(0, packet.size)), compared_bytes});
    return compared >= 4 && std::equal(payload.begin(), payload.begin() + std::ptrdiff_t(compared), packet.data) &&
           begins_frame(payload, h264_.has_value());
}
