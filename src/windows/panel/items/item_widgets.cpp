/*
 * Converts between what panels store or scripts set and what Qt's widgets hold. The line editor
 * turns numbers into text of its mode's base and back, the combo box reads a list out of a plain
 * text, and the text browser remembers its source.
 */
#include "windows/panel/items/item_widgets.h"

#include "base/numeric.h"

#include <QCoreApplication>

namespace {

constexpr int decimal = 10;

/// 0 for a stored number that is no mode.
int base_of(ZelPanelLineEdit::Mode mode)
{
    switch (mode) {
    case ZelPanelLineEdit::Hex: return 16;
    case ZelPanelLineEdit::Dec: return decimal;
    case ZelPanelLineEdit::Oct: return 8;
    case ZelPanelLineEdit::Bin: return 2;
    }
    return 0;
}

} // namespace

QString numbered_item_text(const char* type_name, int number)
{
    return QCoreApplication::translate("ZelPanelWindow", type_name) + ' ' + QString::number(number);
}

void ZelPanelLineEdit::setMode(Mode mode)
{
    mode_ = mode;
    // Lets the next shown value apply the digit limit again.
    length_applied_ = false;
}

double ZelPanelLineEdit::value() const
{
    const int base = base_of(mode_);
    // A stored mode that is none of the four is read as decimal, though setValue shows nothing for
    // it.
    if (base == 0 || base == decimal)
        return text().toDouble();
    bool is_unsigned = false;
    const uint32_t bits = text().toUInt(&is_unsigned, base);
    // In base 16, "ffffffff" fits 32 unsigned bits and becomes -1. A text with a minus sign fails
    // as unsigned and is read as signed instead.
    return is_unsigned ? static_cast<int32_t>(bits) : text().toInt(nullptr, base);
}

void ZelPanelLineEdit::setValue(int value)
{
    apply_length();
    if (mode_ == Dec)
        setText(QString::number(value));
    else if (const int base = base_of(mode_))
        setText(QString::number(static_cast<uint32_t>(value), base));
}

void ZelPanelLineEdit::setValue(double value)
{
    apply_length();
    // Going through 64 bits keeps the low 32 bits: 4294967295.0 shows as "ffffffff" in base 16.
    if (mode_ == Dec)
        setText(QString::number(value));
    else
        setValue(static_cast<int32_t>(saturating_cast<int64_t>(value)));
}

void ZelPanelLineEdit::apply_length()
{
    // The flag is set even when there is no limit, so a digit count set later waits for the next
    // setMode.
    if (!std::exchange(length_applied_, true) && digits_ > 0)
        setMaxLength(digits_);
}

QStringList ZelPanelComboBox::items() const
{
    QStringList texts;
    for (int index = 0; index < count(); ++index)
        texts.append(itemText(index));
    return texts;
}

void ZelPanelComboBox::setItems(const QStringList& texts)
{
    clear();
    addItems(texts);
}

void ZelPanelComboBox::setCurrentText(const QString& text)
{
    const QLatin1String list_prefix("_@");
    if (text.startsWith(list_prefix))
        setItems(text.mid(list_prefix.size()).split('|'));
    else if (const int index = findText(text); index >= 0)
        setCurrentIndex(index);
    else
        setItemText(currentIndex(), text);
}

void ZelPanelTextBrowser::setText(const QString& text)
{
    text_ = text;
    QTextBrowser::setText(text);
}
