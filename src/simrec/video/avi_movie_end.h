#pragma once

#include <QFile>

#include <cstdint>
#include <optional>
#include <span>

/// The movie of an AVI file that lost its header, read as the raw stream of its chunks.
///
/// Each picture that the raw stream's parser gives is followed by the header of the next chunk, and the last by the
/// index "idx1": the decoder takes those bytes for the picture's and makes up what it cannot read of them, which shows
/// in a large picture, and flags each as made up in part, as it flags one that the end of the file cut.
class ZelAviMovieEnd {
public:
    /// Where the file ends as the movie of an AVI file does where its last chunk is whole: a chunk of a video stream,
    /// then the index, which may run on past the end of the file where a recording was cut inside it. Nothing where
    /// it does not.
    static std::optional<ZelAviMovieEnd> find(QFile& file);

    /// How many of a packet's bytes belong to its picture: not the header of a chunk after them, nor the index.
    std::size_t picture_size(std::span<const uint8_t> data) const;

private:
    explicit ZelAviMovieEnd(uint32_t index_size) : index_size_(index_size) {}
    uint32_t index_size_ = 0; ///< as the index's header states it
};
