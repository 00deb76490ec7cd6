#pragma once

// An MXF file whose header partition was overwritten, as by a recorder or a copy that zeroed its first bytes.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QIODevice;

/// Its demuxer does not know such a file without its header partition's key, and without the header's metadata it
/// cannot read it either, so its pictures are read as a raw stream of their codec. Everything else in the file reads as
/// zeros in that stream, which its parser passes over: the rest of the header, the items of sound and of the system
/// between the pictures, the keys and lengths of the pictures' own items, partitions and fill, the footer's index and
/// the random index pack; as the bytes of any of those could read as pictures or as more of one.
class ZelMxfLostHeader {
public:
    /// Found where the file holds no header partition's key where its demuxer looks for one, in its first 64 kB, but
    /// holds a picture item of an essence container within its first 1 MiB, followed by another item; nothing
    /// otherwise.
    static std::optional<ZelMxfLostHeader> find(QIODevice& file);

    /// Zeros what the `size` bytes read from `at` hold other than pictures. The items are walked from the first
    /// picture's on up to the end of those bytes, their keys and lengths read from `file`, as far as they were not
    /// walked before; where an item's key was damaged, the walk goes on at the next key. Leaves `file` where it was.
    void blank(QIODevice& file, int64_t at, uint8_t* buffer, int64_t size);

private:
    ZelMxfLostHeader(int64_t first_item, int64_t pictures_end) : walked_(first_item), pictures_end_(pictures_end) {}
    void walk(QIODevice& file, int64_t to);

    int64_t walked_ = 0;       ///< where the next item not yet walked begins
    int64_t pictures_end_ = 0; ///< where the footer partition begins, or the file's size where it has none
    /// The value of each picture item walked, from and to, in the order of the file.
    std::vector<std::pair<int64_t, int64_t>> pictures_;
};
