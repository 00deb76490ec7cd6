#pragma once

#include <cstdint>
#include <optional>
#include <span>

class QIODevice;

/// How an MPEG transport stream's file ends. Its packets have one size, 188 bytes, or 192 where each carries a time
/// code before it; the demuxer reads none that the end of the file cut short, so that the data of the stream whose
/// packet was cut end where the last whole packet of the file ends, before the rest of them that the cut took.
struct ZelTransportStreamEnd {
    /// Where the last whole packet ends; the file's size where the cut came between two packets.
    int64_t data_end = 0;
    /// The bytes of payload that the last whole packet carries.
    int payload = 0;
    /// The file ends within a packet of the stream asked for that goes on with the payload before it rather than
    /// beginning one of its own: the last data that the demuxer gives of that stream were cut.
    bool continued_cut = false;

    /// Reads the first packets of the file and the last ones of its first `size` bytes, as far as the demuxer read it;
    /// none where it is no transport stream. `pid` is the packet identifier of the stream asked for.
    static std::optional<ZelTransportStreamEnd> read(QIODevice& file, int pid, int64_t size);
    /// The same on bytes in memory: `head` is what the file holds from its start, `tail` what it holds from `offset`
    /// to its end, from at least the start of its last whole packet.
    static std::optional<ZelTransportStreamEnd> read(std::span<const uint8_t> head, std::span<const uint8_t> tail,
                                                     int64_t offset, int pid);
};
