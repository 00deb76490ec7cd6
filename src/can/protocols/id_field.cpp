#include "can/protocols/id_field.h"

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
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string text;
    for (int shift = (bit_count - 1) / bits_per_digit * bits_per_digit; shift >= 0; shift -= bits_per_digit)
        text += digits[(of(id) >> shift) % digits.size()];
    return text;
}

std::optional<CanIdField> find_id_field(std::span<const CanNamedIdField> fields, std::string_view name)
{
    const auto latin1 = [](std::string_view text) { return QLatin1String(text.data(), int(text.size())); };
    for (const CanNamedIdField& candidate : fields) {
        if (latin1(name).trimmed().compare(latin1(candidate.name), Qt::CaseInsensitive) == 0)
            return candidate.field;
    }
    return std::nullopt;
}
