#pragma once

// A fragmented MP4 file, as a recorder writes one, whose chain of top-level boxes a run of fill broke: a lost flash
// block or a zeroed stretch over the header of a fragment's box, or over what a fragment's box holds.

#include <array>
#include <cstdint>
#include <vector>

class QIODevice;

/// Its demuxer walks the boxes one after the other, so that where a box's size and type read as zeros or 0xFF bytes it
/// takes the rest of the file for that box, or for no box at all, and every fragment after it is lost. Where the walk
/// comes to such a header, the stretch up to the next fragment's box is read as one box of free space instead, so that
/// the fragments after the run show at their own times. A fragment's box whose header is whole but that a run
/// overwrote within, as `fragment_boxes::holds_together` tells, would keep the demuxer from opening the file at all, or
/// place frames in the data of others: it is read as free space too, and its frames alone are lost.
class ZelBrokenBoxes {
public:
    /// The stretches of a file that begins with a file type box and holds fragments; none where its chain is whole, as
    /// in every file that no run broke, or where nothing after a broken header reads as a fragment. The walk reads the
    /// box headers a block at a time, and looks for the next fragment only after a broken one.
    static ZelBrokenBoxes find(QIODevice& file);

    bool empty() const { return headers_.empty(); }
    /// Writes the headers of the stretches of free space over what the `size` bytes read from `at` hold of them.
    void mend(int64_t at, uint8_t* buffer, int64_t size) const;

    /// A free space box's header: its size in 32 bits, or 1 and then its size in 64 bits where it is larger.
    struct Header {
        int64_t at = 0;
        std::array<uint8_t, 16> bytes{};
        int length = 0;
    };

private:
    std::vector<Header> headers_;
};
