#include "can/dialogs/id_pattern_edit.h"

#include "can/can_frame.h"

#include <bit>

namespace {

constexpr int group_size = 4;

int highest_bit(bool extended)
{
    return std::popcount(extended ? CAN_MAX_EXT_ID : CAN_MAX_STD_ID) - 1;
}

} // namespace

QString format_filter_mask_text(IdPattern pattern, bool extended)
{
    QString text;
    for (int bit = highest_bit(extended); bit >= 0; --bit) {
        if ((pattern.mask >> bit) & 1)
            text += (pattern.code >> bit) & 1 ? '1' : '0';
        else
            text += 'x';
        if (bit > 0 && bit % group_size == 0)
            text += ' ';
    }
    return text;
}

IdPattern parse_filter_mask_text(const QString& text, bool extended)
{
    IdPattern pattern;
    int bit = highest_bit(extended);
    for (const QChar character : text) {
        if (character == ' ' || bit < 0)
            continue;
        if (character == '1')
            pattern.code |= 1U << bit;
        if (character == '1' || character == '0')
            pattern.mask |= 1U << bit;
        --bit;
    }
    return pattern;
}

QValidator::State ZelIdPatternValidator::validate(QString& text, int& position) const
{
    const QString shape = format_filter_mask_text({}, extended_);
    if (text.size() > shape.size())
        text.remove(position, text.size() - shape.size());
    const auto fits = [](QChar character, QChar place) {
        return place == ' ' ? character == ' ' : QStringView(u"01xX").contains(character);
    };
    if (!std::ranges::equal(std::as_const(text), shape, fits))
        return Invalid;
    if (position < text.size() && text.at(position) == ' ')
        ++position;
    return Acceptable;
}

ZelIdPatternEdit::ZelIdPatternEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::cursorPositionChanged, this, &ZelIdPatternEdit::step_over_blank);
}

void ZelIdPatternEdit::step_over_blank(int old_position, int position)
{
    if (text().mid(position, 1) == " ")
        cursorForward(hasSelectedText(), position < old_position ? -1 : 1);
}
