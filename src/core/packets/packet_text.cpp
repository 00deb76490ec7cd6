/*
 * Formats the fields of one packet as fixed-width text. Numbers are right-aligned and cut on the
 * left, while texts and byte lists are cut on the right. Long fields are first cut to a number of
 * bytes, so a cell's cost does not grow with the packet.
 */
#include "core/packets/packet_text.h"

#include "base/number_text.h"
#include "base/packet.h"
#include "base/utf8.h"

namespace {

constexpr int widest_time = 14;
constexpr int fraction_width = 4; // the point and the milliseconds
constexpr std::size_t most_text_bytes = 300;
constexpr std::size_t most_data_bytes = 74;

QString right_aligned(const QString& digits, int width)
{
    // In a width of 3, "7" becomes "  7" and "12345" becomes "345".
    return width > 0 ? digits.right(width).rightJustified(width) : QString();
}

QString printable(QString text, bool mark_controls)
{
    for (QChar& character : text) {
        if (character == '\n' || character == '\r')
            character = ' ';
        else if (mark_controls && character < ' ')
            character = '.';
    }
    return text;
}

QString first_characters(QString text, int width)
{
    // A cut between the two halves of a surrogate pair would leave half a character, so the pair
    // is left out whole.
    if (text.size() > width && text.at(width).isLowSurrogate())
        --width;
    text.truncate(width);
    return text;
}

QString byte_list(std::span<const uint8_t> bytes, ByteMode mode)
{
    QString text;
    for (const uint8_t byte : bytes.first(std::min(bytes.size(), most_data_bytes))) {
        text += mode == ByteMode::decimal ? QString::number(byte).rightJustified(3) : hex_text(byte, 2);
        text += ' ';
    }
    text.chop(1);
    return text;
}

} // namespace

QString counter_cell(const ZelPacket& packet, int width)
{
    if (!(packet.flags() & ZelPacket::has_counter))
        return {};
    // One character less than the width leaves a blank before the next column.
    return right_aligned(QString::number(packet.counter()), width - 1);
}

QString time_cell(const ZelPacket& packet, uint32_t origin_ms, int width)
{
    if (!(packet.flags() & ZelPacket::has_time))
        return {};
    // Signed 64-bit arithmetic lets a packet from before the origin come out negative instead of
    // wrapping round.
    const int64_t time_ms = int64_t(packet.time_ms()) - origin_ms;
    // The sign is added by hand, since -500 ms has zero whole seconds and would lose it: the cell
    // reads "-0.500".
    const QString seconds = (time_ms < 0 ? "-" : "") + QString::number(std::abs(time_ms) / 1000);
    const QString milliseconds = QString::number(std::abs(time_ms) % 1000).rightJustified(3, '0');
    return right_aligned(seconds, std::min(width, widest_time) - fraction_width) + '.' + milliseconds;
}

QString value_cell(const ZelPacket& packet, int column, int width, ByteMode byte_mode)
{
    using Type = ZelPacketFormat::Type;
    switch (packet.format().column(column).type) {
    // The field is read as unsigned; the cast gives back the sign, so 0xFFFFFFFF shows as -1.
    case Type::integer: return right_aligned(QString::number(int32_t(packet.uint_value(column))), width - 1);
    case Type::unsigned_integer: return right_aligned(QString::number(packet.uint_value(column)), width - 1);
    case Type::text: return printable(from_latin1(packet.text(column).substr(0, most_text_bytes)).left(width), true);
    case Type::utf8_text:
        return printable(first_characters(from_utf8(utf8_prefix(packet.text(column), most_text_bytes)), width), false);
    case Type::bytes: return byte_list(packet.field(column), byte_mode).left(width);
    case Type::none:
    case Type::eight_bytes: break;
    }
    return {};
}
