#include "widgets/hex_layout.h"

#include "base/memory_page.h"
#include "base/number_text.h"

#include <limits>

namespace {

constexpr qint64 last_address = std::numeric_limits<uint32_t>::max();

QChar character_at(const MemoryPage& page, qint64 address)
{
    uint8_t byte = 0;
    if (address > last_address || page.read(static_cast<uint32_t>(address), {&byte, 1}) != 0)
        return u' ';
    return byte < ' ' ? QChar(u'.') : QChar(byte);
}

} // namespace

int HexLayout::byte_at(int column) const
{
    if (column >= character_column())
        return column - character_column();
    if (column < hex_column)
        return 0;
    return (column - hex_column) / (word_digits() + 1) * word_size;
}

QString HexLayout::line_text(const MemoryPage& page, qint64 address) const
{
    QString text;
    text.reserve(line_length());
    append_hex(text, static_cast<uint32_t>(address), address_digits);
    text += QLatin1String("  ");

    const qint64 end = address + bytes_per_line();
    for (qint64 word = address; word < end; word += word_size) {
        append_hex(text, word > last_address ? 0 : page.read_value(static_cast<uint32_t>(word)), word_digits());
        text += u' ';
    }
    for (qint64 byte = address; byte < end; ++byte)
        text += character_at(page, byte);
    return text;
}
