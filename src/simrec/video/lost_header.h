#pragma once

// A video file whose header was overwritten, as by a recorder or a copy that zeroed its first bytes: an MXF file's
// header partition, or an AVI file's header lists.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class QIODevice;

/// Its demuxer does not know such a file without its header, so its pictures are read as a raw stream of their codec.
/// Everything else in the file reads as zeros in that stream, which its parser passes over: in MXF the rest of the
/// header, the items of sound and of the system between the pictures, the keys and lengths of the pictures' own items,
/// partitions and fill, the footer's index and the random index pack; in AVI the headers of the chunks and lists, the
/// chunks of sound and of other streams, and the index; as the bytes of any of those could read as pictures or as more
/// of one.
class ZelLostHeader {
public:
    /// Found where an MXF file holds no header partition's key where its demuxer looks for one, in its first 64 kB, but
    /// holds a picture item of an essence container within its first 1 MiB, followed by another item; or where a file
    /// that holds no key of MXF's and does not begin as an AVI file does holds a whole chunk of a video stream within
    /// its first 64 kB, followed by two more whole chunks or by the end of the file. Nothing otherwise.
    static std::optional<ZelLostHeader> find(QIODevice& file);

    /// Zeros what the `size` bytes read from `at` hold other than pictures. The items or chunks are walked from the
    /// first picture's on up to the end of those bytes, their keys and lengths read from `file`, as far as they were
    /// not walked before; where one's key was damaged, the walk goes on at the next key. Leaves `file` where it was.
    void blank(QIODevice& file, int64_t at, uint8_t* buffer, int64_t size);

    /// How many picture ranges are held: fewer than twice `held_limit`, besides those of the bytes being read, however
    /// many items or chunks the file holds. Those let go are walked again, from the last mark before them, when read.
    std::size_t ranges_held() const { return pictures_.size(); }
    static constexpr std::size_t held_limit = 64 * 1024;
    /// How many marks the walk keeps at most: where more would be set, every other one is let go.
    static constexpr std::size_t marks_limit = 4096;

private:
    enum class Container { mxf, avi };
    ZelLostHeader(Container container, int64_t first, int64_t pictures_end)
        : container_(container), walked_(first), pictures_end_(pictures_end), held_from_(first),
          furthest_(first), marks_{first}
    {
    }
    static std::optional<ZelLostHeader> find_mxf(QIODevice& file, const QByteArray& first);
    static std::optional<ZelLostHeader> find_avi(QIODevice& file, const QByteArray& start);
    /// Walks up to `to`; the ranges that end by `needed_from` are let go where twice `held_limit` are held.
    void walk(QIODevice& file, int64_t to, int64_t needed_from);
    /// Lets go of the first ranges held that end by `needed_from`, down to `held_limit`.
    void let_go(int64_t needed_from);
    /// Walks again from the last mark at or before `at`, holding the ranges from there on, where the ranges held do not
    /// reach back to `at` or the mark lies beyond where the walk stands.
    void walk_again(int64_t at);
    /// Walks one MXF item or AVI chunk, or on to the next key where none begins at `walked_`.
    void walk_item(QIODevice& file);
    void walk_chunk(QIODevice& file);
    /// The `size` bytes from `at` on, or fewer where the file ends: from the block last read where it holds them, so
    /// that the headers of small items or chunks cost no read each.
    QByteArray read_header(QIODevice& file, int64_t at, int64_t size);
    /// Goes on to where `key` begins next after `walked_`.
    void walk_to_next(QIODevice& file, std::string_view key);

    Container container_ = Container::mxf;
    int64_t walked_ = 0;       ///< where the next item not yet walked begins
    int64_t pictures_end_ = 0; ///< where an MXF file's footer partition begins, or the file's size
    char video_stream_[2]{};   ///< the number of an AVI file's video stream, as its chunks' identifiers begin
    int64_t block_from_ = -1;  ///< where the block last read begins
    QByteArray block_;
    /// The value of each picture item walked from `held_from_` on up to `walked_`, from and to, in the order of the
    /// file: every picture that ends after `held_from_` is among them.
    std::vector<std::pair<int64_t, int64_t>> pictures_;
    int64_t held_from_ = 0;
    int64_t furthest_ = 0; ///< where the walk has been furthest
    /// Where the walk stood, every `mark_every_` steps of it, from the first picture's item or chunk on: a walk from
    /// one of them on takes the same steps as the first one did.
    std::vector<int64_t> marks_;
    std::size_t mark_every_ = 1024;
    std::size_t steps_since_mark_ = 0;
};
