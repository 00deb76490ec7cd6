#pragma once

#include "simrec/video/av_types.h"

#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

/// Keeps the index that an AVI demuxer read for a stream true to the chunks that the file holds.
///
/// The demuxer numbers the index's entries as it reads them: where the index lacks entries, as one that lists the key
/// frames alone or one with a hole, each entry after them takes an earlier frame's stamp, and a seek lands frames away
/// from its target. An entry whose place was overwritten points at no chunk at all. Where the index lists fewer or
/// more entries than the header counts frames, or out of the file's order, it is read anew at opening from the movie's
/// chunks themselves; otherwise the entries that a seek uses are checked against the chunks they point at first, a few
/// reads of eight bytes, and a wrong one has the index read anew then. Entries read anew replace the demuxer's under
/// the same stamps; each chunk keeps the key-frame flag of the entry that points at it, and one that no entry names is
/// a key frame where its data tell so.
class ZelAviChunkIndex {
public:
    /// For the stream of an opened file; nothing is done for a file other than an AVI one.
    ZelAviChunkIndex(const QString& path, AVFormatContext& input, AVStream& stream);
    ZelAviChunkIndex(const ZelAviChunkIndex&) = delete;
    ZelAviChunkIndex& operator=(const ZelAviChunkIndex&) = delete;

    /// Before a seek to `target`, in the stream's time base: checks the entries from the key frame before it up to
    /// it, and reads the index anew where one of them points at no chunk of the stream.
    void check_for(int64_t target);
    /// Whether the index was read anew from the chunks.
    bool rebuilt() const { return rebuilt_; }
    /// Gives the stream of another demuxer of the same file the entries read anew, which take the places of its own
    /// under the same stamps, so that its seeks land where this one's do; nothing where the index was not read anew.
    void share_with(AVStream& other) const;
    /// Whether the demuxer read the packet by one of its own entries stamped past the stream's chunks, which an index
    /// read anew keeps where the demuxer had counted further, as after an entry listed twice: one that names a chunk
    /// read already.
    bool past_the_chunks(const AVPacket& packet) const;

private:
    struct Chunk {
        int64_t position = 0; ///< of its header
        int64_t size = 0;     ///< of its data
        int64_t frame = 0;    ///< the stream's frames before it, those that lost their headers too
    };
    /// Whether the entry points at a chunk of the stream of its size.
    bool holds_chunk(const AVIndexEntry& entry);
    /// The header of a chunk of the stream at that place.
    std::optional<Chunk> chunk_at(int64_t position);
    /// Reads `size` bytes at `position`, and gives how many were read; a short read gives as many as the file
    /// holds there.
    int64_t read_at(int64_t position, char* bytes, int64_t size);
    /// Whether the bytes are the header of one of the stream's chunks that the file can hold.
    bool is_stream_chunk(std::span<const char> header, int64_t position) const;
    /// The next header of one of the stream's chunks at or after `from`, byte by byte; past the end where none is.
    int64_t resync(int64_t from);
    /// Whether every place where the stamps of the demuxer's entries skip frames holds as many empty chunks of the
    /// stream, as frames that a recording of variable rate dropped; not where an entry was listed twice.
    bool skips_empty_chunks_alone();
    /// How many of the stream's chunks between the end of the entry's chunk and `next` are empty; -1 where one is not,
    /// or where the chunks there do not end at `next`.
    int64_t empty_chunks_between(const AVIndexEntry& entry, int64_t next);
    /// Replaces the demuxer's entries by those of the stream's chunks, in the order the file holds them.
    void rebuild();
    /// Whether a chunk that no entry names holds a key frame, as its data tell.
    bool key_frame(const Chunk& chunk);
    /// Where the file's data end, for the demuxer of the context: before an unwritten tail, which holds no chunk and
    /// which a search for the next header would read through byte by byte, or at the file's size.
    int64_t data_end();

    QFile file_;
    AVFormatContext* input_ = nullptr; ///< the demuxer's, which outlives this index
    AVStream* stream_ = nullptr;
    int64_t file_size_ = 0;
    std::array<char, 2> number_{}; ///< of the stream, as its chunks' identifiers begin
    bool rebuilt_ = false;
    int64_t frames_ = 0;      ///< the stream's frames that the chunks read anew hold, those that lost their headers too
    int64_t last_chunk_ = -1; ///< where the last of them begins
    static constexpr int64_t block_size = 16 * 1024;
    std::vector<char> block_; ///< the bytes last read, from `block_start_` on
    int64_t block_start_ = 0;
};
