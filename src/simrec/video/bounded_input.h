#pragma once

// Opening a video file for its demuxer so that an unwritten tail is never read.

#include <QString>

#include <cstdint>

struct AVFormatContext;
struct AVIOContext;
struct AVIOInterruptCB;

namespace av {

/// Bytes of a tail of zeros that the demuxer still reads after the last byte of data, so that data ending in zeros of
/// their own, as an index's last fields or an atom's, stay whole; zeros after a frame's data are no part of it. After
/// the last byte of data before 0xFF bytes, which a decoder would take for more of the last frame, it reads none.
inline constexpr int64_t zero_tail_margin = 64 * 1024;
/// The shortest tail that the demuxer is kept from: reading a shorter one costs less than a millisecond.
inline constexpr int64_t shortest_bounded_tail = 1024 * 1024;

/// Opens the file at `path` as `avformat_open_input` does, into `*context` (allocated when null, freed on failure),
/// with the demuxer's error. Where the file ends with a tail of zeros or 0xFF bytes of at least
/// `shortest_bounded_tail`, left by a recorder that died before it wrote the space it had taken, or by erased flash,
/// the demuxer reads the file through a reader of its own that ends at the last byte of data (`zero_tail_margin` after
/// it before zeros): its probing and its scan for the duration never read the tail, and the file's frames are those
/// that it holds. An MXF file that lost its header is read through such a reader too, which gives its pictures alone,
/// as `ZelLostHeader` tells, and a fragmented MP4 file whose chain of boxes a run of fill broke, which reads the
/// stretch up to the next fragment, and a fragment's box that a run overwrote within, as free space, as
/// `ZelBrokenBoxes` tells; where the demuxer's index places frames in the tail, such a file is read whole through it.
/// Any other file on a disk is read through such a reader too, which, once the demuxer has opened the file, passes it
/// over the inside of each long run of zeros or 0xFF bytes within the data that it looks through, keeping the places of
/// the bytes. `av::Input` frees that reader with the context.
int open_input(AVFormatContext** context, const QString& path);

/// From now on, where the reader of the context ends before a tail that a few reads spread over it took for unwritten,
/// a read that comes to that end waits for the read through the tail, which began with the opening, to tell whether it
/// holds data after all: a run of the fill within the data, followed by more of them, that those reads missed. The end
/// then moves on to the last of the data. Called once the demuxer has probed the file, as its probing reads up to the
/// end and must not wait. `give_up`, or where it is null the context's interrupt, ends the wait: one of its own
/// gives up the wait alone, where the demuxer is to go on reading as before.
void read_through_fill(AVFormatContext& context, const AVIOInterruptCB* give_up = nullptr);

/// From now on, the reader of the context hands its demuxer none of the bytes after the first `length` of the file, nor
/// tells it of any, as for a replay kept on a file as it was opened while its writer goes on.
void keep_to_length(AVFormatContext& context, int64_t length);

/// From now on, the demuxer of a transport stream looks for the next packet up to 2 GB off, where it would give up
/// after 64 kB: a run of fill within the data, as a lost flash block or a zeroed stretch, is passed over to the
/// packets after it, which keep their places in the file for seeks. Passing it costs about 6 ms a megabyte, so that
/// the opening, which reads only the file's first packets, tells it so only once it is done with them.
void pass_runs_of_fill(AVFormatContext& context);

/// Whether a read that comes to that end waits for the read through the tail, as `read_through_fill` makes it; answers
/// what it was. For reads that a short look at the file makes, as at its opening, which must not wait.
bool wait_for_fill_scan(AVFormatContext& context, bool waits);

/// Whether the demuxer of the context, to read on, would wait for the read through the tail: its reader has come to the
/// end of the data known so far, and what the demuxer still holds of it is fill, while that read goes on. Playing waits
/// for that read in its own time instead, so that a pause, seek or step asked for meanwhile runs at once.
bool reading_waits_for_fill_scan(AVFormatContext& context);

/// Where the data of the file end as the reader of the context knows it now, without waiting: the start of the
/// unwritten tail, or, once the read through that has found more data, the end of those; -1 where the reader reads
/// the file whole.
int64_t known_data_end(AVFormatContext& context);

/// Where the demuxer of the context sees the file end: before the unwritten tail where it was kept from it, at the
/// file's size otherwise; -1 where that is not known.
int64_t readable_size(AVFormatContext& context);

/// Frees a reader that `open_input` made, once its context is closed; leaves any other alone.
void free_bounded_reader(AVIOContext* reader);

} // namespace av
