/*
 * Converts acceptance filters between code and mask numbers and a text of grouped bits, and
 * provides the validator and line edit that keep such a text in shape.
 */
#include "can/dialogs/id_pattern_edit.h"

#include "can/can_frame.h"

#include <QKeyEvent>

#include <bit>

namespace {

constexpr int group_size = 4;

int highest_bit(bool extended)
{
    // An 11-bit maximum has 11 bits set, so the highest is bit 10.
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
        // The blanks fall before bits 7 and 3 of a standard identifier, giving groups of 3, 4 and
        // 4.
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
        // For 10x xxxx xx01 the code becomes 0x401 and the mask 0x603; an x leaves both bits
        // clear.
        if (character == '1')
            pattern.code |= 1U << bit;
        if (character == '1' || character == '0')
            pattern.mask |= 1U << bit;
        --bit;
    }
    return pattern;
}

ZelOverwriteValidator::ZelOverwriteValidator(QObject* parent, QString shape, QString digits)
    : QValidator(parent), shape_(std::move(shape)), digits_(std::move(digits))
{
}

QValidator::State ZelOverwriteValidator::validate(QString& text, int& position) const
{
    // A typed character stands before the cursor, so removing the surplus after it overwrites what
    // followed.
    if (text.size() > shape_.size())
        text.remove(position, text.size() - shape_.size());
    text.truncate(shape_.size());
    position = std::min(position, text.size());
    const auto fits = [this](QChar character, QChar place) {
        return place == ' ' ? character == ' ' : digits_.contains(character);
    };
    // Shorter texts fail here too, so deletions are refused.
    if (!std::ranges::equal(std::as_const(text), shape_, fits))
        return Invalid;
    if (position < text.size() && text.at(position) == ' ')
        ++position;
    return Acceptable;
}

ZelIdPatternEdit::ZelIdPatternEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::cursorPositionChanged, this, &ZelIdPatternEdit::step_over_blank);
}

void ZelIdPatternEdit::keyPressEvent(QKeyEvent* event)
{
    const bool with_control = event->modifiers().testFlag(Qt::ControlModifier);
    // Ctrl+H and Ctrl+D are treated like Backspace and Delete.
    if (event->key() == (with_control ? Qt::Key_H : Qt::Key_Backspace))
        cursorBackward(false);
    else if (event->matches(QKeySequence::Cut))
        copy();
    else if (event->key() != (with_control ? Qt::Key_D : Qt::Key_Delete))
        QLineEdit::keyPressEvent(event);
}

void ZelIdPatternEdit::step_over_blank(int old_position, int position)
{
    // Keeps the direction of travel and extends a selection instead of dropping it.
    if (text().mid(position, 1) == " ")
        cursorForward(hasSelectedText(), position < old_position ? -1 : 1);
}
