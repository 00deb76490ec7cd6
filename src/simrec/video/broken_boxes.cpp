#include "simrec/video/broken_boxes.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

/// Bytes read at once where the walk looks for the next fragment after a broken header.
constexpr int64_t search_block = 256 * 1024;

bool printable_type(const char* type)
{
    return std::all_of(type, type + 4, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-';
    });
}

/// The size of the box whose header begins at `at`, where it reads as one that lies within the file, and its type into
/// `type` where given; none otherwise.
std::optional<int64_t> box_size(QIODevice& file, int64_t at, int64_t file_size, char* type = nullptr)
{
    char header[16];
    if (at + 8 > file_size || !file.seek(at) || file.read(header, 8) != 8 || !printable_type(header + 4))
        return std::nullopt;
    if (type)
        std::memcpy(type, header + 4, 4);
    int64_t size = qFromBigEndian<quint32>(header);
    if (size == 1) {
        if (file.read(header + 8, 8) != 8)
            return std::nullopt;
        size = int64_t(qFromBigEndian<quint64>(header + 8));
        if (size < 16)
            return std::nullopt;
    } else if (size == 0) {
        size = file_size - at; // the last box, which runs to the end
    }
    if (size < 8 || size > file_size - at)
        return std::nullopt;
    return size;
}

/// Where the next fragment's box, or the box that indexes the fragments at the end, begins after `from`: a box of that
/// type whose size places it within the file. -1 where none does.
int64_t next_fragment(QIODevice& file, int64_t from, int64_t file_size)
{
    for (int64_t block = from; block < file_size; block += search_block) {
        if (!file.seek(block))
            return -1;
        // The blocks overlap by a header, so that a type across two of them is found.
        const QByteArray bytes = file.read(search_block + 8);
        for (qsizetype at = 4; at + 4 <= bytes.size(); ++at) {
            const char* const here = bytes.constData() + at;
            if ((std::memcmp(here, "moof", 4) != 0 && std::memcmp(here, "mfra", 4) != 0) || block + at - 4 < from)
                continue;
            // A fragment's box is followed by another box or by the end of the file: the type alone may lie in
            // the data of a picture.
            const int64_t start = block + at - 4;
            const std::optional<int64_t> size = box_size(file, start, file_size);
            if (size && (start + *size == file_size || box_size(file, start + *size, file_size)))
                return start;
        }
    }
    return -1;
}

ZelBrokenBoxes::Header free_space(int64_t at, int64_t size)
{
    ZelBrokenBoxes::Header header;
    header.at = at;
    if (size <= int64_t(UINT32_MAX)) {
        qToBigEndian<quint32>(quint32(size), header.bytes.data());
        std::memcpy(header.bytes.data() + 4, "free", 4);
        header.length = 8;
    } else {
        qToBigEndian<quint32>(1, header.bytes.data());
        std::memcpy(header.bytes.data() + 4, "free", 4);
        qToBigEndian<quint64>(quint64(size), header.bytes.data() + 8);
        header.length = 16;
    }
    return header;
}

} // namespace

ZelBrokenBoxes ZelBrokenBoxes::find(QIODevice& file)
{
    ZelBrokenBoxes found;
    const int64_t file_size = file.size();
    const int64_t was = file.pos();
    char start[8];
    if (!file.seek(0) || file.read(start, 8) != 8 || std::memcmp(start + 4, "ftyp", 4) != 0) {
        file.seek(was);
        return found;
    }
    bool fragments = false;
    int64_t movie = -1;
    int64_t movie_size = 0;
    for (int64_t at = 0; at < file_size;) {
        char type[4];
        if (const std::optional<int64_t> size = box_size(file, at, file_size, type)) {
            fragments = fragments || std::memcmp(type, "moof", 4) == 0;
            if (std::memcmp(type, "moov", 4) == 0) {
                movie = at;
                movie_size = *size;
            }
            at += *size;
            continue;
        }
        // A header that a run broke. Only a file whose movie box says that fragments follow is searched for the next
        // one, as a file without them would be read through in vain.
        if (!fragments && movie >= 0 && movie_size <= 64 * 1024 * 1024 && file.seek(movie))
            fragments = file.read(movie_size).contains("mvex");
        if (!fragments)
            break;
        const int64_t next = next_fragment(file, at + 8, file_size);
        if (next < 0 || next - at < 8)
            break;
        found.headers_.push_back(free_space(at, next - at));
        at = next;
    }
    file.seek(was);
    return found;
}

void ZelBrokenBoxes::mend(int64_t at, uint8_t* buffer, int64_t size) const
{
    for (const Header& header : headers_) {
        const int64_t from = std::max(at, header.at);
        const int64_t to = std::min(at + size, header.at + header.length);
        if (from < to)
            std::memcpy(buffer + (from - at), header.bytes.data() + (from - header.at), size_t(to - from));
    }
}
