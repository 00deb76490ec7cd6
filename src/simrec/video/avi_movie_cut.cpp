/*
 * Steps from header to header by the sizes they state: an outer loop over the file's RIFF lists,
 * an inner one over the chunks of each up to its movie. Both share one buffer, holding the last
 * header read, and one count.
 */
#include "simrec/video/avi_movie_cut.h"

#include <QtEndian>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr int64_t header_size = 8;
/// A list's header: its identifier, its size, and its type.
constexpr int64_t list_header_size = 12;
/// More RIFF lists or chunks before the movie than any writer makes: the walk stops there.
constexpr int most_lists = 1024;

} // namespace

bool avi_movie_cut(QFile& file)
{
    const int64_t size = file.size();
    std::array<char, list_header_size> header{};
    const auto read_header = [&](int64_t at) {
        return file.seek(at) && file.read(header.data(), list_header_size) == list_header_size;
    };
    const auto is = [&](int at, const char* tag) { return std::memcmp(header.data() + at, tag, 4) == 0; };
    int lists = 0;
    for (int64_t riff = 0; riff + list_header_size <= size && lists < most_lists; ++lists) {
        if (!read_header(riff) || !is(0, "RIFF") || !(is(8, "AVI ") || is(8, "AVIX")))
            return false;
        const int64_t riff_size = qFromLittleEndian<uint32_t>(header.data() + 4);
        const int64_t riff_end = riff + header_size + riff_size;
        for (int64_t at = riff + list_header_size;
             at + list_header_size <= std::min(size, riff_end) && lists < most_lists; ++lists) {
            if (!read_header(at))
                return false;
            const int64_t chunk_size = qFromLittleEndian<uint32_t>(header.data() + 4);
            if (is(0, "LIST") && is(8, "movi")) {
                // A stated size leaves out the first 8 bytes but counts the list's type: a movie
                // at 2048 that states 1000000 ends at 1002056, past the end of a file of 500000.
                if (at + header_size + chunk_size > size)
                    return true;
                break;
            }
            // The size leaves out the byte that pads an odd chunk: one of 5 bytes moves `at` on by
            // 14.
            at += header_size + chunk_size + (chunk_size & 1);
        }
        riff = riff_end + (riff_size & 1);
    }
    return false;
}
