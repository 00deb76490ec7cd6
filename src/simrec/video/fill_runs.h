#pragma once

// Passing a demuxer over a run of fill within the data quickly.

#include <QString>

#include <cstdint>
#include <functional>

class QFile;

struct AVFormatContext;
struct AVPacket;

namespace av {

/// The demuxer of a transport stream looks for the next packet through a run of fill, as a lost flash block or a
/// zeroed stretch leaves, byte by byte: about 6 ms a megabyte, seconds for a long run. Its read is ended within such a
/// run instead, the run passed over by reading the file in large blocks, and holes without a read, and the read goes
/// on after it, where the demuxer would have found the next packet itself: the packets after the run keep their places.
class RunPasser {
public:
    /// For the interrupt of the context that `read` reads: whether the read under way ends, as the demuxer stands in
    /// such a run.
    bool ends_read(const AVFormatContext& context);
    /// `av_read_frame` on the context of the file at `path`. Where `stop` gives true while a run is passed over, the
    /// read ends there, with the demuxer's reader in the run, so that a later read goes on through it.
    int read(AVFormatContext& context, const QString& path, AVPacket& packet, const std::function<bool()>& stop);

private:
    bool reading_ = false; ///< `read` reads with passing on
    bool found_ = false;   ///< its read was ended in a run
};

/// Where the run of `fill` that the bytes of `file` from `from` stand in ends: at its first other byte, or at `end`
/// where it goes on to there, or, where `stop` gives true first, as far as it was read. Holes, which read as zeros, are
/// passed over without a read; the rest is read in large blocks. `stopped` tells whether `stop` ended it.
int64_t fill_run_end(QFile& file, int64_t from, int64_t end, char fill, const std::function<bool()>& stop,
                     bool& stopped);

/// Whether what the reader of the context holds is all one fill, zeros or 0xFF bytes, as where the demuxer looks
/// through a run of it.
bool reader_within_fill(const AVFormatContext& context);

} // namespace av
