#include "simrec/video/program_stream_end.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t end_code = 0xb9;
constexpr uint8_t pack_code = 0xba;
constexpr uint8_t system_header_code = 0xbb;
constexpr uint8_t padding_code = 0xbe;
constexpr std::size_t sector = 2048;

/// Where the data of a packet of sound, video or private data begin, counted from its start code; none where the bytes
/// present end before its header does. MPEG-2 headers state their length; MPEG-1 ones have stuffing, the decoder's
/// buffer size and the stamps, or a mark that there are none.
std::optional<int64_t> data_start(std::span<const uint8_t> packet, uint8_t code)
{
    if (!(code == 0xbd || (code >= 0xc0 && code <= 0xef)))
        return 6;
    if (packet.size() > 6 && (packet[6] & 0xc0) == 0x80)
        return packet.size() > 8 ? std::optional<int64_t>(9 + packet[8]) : std::nullopt;
    std::size_t at = 6;
    while (at < packet.size() && packet[at] == 0xff && at < 6 + 16)
        ++at;
    if (at < packet.size() && (packet[at] & 0xc0) == 0x40)
        at += 2;
    if (at >= packet.size())
        return std::nullopt;
    switch (packet[at] >> 4) {
    case 2: return int64_t(at) + 5;
    case 3: return int64_t(at) + 10;
    default: return int64_t(at) + 1;
    }
}

/// Follows the chain from `from` to the end of the bytes; none where it breaks before, or where it comes to a place
/// `passed` that a chain broken before went through: from there it is the same chain. Marks the places it goes through.
std::optional<ZelProgramStreamEnd> walk(std::span<const uint8_t> tail, std::size_t from, int64_t offset, int stream_id,
                                        std::vector<bool>& passed)
{
    ZelProgramStreamEnd end;
    const std::size_t size = tail.size();
    std::size_t at = from;
    // Writers of packs of one size may leave out the pack header of some: a unit is a pack header with the packets up
    // to the next one, or a packet that follows another without one between.
    std::optional<std::size_t> unit;        ///< where the last unit begins
    std::optional<std::size_t> unit_before; ///< where the one before begins
    uint8_t last_code = 0;
    bool data_last = false; ///< the packet before is the one that holds the last data of the stream asked for
    std::size_t chain_end = size;
    while (at < size) {
        if (passed[at])
            return std::nullopt;
        passed[at] = true;
        const std::size_t left = size - at;
        constexpr std::array<uint8_t, 3> prefix = {0, 0, 1};
        for (std::size_t i = 0; i < std::min<std::size_t>(left, 3); ++i) {
            if (tail[at + i] != prefix[i])
                return std::nullopt;
        }
        // A pack header that the bytes end inside of is no chain by itself: it may be data that look like one.
        const auto cut = [&](int stream) -> std::optional<ZelProgramStreamEnd> {
            if (at == from)
                return std::nullopt;
            end.cut = true;
            end.cut_stream = stream;
            return end;
        };
        // The first bytes of a start code tell nothing of what was to follow: the chain ends before them, as where
        // the file is cut between two packets, or where its writer ended its video before the rest of its pack.
        if (left < 4) {
            if (at == from)
                return std::nullopt;
            chain_end = at;
            break;
        }
        const uint8_t code = tail[at + 3];
        if (code < end_code)
            return std::nullopt;
        std::size_t length = 4;
        bool holds_data = false;
        if (code == pack_code) {
            if (left < 5)
                return cut(0);
            if (tail[at + 4] >> 6 == 1) {
                if (left < 14)
                    return cut(0);
                length = 14 + (tail[at + 13] & 7);
            } else if (tail[at + 4] >> 4 == 2) {
                length = 12;
            } else {
                return std::nullopt;
            }
            if (length > left)
                return cut(0);
            unit_before = std::exchange(unit, at);
        } else if (code != end_code) {
            if (code != system_header_code && last_code != pack_code && last_code != system_header_code)
                unit_before = std::exchange(unit, at);
            if (code == padding_code && data_last)
                end.data_padded = true;
            if (left < 6)
                return cut(0);
            length = 6 + (std::size_t(tail[at + 4]) << 8 | tail[at + 5]);
            const std::size_t present = std::min(length, left);
            if (code == stream_id) {
                const std::optional<int64_t> start = data_start(tail.subspan(at, present), code);
                if (start && *start < int64_t(present)) {
                    end.data_end = offset + int64_t(at + present);
                    end.data_size = int64_t(present) - *start;
                    end.data_padded = false;
                    holds_data = true;
                }
            }
            if (length > left)
                return cut(code);
        }
        last_code = code;
        data_last = holds_data;
        at += length;
    }
    // A file of a single pack has none before it to measure by: that of a disc's sector, which writers use.
    const std::size_t full = unit_before ? *unit - *unit_before : sector;
    end.full_last_pack = unit && last_code != padding_code && last_code != end_code && chain_end - *unit == full;
    return end;
}

} // namespace

std::optional<ZelProgramStreamEnd> ZelProgramStreamEnd::read(std::span<const uint8_t> tail, int64_t offset,
                                                             int stream_id)
{
    // The bytes may begin inside a packet, whose data may hold what looks like a pack header, and damage may break
    // the chain anywhere: each pack header found is tried in turn, and each place is walked through once at most.
    constexpr std::array<uint8_t, 4> pack_start = {0, 0, 1, pack_code};
    std::vector<bool> passed(tail.size());
    for (auto from = tail.begin();; ++from) {
        from = std::search(from, tail.end(), pack_start.begin(), pack_start.end());
        if (from == tail.end())
            return std::nullopt;
        if (auto end = walk(tail, std::size_t(from - tail.begin()), offset, stream_id, passed))
            return end;
    }
}

std::optional<ZelProgramStreamEnd> ZelProgramStreamEnd::read(QIODevice& file, int stream_id, int64_t window,
                                                             std::optional<int64_t> end)
{
    const int64_t size = std::min<int64_t>(file.size(), end.value_or(file.size()));
    const int64_t offset = std::max<int64_t>(0, size - std::max<int64_t>(window, 0));
    if (size <= 0 || !file.seek(offset))
        return std::nullopt;
    const QByteArray tail = file.read(size - offset);
    if (tail.size() != size - offset)
        return std::nullopt;
    return read(std::span(reinterpret_cast<const uint8_t*>(tail.constData()), std::size_t(tail.size())), offset,
                stream_id);
}
