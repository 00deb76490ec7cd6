#include "simrec/video/lost_header.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

/// The first 13 bytes of every partition pack's key; the 14th tells header (2), body (3) or footer (4) partition, and
/// 0x11 the random index pack.
constexpr std::array<uint8_t, 13> partition_key{0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01,
                                                0x01, 0x0d, 0x01, 0x02, 0x01, 0x01};
/// The first 12 bytes of the key of an essence container's item; the 13th tells its kind.
constexpr std::array<uint8_t, 12> item_key{0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01};
constexpr std::size_t key_size = 16;
constexpr int64_t header_reach = 64 * 1024;
constexpr int64_t pictures_reach = 1024 * 1024;

/// The `size` bytes from `at` on, or fewer where the file ends; none where `at` lies outside it, as a length that a
/// damaged key states can place it.
QByteArray read_at(QIODevice& file, int64_t at, int64_t size)
{
    if (at < 0 || at > file.size() || !file.seek(at))
        return {};
    return file.read(size);
}

bool starts_with(const QByteArray& bytes, std::size_t at, const uint8_t* key, std::size_t size)
{
    return at + size <= std::size_t(bytes.size()) && std::memcmp(bytes.constData() + at, key, size) == 0;
}

/// The size of a KLV's length field and the length that it states, from its first byte on; nothing where it is no
/// length of BER or states more than 8 bytes can hold.
std::optional<std::pair<int, uint64_t>> ber_length(const QByteArray& bytes, std::size_t at)
{
    if (at >= std::size_t(bytes.size()))
        return std::nullopt;
    const auto first = uint8_t(bytes.at(int(at)));
    if (first < 0x80)
        return std::pair(1, uint64_t(first));
    const int size = first & 0x7f;
    if (size == 0 || size > 8 || at + 1 + std::size_t(size) > std::size_t(bytes.size()))
        return std::nullopt;
    uint64_t length = 0;
    for (int i = 0; i < size; ++i)
        length = length << 8 | uint8_t(bytes.at(int(at + 1 + std::size_t(i))));
    return std::pair(1 + size, length);
}

/// Whether the item is a picture: of the picture element of a system or generic container.
bool picture_item(uint8_t kind)
{
    return kind == 0x05 || kind == 0x15;
}

/// Whether the header of a video chunk, "00dc" or "00db" with the stream's number in front, begins at `at`.
bool video_chunk(const char* at)
{
    return std::isdigit(uint8_t(at[0])) && std::isdigit(uint8_t(at[1])) && at[2] == 'd' &&
           (at[3] == 'c' || at[3] == 'b');
}

/// Whether an AVI chunk's or list's identifier, four letters, digits or blanks, begins at `at`.
bool chunk_identifier(const char* at)
{
    return std::all_of(at, at + 4, [](char c) { return std::isalnum(uint8_t(c)) || c == ' '; });
}

/// Where the footer partition begins, as the random index pack at the end of the file lists it: its last entry.
std::optional<int64_t> footer_start(QIODevice& file)
{
    const int64_t size = file.size();
    const QByteArray last = read_at(file, size - 4, 4);
    if (last.size() != 4)
        return std::nullopt;
    const int64_t pack_size = int64_t(uint8_t(last[0])) << 24 | int64_t(uint8_t(last[1])) << 16 |
                              int64_t(uint8_t(last[2])) << 8 | int64_t(uint8_t(last[3]));
    constexpr int64_t entry = 12;
    if (pack_size < int64_t(key_size) + 1 + entry + 4 || pack_size > size || pack_size > 16 * 1024 * 1024)
        return std::nullopt;
    const QByteArray pack = read_at(file, size - pack_size, pack_size);
    if (pack.size() != pack_size || !starts_with(pack, 0, partition_key.data(), partition_key.size()) ||
        uint8_t(pack[13]) != 0x11)
        return std::nullopt;
    // The entries, a body's number and an offset of 8 bytes each, end before the pack's own length.
    const int64_t footer_entry = pack_size - 4 - entry;
    int64_t footer = 0;
    for (int i = 0; i < 8; ++i)
        footer = footer << 8 | uint8_t(pack.at(int(footer_entry + 4 + i)));
    if (footer <= 0 || footer >= size - pack_size)
        return std::nullopt;
    const QByteArray key = read_at(file, footer, qsizetype(key_size));
    if (!starts_with(key, 0, partition_key.data(), partition_key.size()) || uint8_t(key[13]) != 0x04)
        return std::nullopt;
    return footer;
}

/// Where the footer partition begins, found by its key among the last bytes of the file, where the random index pack
/// lists it elsewhere, as in a file that lost its first bytes with its header.
std::optional<int64_t> footer_found(QIODevice& file)
{
    constexpr int64_t footer_reach = 4 * 1024 * 1024;
    const int64_t from = std::max<int64_t>(0, file.size() - footer_reach);
    const QByteArray tail = read_at(file, from, file.size() - from);
    QByteArray key(reinterpret_cast<const char*>(partition_key.data()), int(partition_key.size()));
    key.append('\x04');
    const int at = tail.lastIndexOf(key);
    return at >= 0 ? std::optional(from + at) : std::nullopt;
}

} // namespace

std::optional<ZelLostHeader> ZelLostHeader::find(QIODevice& file)
{
    const QByteArray first = read_at(file, 0, header_reach);
    if (std::string_view(first.constData(), std::size_t(first.size()))
            .find(std::string_view(reinterpret_cast<const char*>(item_key.data()), 4)) != std::string_view::npos)
        return find_mxf(file, first);
    return find_avi(file, first);
}

std::optional<ZelLostHeader> ZelLostHeader::find_mxf(QIODevice& file, const QByteArray& first)
{
    // The demuxer looks for the header partition's key in the first bytes that it probes; a file that holds no key of
    // MXF's there is no MXF file.
    const std::string_view looked_at(first.constData(), std::size_t(first.size()));
    const std::string_view header(reinterpret_cast<const char*>(partition_key.data()), partition_key.size());
    for (std::size_t at = looked_at.find(header); at != std::string_view::npos; at = looked_at.find(header, at + 1)) {
        if (at + key_size <= looked_at.size() && uint8_t(looked_at[at + 13]) == 0x02)
            return std::nullopt;
    }
    if (looked_at.find(std::string_view(reinterpret_cast<const char*>(item_key.data()), 4)) == std::string_view::npos)
        return std::nullopt;
    const QByteArray start = first.size() < header_reach ? first : read_at(file, 0, pictures_reach);
    const std::string_view bytes(start.constData(), std::size_t(start.size()));
    const std::string_view item(reinterpret_cast<const char*>(item_key.data()), item_key.size());
    for (std::size_t at = bytes.find(item); at != std::string_view::npos; at = bytes.find(item, at + 1)) {
        if (at + key_size > bytes.size() || !picture_item(uint8_t(bytes[at + 12])))
            continue;
        const std::optional<std::pair<int, uint64_t>> length = ber_length(start, at + key_size);
        if (!length)
            continue;
        const uint64_t value = at + key_size + std::size_t(length->first);
        const uint64_t next = value + length->second;
        // The next KLV's key follows the picture, within the bytes read or beyond them.
        const QByteArray after = read_at(file, int64_t(next), 4);
        if (next > uint64_t(file.size()) || after.size() < 4 || !starts_with(after, 0, item_key.data(), 4))
            continue;
        std::optional<int64_t> footer = footer_start(file);
        if (!footer)
            footer = footer_found(file);
        if (!footer || *footer <= int64_t(next))
            footer = file.size();
        return ZelLostHeader(Container::mxf, int64_t(at), *footer);
    }
    return std::nullopt;
}

std::optional<ZelLostHeader> ZelLostHeader::find_avi(QIODevice& file, const QByteArray& start)
{
    if (start.size() < 12 || (start.startsWith("RIFF") && start.mid(8, 4) == "AVI "))
        return std::nullopt;
    const int64_t size = file.size();
    for (int at = 0; at + 8 <= start.size(); ++at) {
        const char* header = start.constData() + at;
        if (!video_chunk(header))
            continue;
        // The chunk and the two after it each begin where the one before ends, or the file ends after a whole one: the
        // name of a chunk can stand in a file of another container by chance, as in a title, with whatever after it.
        int64_t next = at;
        int chained = 0;
        for (; chained < 3; ++chained) {
            const QByteArray chunk = read_at(file, next, 8);
            if (chunk.size() < 8 || !chunk_identifier(chunk.constData()))
                break;
            if (chunk.startsWith("LIST")) {
                next += 12;
                continue;
            }
            const int64_t length = qFromLittleEndian<quint32>(chunk.constData() + 4);
            next += 8 + length + (length & 1);
            if (next > size)
                break;
        }
        if (chained < 3 && !(chained > 0 && next == size))
            continue;
        ZelLostHeader lost(Container::avi, at, size);
        lost.video_stream_[0] = header[0];
        lost.video_stream_[1] = header[1];
        return lost;
    }
    return std::nullopt;
}

void ZelLostHeader::walk(QIODevice& file, int64_t to, int64_t needed_from)
{
    while (walked_ < to && walked_ < pictures_end_) {
        // Each step goes on from where the one before ended, so that a walk again from a mark passes where this one
        // went furthest and goes on as the first walk did.
        const bool first_time = walked_ >= furthest_;
        if (container_ == Container::mxf)
            walk_item(file);
        else
            walk_chunk(file);
        if (first_time) {
            furthest_ = walked_;
            if (++steps_since_mark_ == mark_every_) {
                marks_.push_back(walked_);
                steps_since_mark_ = 0;
            }
            if (marks_.size() > marks_limit) {
                // Every other mark is let go, the first one kept; the steps since the last one kept count on.
                const bool last_kept = (marks_.size() - 1) % 2 == 0;
                for (std::size_t i = 0; 2 * i < marks_.size(); ++i)
                    marks_[i] = marks_[2 * i];
                marks_.resize((marks_.size() + 1) / 2);
                if (!last_kept)
                    steps_since_mark_ += mark_every_;
                mark_every_ *= 2;
            }
        }
        if (pictures_.size() >= 2 * held_limit)
            let_go(needed_from);
    }
}

void ZelLostHeader::let_go(int64_t needed_from)
{
    const auto needed =
        std::upper_bound(pictures_.begin(), pictures_.end(), needed_from,
                         [](int64_t from, const std::pair<int64_t, int64_t>& p) { return from < p.second; });
    const auto count =
        std::min<std::ptrdiff_t>(needed - pictures_.begin(), std::ptrdiff_t(pictures_.size() - held_limit));
    if (count <= 0)
        return;
    held_from_ = pictures_[std::size_t(count - 1)].second;
    pictures_.erase(pictures_.begin(), pictures_.begin() + count);
}

void ZelLostHeader::walk_again(int64_t at)
{
    const auto after = std::upper_bound(marks_.begin(), marks_.end(), at);
    const int64_t mark = after == marks_.begin() ? marks_.front() : *std::prev(after);
    // Bytes after those held are walked on to from where the walk stands, unless a mark lies nearer.
    if (at >= held_from_ && mark <= walked_)
        return;
    walked_ = held_from_ = mark;
    pictures_.clear();
}

void ZelLostHeader::walk_item(QIODevice& file)
{
    constexpr int64_t header_read = int64_t(key_size) + 9;
    const QByteArray header = read_header(file, walked_, header_read);
    const std::optional<std::pair<int, uint64_t>> length =
        header.size() > int(key_size) && starts_with(header, 0, item_key.data(), 4) ? ber_length(header, key_size)
                                                                                    : std::nullopt;
    if (!length) {
        // No key here: the walk goes on at the next one.
        walk_to_next(file, std::string_view(reinterpret_cast<const char*>(item_key.data()), 4));
        return;
    }
    // An item whose key or length runs into the footer, or that states more than the file holds, ends with the
    // pictures.
    const int64_t value = std::min(pictures_end_, walked_ + int64_t(key_size) + length->first);
    const int64_t end = value + int64_t(std::min<uint64_t>(length->second, uint64_t(pictures_end_ - value)));
    if (starts_with(header, 0, item_key.data(), item_key.size()) && picture_item(uint8_t(header[12])))
        pictures_.emplace_back(value, end);
    walked_ = end;
}

void ZelLostHeader::walk_chunk(QIODevice& file)
{
    const QByteArray header = read_header(file, walked_, 12);
    if (header.size() < 8 || !chunk_identifier(header.constData())) {
        // No chunk here: the walk goes on at the next chunk of the video.
        const char video[] = {video_stream_[0], video_stream_[1], 'd', 'c'};
        walk_to_next(file, std::string_view(video, 4));
        return;
    }
    if (header.startsWith("LIST") || header.startsWith("RIFF")) {
        walked_ += 12;
        return;
    }
    const int64_t length = qFromLittleEndian<quint32>(header.constData() + 4);
    const int64_t value = walked_ + 8;
    const int64_t end = std::min(pictures_end_, value + length);
    if (header[0] == video_stream_[0] && header[1] == video_stream_[1] && video_chunk(header.constData()))
        pictures_.emplace_back(value, end);
    walked_ = std::min(pictures_end_, end + (length & 1));
}

QByteArray ZelLostHeader::read_header(QIODevice& file, int64_t at, int64_t size)
{
    constexpr int64_t block = 64 * 1024;
    if (block_from_ < 0 || at < block_from_ || at + size > block_from_ + block_.size()) {
        block_from_ = at;
        block_ = read_at(file, at, block);
    }
    return block_.mid(int(at - block_from_), int(size));
}

void ZelLostHeader::walk_to_next(QIODevice& file, std::string_view key)
{
    constexpr int64_t block = 64 * 1024;
    // Each block holds the key's bytes up to its end as well, so that a key across two blocks is found.
    const QByteArray bytes = read_at(file, walked_ + 1, block + int64_t(key.size()) - 1);
    if (bytes.isEmpty()) {
        walked_ = pictures_end_;
        return;
    }
    const std::size_t found = std::string_view(bytes.constData(), std::size_t(bytes.size())).find(key);
    walked_ += 1 + (found == std::string_view::npos ? std::min<int64_t>(block, bytes.size()) : int64_t(found));
}

void ZelLostHeader::blank(QIODevice& file, int64_t at, uint8_t* buffer, int64_t size)
{
    const int64_t end = at + size;
    // Where the ranges of these bytes were let go, they are walked again from the last mark before them; so are those
    // beyond the ranges held that the walk went past before.
    if ((at < held_from_ && held_from_ > marks_.front()) || (walked_ < at && walked_ < furthest_))
        walk_again(at);
    if (walked_ < end) {
        const int64_t position = file.pos();
        walk(file, end, at);
        file.seek(position);
    }
    // The first picture that ends after `at`, then those that begin before `end`; zeros between them.
    auto picture = std::upper_bound(pictures_.begin(), pictures_.end(), at,
                                    [](int64_t from, const std::pair<int64_t, int64_t>& p) { return from < p.second; });
    int64_t blank_from = at;
    for (; picture != pictures_.end() && picture->first < end; ++picture) {
        if (picture->first > blank_from)
            std::fill(buffer + (blank_from - at), buffer + (picture->first - at), uint8_t(0));
        blank_from = std::max(blank_from, picture->second);
    }
    if (blank_from < end)
        std::fill(buffer + (blank_from - at), buffer + size, uint8_t(0));
}
