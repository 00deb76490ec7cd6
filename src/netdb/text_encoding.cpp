/*
 * Turns the bytes of a database file into UTF-8 text with plain line feeds, and text back into
 * bytes for writing. Reading tries UTF-8 first: `prepare_utf8_text` checks all bytes before it
 * changes one, so `decode_database_text` can still fall back to Windows-1252 with the bytes as
 * they came. Writing relies on the same check, since a narrow encoding is used only if reading
 * would recognize it as not UTF-8.
 */
#include "netdb/text_encoding.h"

#include <QTextCodec>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    // Reads past the end as 0, which is no continuation byte, so a character that is cut off fails
    // the checks below. The input must not be empty, or it would count as one character.
    const auto at = [&](std::size_t index) { return index < bytes.size() ? (unsigned char)bytes[index] : 0; };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    // 0x80 to 0xbf can only continue a character, and 0xc0 and 0xc1 could only start overlong
    // forms of ASCII.
    if (lead < 0xc2)
        return 0;
    if (lead < 0xe0)
        return is_continuation(at(1)) ? 2 : 0;
    // The second byte's range rules out what is overlong, a surrogate or too large.
    const unsigned char second = at(1);
    // For example, e0 9f would encode something below U+0800, ed a0 begins the surrogates at
    // U+D800, and f4 90 would already be U+110000.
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

constexpr std::size_t ascii_block_size = 64;

// Tests the top bit of eight bytes at once. The copy allows `data` to have any alignment; eight
// bytes must be readable there.
bool is_ascii_word(const char* data)
{
    uint64_t word;
    std::memcpy(&word, data, sizeof word);
    return (word & 0x8080808080808080) == 0;
}

/// True when the `ascii_block_size` bytes from `data` are plain ASCII.
bool is_ascii_block(const char* data)
{
#ifdef __SSE2__
    // ORs the four 16-byte parts, so that one test of the top bits covers all 64 bytes.
    const auto load = [data](int part) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data) + part); };
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(load(0), load(1)), _mm_or_si128(load(2), load(3)))) == 0;
#else
    bool ascii = true;
    for (std::size_t word = 0; word < ascii_block_size; word += sizeof(uint64_t))
        ascii &= is_ascii_word(data + word);
    return ascii;
#endif
}

} // namespace

bool is_utf8(std::string_view bytes)
{
    std::size_t place = 0;
    while (place < bytes.size()) {
        if (bytes.size() - place >= ascii_block_size && is_ascii_block(bytes.data() + place)) {
            // Most texts are plain ASCII throughout
            place += ascii_block_size;
            while (bytes.size() - place >= ascii_block_size && is_ascii_block(bytes.data() + place))
                place += ascii_block_size;
            continue;
        }
        // Passes short ASCII runs between other characters, and what is left of the text when it
        // is shorter than a block.
        if (bytes.size() - place >= sizeof(uint64_t) && is_ascii_word(bytes.data() + place)) {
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

/// Ends every line with a line feed alone: a carriage return before a line feed goes, one on its own (a file saved
/// with old Macintosh line ends) becomes a line feed. Answers the new end.
char* with_line_feeds(char* begin, char* end)
{
    // Nothing before the first carriage return has to move. From there each byte read writes at
    // most one, so `out` never overtakes `in` and the work can be done in place: "a\r\nb\rc"
    // becomes "a\nb\nc", one byte shorter.
    char* out = static_cast<char*>(std::memchr(begin, '\r', std::size_t(end - begin)));
    if (out == nullptr)
        return end;
    for (char* in = out; in != end; ++in) {
        if (*in != '\r')
            *out++ = *in;
        else if (in + 1 == end || in[1] != '\n')
            *out++ = '\n';
    }
    return out;
}

} // namespace

std::optional<std::string_view> prepare_utf8_text(std::span<char> bytes)
{
    const std::string_view text = without_byte_order_mark({bytes.data(), bytes.size()});
    if (!is_utf8(text))
        return std::nullopt;
    // The view is read-only, so its offset, 3 after a byte order mark and else 0, leads back into
    // the writable bytes.
    char* const start = bytes.data() + (text.data() - bytes.data());
    char* const end = with_line_feeds(start, bytes.data() + bytes.size());
    return std::string_view(start, std::size_t(end - start));
}

std::string decode_database_text(std::string bytes)
{
    if (const std::optional<std::string_view> text = prepare_utf8_text(bytes)) {
        // The offset is taken while the view still fits the string. The tail goes before the
        // front, because the new size counts from the old start: a mark and "a\r\n" are 6 bytes,
        // cut to 5 and then to the 2 of "a\n".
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
    text.resize(std::size_t(with_line_feeds(text.data(), text.data() + text.size()) - text.data()));
    return text;
}

QByteArray encode_database_text(const std::string& text)
{
    const QString unicode = QString::fromStdString(text);
    const QByteArray narrow = windows_codec().fromUnicode(unicode);
    // The two letters "Ã¤" become the bytes c3 a4, which would be read as the UTF-8 of "ä", so
    // such text is written as UTF-8. Characters that Windows-1252 lacks fail the comparison. Plain
    // ASCII also takes the UTF-8 way, with the same bytes as result.
    const bool reads_back =
        !is_utf8({narrow.constData(), std::size_t(narrow.size())}) && windows_codec().toUnicode(narrow) == unicode;
    return reads_back ? narrow : QByteArray::fromStdString(text);
}
