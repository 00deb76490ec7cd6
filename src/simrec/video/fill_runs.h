#pragma once

// Passing a demuxer over a run of fill within the data quickly.

#include <cstdint>
#include <functional>

class QFile;

struct AVFormatContext;

namespace av {

/// Where the run of `fill` that the bytes of `file` from `from` stand in ends: at its first other byte, or at `end`
/// where it goes on to there, or, where `stop` gives true first, as far as it was read. Holes, which read as zeros, are
/// passed over without a read; the rest is read in large blocks. `stopped` tells whether `stop` ended it.
int64_t fill_run_end(QFile& file, int64_t from, int64_t end, char fill, const std::function<bool()>& stop,
                     bool& stopped);

/// Whether what the reader of the context holds is all one fill, zeros or 0xFF bytes, as where the demuxer looks
/// through a run of it.
bool reader_within_fill(const AVFormatContext& context);

} // namespace av
