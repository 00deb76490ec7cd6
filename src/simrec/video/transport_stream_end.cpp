// The packets of an MPEG transport stream:
//
//   [time code, 4 bytes, in packets of 192]  0x47  flags (1 error, 1 payload start, 1 priority) and 13 bits of packet
//   identifier, 2 bytes  scrambling (2 bits), adaptation field and payload present (2 bits), counter (4 bits)
//   [adaptation field: its length, 1 byte, then that many]  payload up to the end of the packet

#include "simrec/video/transport_stream_end.h"

#include <QIODevice>

#include <array>
#include <vector>

namespace {

constexpr uint8_t sync_byte = 0x47;
constexpr std::array packet_sizes{188, 192};

struct Layout {
    int size = 0;   ///< of a packet
    int prefix = 0; ///< bytes before its sync byte
};

/// The packet size whose sync bytes the file's first packets carry.
std::optional<Layout> layout_of(std::span<const uint8_t> head)
{
    for (const int size : packet_sizes) {
        const int prefix = size - 188;
        bool synced = head.size() >= std::size_t(2 * size + prefix);
        for (std::size_t at = std::size_t(prefix); synced && at < head.size(); at += std::size_t(size))
            synced = head[at] == sync_byte;
        if (synced)
            return Layout{size, prefix};
    }
    return std::nullopt;
}

} // namespace

std::optional<ZelTransportStreamEnd> ZelTransportStreamEnd::read(std::span<const uint8_t> head,
                                                                 std::span<const uint8_t> tail, int64_t offset, int pid)
{
    const std::optional<Layout> layout = layout_of(head);
    const int64_t size = offset + int64_t(tail.size());
    if (!layout || size < layout->size)
        return std::nullopt;
    const int64_t rest = size % layout->size;
    const int64_t last_whole = size - rest - layout->size;
    if (last_whole < offset)
        return std::nullopt;
    const auto at = [&](int64_t place) { return tail[std::size_t(place - offset)]; };
    // The last whole packet: its payload follows its header and any adaptation field.
    const int64_t last_sync = last_whole + layout->prefix;
    if (at(last_sync) != sync_byte)
        return std::nullopt;
    const uint8_t control = at(last_sync + 3) >> 4 & 0x3;
    int header = 4;
    if (control & 0x2)
        header += 1 + at(last_sync + 4);
    ZelTransportStreamEnd end{.data_end = size - rest};
    end.payload = control & 0x1 ? std::max(0, 188 - header) : 0;
    // The packet that the cut shortened, where its header is there to tell.
    const int64_t cut_sync = size - rest + layout->prefix;
    if (rest > 0 && cut_sync + 3 < size && at(cut_sync) == sync_byte) {
        const bool starts_payload = at(cut_sync + 1) & 0x40;
        const int cut_pid = (at(cut_sync + 1) & 0x1f) << 8 | at(cut_sync + 2);
        end.continued_cut = cut_pid == pid && !starts_payload && (at(cut_sync + 3) & 0x10);
    }
    return end;
}

std::optional<ZelTransportStreamEnd> ZelTransportStreamEnd::read(QIODevice& file, int pid, int64_t size)
{
    constexpr int head_size = 3 * 192;
    constexpr int tail_size = 3 * 192;
    if (size <= 0 || !file.seek(0))
        return std::nullopt;
    const QByteArray head = file.read(std::min<int64_t>(head_size, size));
    const int64_t offset = std::max<int64_t>(0, size - tail_size);
    if (!file.seek(offset))
        return std::nullopt;
    const QByteArray tail = file.read(size - offset);
    if (offset + tail.size() != size)
        return std::nullopt;
    const auto bytes = [](const QByteArray& data) {
        return std::span(reinterpret_cast<const uint8_t*>(data.constData()), std::size_t(data.size()));
    };
    return read(bytes(head), bytes(tail), offset, pid);
}
