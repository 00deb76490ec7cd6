#pragma once

#include <cstdint>
#include <optional>
#include <span>

class QIODevice;

/// How an MPEG program stream ends, read from the last bytes of its file. The stream is a chain of pack headers,
/// system headers and packets, each beginning with a start code and each packet stating its length, so that a file
/// cut short ends inside the pack or packet that its last bytes begin, while a whole file ends with a complete one (or
/// with the end code). A cut between two packets leaves a chain as complete as that of a whole file.
struct ZelProgramStreamEnd {
    /// The file ends inside a pack header or a packet: its last bytes are fewer than that header says.
    bool cut = false;
    /// The stream id of the packet that the cut ends, 0xbd to 0xef; 0 when the cut ends a header or is not known.
    int cut_stream = 0;
    /// Of the packets of the stream asked for, the last that the file holds data of: where its data end in the file,
    /// and how many bytes of them it holds. -1 and 0 when the bytes read hold none.
    int64_t data_end = -1;
    int64_t data_size = 0;
    /// That last packet of the stream asked for is followed by padding within its pack: its writer had no more of the
    /// stream to put there, as at the end of a frame that it flushed, and the cut, if any, came after that frame.
    bool data_padded = false;
    /// The file ends with a whole pack as long as the one before (or, with none before, as a disc's sector of 2048
    /// bytes), whose last packet is no padding: as where a file of packs of one size is cut between two of them. A
    /// writer that pads its packs pads the last one too, and one that does not leaves the last pack shorter.
    bool full_last_pack = false;

    /// Reads at most the last `window` bytes of the file for the chain; none where they hold no chain that runs on to
    /// the end of the file, as in a file that is no program stream. `stream_id` is the one of the packets whose data
    /// are asked for. With `end`, the file is taken to end there, as it did when a reader came to its end before it
    /// grew.
    static std::optional<ZelProgramStreamEnd> read(QIODevice& file, int stream_id, int64_t window = default_window,
                                                   std::optional<int64_t> end = std::nullopt);
    /// The same on bytes in memory: `tail` is what the file holds from `offset` to its end.
    static std::optional<ZelProgramStreamEnd> read(std::span<const uint8_t> tail, int64_t offset, int stream_id);

    /// Enough for several of the largest packets, whose length field has 16 bits.
    static constexpr int64_t default_window = 256 * 1024;
};
