#include "simrec/video/avi_movie_end.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr int64_t header_size = 8;
/// How far from the end the index may begin: that of almost three hours of 25 frames a second without sound.
constexpr int64_t index_reach = 4 * 1024 * 1024;
/// How large the last chunk may be: a frame of 4K video without compression.
constexpr int64_t chunk_reach = 32 * 1024 * 1024;
constexpr int64_t block_size = 256 * 1024;
/// How far from the end a chunk of another stream that the end cut may begin, and how large it may say it is: more than
/// five seconds of sound of 48 kHz in two channels of 16 bits.
constexpr int64_t cut_chunk_reach = 1024 * 1024;
constexpr int64_t cut_chunk_size = 16 * 1024 * 1024;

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

/// Whether the header of any stream's chunk, as "00dc" or "01wb", begins at `at`.
bool stream_chunk(const char* at)
{
    return std::isdigit(uint8_t(at[0])) && std::isdigit(uint8_t(at[1])) && std::islower(uint8_t(at[2])) &&
           std::islower(uint8_t(at[3]));
}

/// Whether a whole chunk of one of the streams ends at `end`, searched backwards block by block.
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
            const int64_t size = qFromLittleEndian<uint32_t>(header + 4);
            if (stream_chunk(header) && from + at + header_size + size + (size & 1) == end)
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
    if (std::optional<ZelAviMovieEnd> end = find_index(file))
        return end;
    return find_cut_chunk(file);
}

std::optional<ZelAviMovieEnd> ZelAviMovieEnd::find_index(QFile& file)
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
            const uint32_t size = qFromLittleEndian<uint32_t>(header + 4);
            if (size % 16 == 0 && index + header_size + size >= file_size && chunk_ends_at(file, index)) {
                Header end{};
                std::copy(header, header + header_size, end.begin());
                return ZelAviMovieEnd(end);
            }
        }
        to = from;
    }
    return std::nullopt;
}

std::optional<ZelAviMovieEnd> ZelAviMovieEnd::find_cut_chunk(QFile& file)
{
    const int64_t file_size = file.size();
    const int64_t floor = std::max<int64_t>(0, file_size - cut_chunk_reach);
    for (int64_t to = file_size; to - header_size > floor;) {
        const int64_t from = std::max(floor, to - block_size);
        const std::vector<char> bytes = read_range(file, from, std::min(file_size, to + header_size));
        if (bytes.empty())
            return std::nullopt;
        for (int64_t at = int64_t(bytes.size()) - header_size; at >= 0; --at) {
            const char* header = bytes.data() + at;
            if (!stream_chunk(header) || video_chunk(header))
                continue;
            // A header of a chunk that runs past the end, right after a whole chunk: the bytes of sound after it may
            // read as a header by chance, but seldom as one whose chunk would end past the end within reach.
            const int64_t chunk = from + at;
            const int64_t size = qFromLittleEndian<uint32_t>(header + 4);
            if (size > cut_chunk_size || chunk + header_size + size <= file_size || !chunk_ends_at(file, chunk))
                continue;
            Header end{};
            std::copy(header, header + header_size, end.begin());
            return ZelAviMovieEnd(end);
        }
        to = from;
    }
    return std::nullopt;
}

namespace {

/// Where a whole chunk that ends at `end` and holds no picture begins, as one of sound between two pictures, or an
/// empty one of the video where a frame was dropped; nothing where none does. The chunk of the picture itself lies
/// whole in the first packet, which begins before it.
std::optional<std::size_t> chunk_before(const char* bytes, std::size_t end)
{
    if (end < std::size_t(header_size))
        return std::nullopt;
    for (std::size_t at = end - std::size_t(header_size) + 1; at-- > 0;) {
        if (!stream_chunk(bytes + at))
            continue;
        const uint64_t size = qFromLittleEndian<uint32_t>(bytes + at + 4);
        if (at + header_size + size + (size & 1) == end && (size == 0 || !video_chunk(bytes + at)))
            return at;
    }
    return std::nullopt;
}

} // namespace

std::size_t ZelAviMovieEnd::picture_size(std::span<const uint8_t> data) const
{
    const auto* bytes = reinterpret_cast<const char*>(data.data());
    std::size_t end = data.size();
    if (end >= std::size_t(header_size) && video_chunk(bytes + end - header_size)) {
        end -= std::size_t(header_size);
    } else {
        // The last picture: the index or the chunk that the end cut follows it, up to the end of the file.
        const auto found = std::search(bytes, bytes + end, end_.begin(), end_.end());
        if (found == bytes + end)
            return end;
        end = std::size_t(found - bytes);
    }
    // The chunks of other streams that lie between the picture and the header after it, and a list "rec " that
    // groups the next chunks.
    for (;;) {
        constexpr std::size_t list_size = 12;
        if (end >= list_size && std::memcmp(bytes + end - list_size, "LIST", 4) == 0 &&
            std::memcmp(bytes + end - 4, "rec ", 4) == 0) {
            end -= list_size;
        } else if (const std::optional<std::size_t> chunk = chunk_before(bytes, end)) {
            end = *chunk;
        } else {
            return end;
        }
    }
}
