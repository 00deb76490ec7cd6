#pragma once

#include <QFile>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

/// The movie of an AVI file that lost its header, read as the raw stream of its chunks.
///
/// Each picture that the raw stream's parser gives is followed by the header of the next chunk, and the last by the
/// index "idx1", or by a chunk of another stream that the end of the file cut: the decoder takes those bytes for the
/// picture's and makes up what it cannot read of them, which shows in a large picture, and flags each as made up in
/// part, as it flags one that the end of the file cut.
class ZelAviMovieEnd {
public:
    /// Where the file ends as the movie of an AVI file does where its last chunk of the video is whole: that chunk,
    /// then the index, which may run on past the end of the file where a recording was cut inside it, or, in a file cut
    /// before its index, a chunk of another stream, as of sound, that runs on past the end. Nothing where it does not.
    static std::optional<ZelAviMovieEnd> find(QFile& file);

    /// How many of a packet's bytes belong to its picture: not the header of the next picture's chunk after them, nor
    /// the chunks of other streams or empty ones between, nor the index.
    std::size_t picture_size(std::span<const uint8_t> data) const;

private:
    using Header = std::array<char, 8>;
    explicit ZelAviMovieEnd(const Header& end) : end_(end) {}
    static std::optional<ZelAviMovieEnd> find_index(QFile& file);
    static std::optional<ZelAviMovieEnd> find_cut_chunk(QFile& file);
    Header end_{}; ///< the header that follows the last picture's chunk and the chunks of other streams after it
};
