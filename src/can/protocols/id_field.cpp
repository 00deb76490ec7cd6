/*
 * Stores, prints and looks up identifier fields for the protocols that describe their layout with
 * them.
 */
#include "can/protocols/id_field.h"

#include "base/number_text.h"
#include "can/can_frame.h"

#include <QString>

void CanIdField::store(CanFrame& frame, uint32_t value) const
{
    frame.id = (frame.id & ~mask()) | placed(value);
    frame.flags |= CANMSG_FLAG_EXT_ID;
}

std::string CanIdField::text(uint32_t id) const
{
    constexpr int bits_per_digit = 4;
    std::string text;
    // Rounds up to whole digits: 7 bits give 6 / 4 + 1 = 2 digits, 18 bits give 5.
    append_hex(text, of(id), (bit_count - 1) / bits_per_digit + 1, LetterCase::upper);
    return text;
}

std::optional<CanIdField> find_id_field(std::span<const CanNamedIdField> fields, std::string_view name)
{
    const auto latin1 = [](std::string_view text) { return QLatin1String(text.data(), int(text.size())); };
    for (const CanNamedIdField& candidate : fields) {
        // Blanks are trimmed from the given name only, so the table's names must have none.
        if (latin1(name).trimmed().compare(latin1(candidate.name), Qt::CaseInsensitive) == 0)
            return candidate.field;
    }
    return std::nullopt;
}
