#include "netdb/text_encoding.h"

#include <QTextCodec>

#include <algorithm>
#include <cstring>

namespace {

QTextCodec& windows_codec()
{
    return *QTextCodec::codecForName("Windows-1252");
}

constexpr bool is_continuation(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

/// The length of the well-formed character at the start, or 0: no overlong form, no surrogate, nothing above U+10FFFF
/// and nothing cut off.
std::size_t character_length(std::string_view bytes)
{
    const auto at = [&](std::size_t index) { return index < bytes.size() ? (unsigned char)bytes[index] : 0; };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    if (lead < 0xc2)
        return 0;
    if (lead < 0xe0)
        return is_continuation(at(1)) ? 2 : 0;
    // The second byte's range rules out what is overlong, a surrogate or too large.
    const unsigned char second = at(1);
    const bool second_fits = lead == 0xe0   ? second >= 0xa0 && second <= 0xbf
                             : lead == 0xed ? second >= 0x80 && second <= 0x9f
                             : lead == 0xf0 ? second >= 0x90 && second <= 0xbf
                             : lead == 0xf4 ? second >= 0x80 && second <= 0x8f
                             : lead < 0xf5  ? is_continuation(second)
                                            : false;
    if (!second_fits || !is_continuation(at(2)))
        return 0;
    if (lead < 0xf0)
        return 3;
    return is_continuation(at(3)) ? 4 : 0;
}

} // namespace

bool is_utf8(std::string_view bytes)
{
    constexpr uint64_t high_bits = 0x8080808080808080;
    // Plain ASCII, in runs of eight words and then of one
    const auto is_ascii = [&bytes](std::size_t place, std::size_t words) {
        uint64_t any_high = 0;
        for (std::size_t word = 0; word < words; ++word) {
            uint64_t block;
            std::memcpy(&block, bytes.data() + place + word * sizeof block, sizeof block);
            any_high |= block;
        }
        return (any_high & high_bits) == 0;
    };
    std::size_t place = 0;
    while (place < bytes.size()) {
        if (bytes.size() - place >= 8 * sizeof(uint64_t) && is_ascii(place, 8)) {
            place += 8 * sizeof(uint64_t);
            continue;
        }
        if (bytes.size() - place >= sizeof(uint64_t) && is_ascii(place, 1)) {
            place += sizeof(uint64_t);
            continue;
        }
        const std::size_t length = character_length(bytes.substr(place));
        if (length == 0)
            return false;
        place += length;
    }
    return true;
}

namespace {

constexpr std::string_view byte_order_mark = "\xef\xbb\xbf";

std::string_view without_byte_order_mark(std::string_view bytes)
{
    return bytes.starts_with(byte_order_mark) ? bytes.substr(byte_order_mark.size()) : bytes;
}

} // namespace

std::optional<std::string_view> prepare_utf8_text(std::span<char> bytes)
{
    const std::string_view text = without_byte_order_mark({bytes.data(), bytes.size()});
    if (!is_utf8(text))
        return std::nullopt;
    const auto start = bytes.begin() + (text.data() - bytes.data());
    if (text.find('\r') == std::string_view::npos)
        return text;
    const auto end = std::remove(start, bytes.end(), '\r');
    return std::string_view(text.data(), std::size_t(end - start));
}

std::string decode_database_text(std::string bytes)
{
    if (const std::optional<std::string_view> text = prepare_utf8_text(bytes)) {
        const auto start = std::size_t(text->data() - bytes.data());
        bytes.resize(start + text->size());
        bytes.erase(0, start);
        return bytes;
    }
    return decode_windows_text(bytes);
}

std::string decode_windows_text(std::string_view bytes)
{
    const std::string_view raw = without_byte_order_mark(bytes);
    std::string text = windows_codec().toUnicode(raw.data(), int(raw.size())).toStdString();
    std::erase(text, '\r');
    return text;
}

QByteArray encode_database_text(const std::string& text)
{
    const QString unicode = QString::fromStdString(text);
    const QByteArray narrow = windows_codec().fromUnicode(unicode);
    const bool reads_back =
        !is_utf8({narrow.constData(), std::size_t(narrow.size())}) && windows_codec().toUnicode(narrow) == unicode;
    return reads_back ? narrow : QByteArray::fromStdString(text);
}
