#include "simrec/video/avi_movie_end.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr int64_t header_size = 8;
/// How far from the end the index may begin: that of three hours of 25 frames a second.
constexpr int64_t index_reach = 4 * 1024 * 1024;
/// How large the last chunk may be: a frame of 4K video without compression.
constexpr int64_t chunk_reach = 32 * 1024 * 1024;
constexpr int64_t block_size = 256 * 1024;

uint32_t little_word(const char* bytes)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | uint8_t(bytes[i]);
    return value;
}

/// Reads the bytes from `from` up to `to`; empty where the file holds fewer.
std::vector<char> read_range(QFile& file, int64_t from, int64_t to)
{
    std::vector<char> bytes(std::size_t(to - from));
    if (!file.seek(from) || file.read(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        return {};
    return bytes;
}

/// Whether the header of a video chunk, "00dc" or "00db" with the stream's number in front, begins at `at`.
bool video_chunk(const char* at)
{
    return std::isdigit(uint8_t(at[0])) && std::isdigit(uint8_t(at[1])) && at[2] == 'd' &&
           (at[3] == 'c' || at[3] == 'b');
}

/// Whether a whole video chunk ends at `end`, searched backwards block by block.
bool chunk_ends_at(QFile& file, int64_t end)
{
    const int64_t floor = std::max<int64_t>(0, end - chunk_reach);
    for (int64_t to = end; to - header_size > floor;) {
        const int64_t from = std::max(floor, to - block_size);
        // Each block holds the header's bytes up to `to` as well, so that a header across two blocks is found.
        const std::vector<char> bytes = read_range(file, from, std::min(end, to + header_size));
        if (bytes.empty())
            return false;
        for (int64_t at = int64_t(bytes.size()) - header_size; at >= 0; --at) {
            const char* header = bytes.data() + at;
            const int64_t size = little_word(header + 4);
            if (video_chunk(header) && from + at + header_size + size + (size & 1) == end)
                return true;
        }
        to = from;
    }
    return false;
}

/// Whether the file's last bytes hold entries of an index, each of 16 bytes beginning with the identifier of a
/// stream's chunk, as "00dc": a raw stream ends so only by chance, and the search for the index is left out.
bool ends_in_entries(QFile& file, int64_t file_size)
{
    constexpr int64_t looked_at = 48;
    if (file_size < looked_at)
        return false;
    const std::vector<char> bytes = read_range(file, file_size - looked_at, file_size);
    const auto identifier = [&](std::size_t at) {
        return at + 4 <= bytes.size() && std::isdigit(uint8_t(bytes[at])) && std::isdigit(uint8_t(bytes[at + 1])) &&
               std::islower(uint8_t(bytes[at + 2])) && std::islower(uint8_t(bytes[at + 3]));
    };
    for (std::size_t at = 0; at + 16 + 4 <= bytes.size(); ++at) {
        if (identifier(at) && identifier(at + 16))
            return true;
    }
    return false;
}

} // namespace

std::optional<ZelAviMovieEnd> ZelAviMovieEnd::find(QFile& file)
{
    const int64_t file_size = file.size();
    if (!ends_in_entries(file, file_size))
        return std::nullopt;
    const int64_t floor = std::max<int64_t>(0, file_size - index_reach);
    for (int64_t to = file_size; to - header_size >= floor;) {
        const int64_t from = std::max(floor, to - block_size);
        const std::vector<char> bytes = read_range(file, from, std::min(file_size, to + header_size));
        if (bytes.empty())
            return std::nullopt;
        const std::string_view held(bytes.data(), bytes.size() - std::min<std::size_t>(bytes.size(), 4));
        for (std::size_t at = held.rfind("idx1"); at != std::string_view::npos;
             at = at > 0 ? held.rfind("idx1", at - 1) : std::string_view::npos) {
            const char* header = bytes.data() + at;
            // Entries of 16 bytes each, as many as the file holds or more where it was cut inside them.
            const int64_t index = from + int64_t(at);
            const uint32_t size = little_word(header + 4);
            if (size % 16 == 0 && index + header_size + size >= file_size && chunk_ends_at(file, index))
                return ZelAviMovieEnd(size);
        }
        to = from;
    }
    return std::nullopt;
}

std::size_t ZelAviMovieEnd::picture_size(std::span<const uint8_t> data) const
{
    const auto* bytes = reinterpret_cast<const char*>(data.data());
    if (data.size() >= std::size_t(header_size) && video_chunk(bytes + data.size() - header_size))
        return data.size() - std::size_t(header_size);
    // The last picture: the index follows it, up to the end of the file.
    std::array<char, header_size> index{'i', 'd', 'x', '1'};
    for (int i = 0; i < 4; ++i)
        index[std::size_t(4 + i)] = char(index_size_ >> (8 * i));
    const auto found = std::search(bytes, bytes + data.size(), index.begin(), index.end());
    return std::size_t(found - bytes);
}
