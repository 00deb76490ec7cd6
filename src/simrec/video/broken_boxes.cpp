#include "simrec/video/broken_boxes.h"

#include "simrec/video/fragment_boxes.h"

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

/// The stretches of free space read at most: a file that more runs broke, as only a crafted one is, keeps the chain
/// of boxes after them as it is, and the memory that the headers take stays small.
constexpr std::size_t most_stretches = 65536;

/// Bytes read at once in the walk from box to box, so that a file of many small boxes costs a read for a block of
/// them, not one for each.
constexpr int64_t walk_block = 4096;

/// The bytes of the file that a block read last holds, which the walk reads its headers from.
class Block {
public:
    Block(QIODevice& file, int64_t file_size) : file_(file), file_size_(file_size) {}

    int64_t file_size() const { return file_size_; }
    /// The `length` bytes at `at`, from the block held where it holds them; else, where `length` is given, from a
    /// block of that length read from `at` on, which is then held; null where the file ends before them.
    const char* bytes(int64_t at, int64_t length, int64_t refill = 0)
    {
        if (at < start_ || at + length > start_ + bytes_.size()) {
            if (refill <= 0 || at + length > file_size_ || !file_.seek(at))
                return nullptr;
            start_ = at;
            bytes_ = file_.read(std::max(refill, length));
            if (bytes_.size() < length)
                return nullptr;
        }
        return bytes_.constData() + (at - start_);
    }
    /// The `length` bytes at `at` into `out`, from the block held where it holds them, else read alone.
    bool read(int64_t at, char* out, int64_t length)
    {
        if (const char* held = bytes(at, length)) {
            std::memcpy(out, held, size_t(length));
            return true;
        }
        return at + length <= file_size_ && file_.seek(at) && file_.read(out, length) == length;
    }

private:
    QIODevice& file_;
    int64_t file_size_ = 0;
    int64_t start_ = 0;
    QByteArray bytes_;
};

/// The size of the box whose header begins at `at`, where it reads as one that lies within the file, and its type into
/// `type` where given; none otherwise. Where `refill`, the block is read anew from `at` where it does not hold the
/// header, as in the walk from box to box.
std::optional<int64_t> box_size(Block& block, int64_t at, bool refill, char* type = nullptr)
{
    const int64_t file_size = block.file_size();
    char header[16];
    const auto read = [&](int64_t from, char* out) {
        if (!refill)
            return block.read(from, out, 8);
        const char* const bytes = block.bytes(from, 8, walk_block);
        if (bytes)
            std::memcpy(out, bytes, 8);
        return bytes != nullptr;
    };
    if (at + 8 > file_size || !read(at, header) || !printable_type(header + 4))
        return std::nullopt;
    if (type)
        std::memcpy(type, header + 4, 4);
    int64_t size = qFromBigEndian<quint32>(header);
    if (size == 1) {
        if (!read(at + 8, header + 8))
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
/// type whose size places it within the file. -1 where none does. The candidates' headers are read from the block
/// searched where it holds them, so that the bytes of a type repeated over and over cost no read each.
int64_t next_fragment(Block& block, int64_t from)
{
    const int64_t file_size = block.file_size();
    for (int64_t begin = from; begin + 8 <= file_size; begin += search_block) {
        // The blocks overlap by a header, so that a type across two of them is found.
        const int64_t length = std::min(search_block + 8, file_size - begin);
        const char* const bytes = block.bytes(begin, length, length);
        if (!bytes)
            return -1;
        for (int64_t at = 4; at + 4 <= length; ++at) {
            const char* const here = bytes + at;
            if (std::memcmp(here, "moof", 4) != 0 && std::memcmp(here, "mfra", 4) != 0)
                continue;
            // A fragment's box is followed by another box or by the end of the file: the type alone may lie in
            // the data of a picture.
            const int64_t start = begin + at - 4;
            const std::optional<int64_t> size = box_size(block, start, false);
            if (size && (start + *size == file_size || box_size(block, start + *size, false)))
                return start;
        }
    }
    return -1;
}

/// The largest fragment's box read for whether it holds together; a larger one, as only a crafted file has, is handed
/// to the demuxer as it is.
constexpr int64_t largest_checked_fragment = 16 * 1024 * 1024;

/// Whether the fragment's box of `size` bytes at `at` holds together, as `fragment_boxes::holds_together` tells.
bool fragment_holds_together(Block& block, int64_t at, int64_t size, const std::vector<fragment_boxes::Track>& tracks)
{
    if (size > largest_checked_fragment)
        return true;
    // Its frames lie in the data box after it, which runs past the end of a file still being written, and anywhere
    // after it where the file ends before that box's header.
    const int64_t end = at + size;
    // Past the end of any file, yet far enough below the largest number that places counted on from it cannot overflow.
    constexpr int64_t unbounded = int64_t(1) << 60;
    fragment_boxes::DataSpan data{end, block.file_size()};
    char header[16];
    if (end + 8 > block.file_size()) {
        data.to = unbounded;
    } else if (block.read(end, header, 8) && std::memcmp(header + 4, "mdat", 4) == 0) {
        const quint32 small = qFromBigEndian<quint32>(header);
        if (small == 1 && block.read(end + 8, header + 8, 8)) {
            const quint64 large = qFromBigEndian<quint64>(header + 8);
            data = {end + 16, large >= 16 ? end + int64_t(std::min<quint64>(large, quint64(unbounded))) : end + 16};
        } else if (small == 0) {
            data = {end + 8, unbounded};
        } else if (small >= 8) {
            data = {end + 8, end + small};
        }
    }
    const char* const bytes = block.bytes(at, size, std::max(size, walk_block));
    return !bytes || fragment_boxes::holds_together({reinterpret_cast<const uint8_t*>(bytes), std::size_t(size)}, at,
                                                    data, tracks);
}

/// The tracks that the movie box of `size` bytes at `at` says fragments follow for; none where there is none.
std::vector<fragment_boxes::Track> movie_tracks(QIODevice& file, int64_t at, int64_t size)
{
    if (at < 0 || size > 64 * 1024 * 1024 || !file.seek(at))
        return {};
    const QByteArray movie = file.read(size);
    return fragment_boxes::tracks({reinterpret_cast<const uint8_t*>(movie.constData()), std::size_t(movie.size())});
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
    Block block(file, file_size);
    bool fragments = false;
    int64_t movie = -1;
    int64_t movie_size = 0;
    std::optional<std::vector<fragment_boxes::Track>> tracks;
    for (int64_t at = 0; at < file_size;) {
        char type[4];
        if (const std::optional<int64_t> size = box_size(block, at, true, type)) {
            const bool fragment = std::memcmp(type, "moof", 4) == 0;
            fragments = fragments || fragment;
            if (std::memcmp(type, "moov", 4) == 0) {
                movie = at;
                movie_size = *size;
            }
            // A fragment's box that a run overwrote within is passed over whole, with the frames that it places.
            if (fragment && !tracks)
                tracks = movie_tracks(file, movie, movie_size);
            if (fragment && found.headers_.size() < most_stretches &&
                !fragment_holds_together(block, at, *size, *tracks))
                found.headers_.push_back(free_space(at, *size));
            at += *size;
            continue;
        }
        // A header that a run broke. Only a file whose movie box says that fragments follow is searched for the next
        // one, as a file without them would be read through in vain.
        if (!fragments && movie >= 0 && movie_size <= 64 * 1024 * 1024 && file.seek(movie))
            fragments = file.read(movie_size).contains("mvex");
        if (!fragments)
            break;
        const int64_t next = next_fragment(block, at + 8);
        if (next < 0 || next - at < 8 || found.headers_.size() >= most_stretches)
            break;
        found.headers_.push_back(free_space(at, next - at));
        at = next;
    }
    file.seek(was);
    return found;
}

void ZelBrokenBoxes::mend(int64_t at, uint8_t* buffer, int64_t size) const
{
    // The headers lie in the order of the file, each before the next.
    auto header = std::partition_point(headers_.begin(), headers_.end(),
                                       [at](const Header& each) { return each.at + each.length <= at; });
    for (; header != headers_.end() && header->at < at + size; ++header) {
        const int64_t from = std::max(at, header->at);
        const int64_t to = std::min(at + size, header->at + header->length);
        std::memcpy(buffer + (from - at), header->bytes.data() + (from - header->at), size_t(to - from));
    }
}
