/*
 * Stores each colour as item data beside a swatch and a name, and turns the index signals of
 * QComboBox into colour signals. "More..." carries no colour; it is recognised by its position
 * alone, so insertColor() keeps it last. Choosing it runs the colour dialog, and the picked colour
 * goes in before it and becomes current.
 */
#include "widgets/color_combo_box.h"

#include "widgets/color_swatch.h"
#include "widgets/prompts.h"

namespace {

constexpr QSize swatch_size(12, 12);
constexpr QSize padding(40, 10);

} // namespace

QtColorComboBox::QtColorComboBox(QWidget* parent, const char* name) : QComboBox(parent)
{
    setObjectName(QString::fromUtf8(name));
    setIconSize(swatch_size);
    connect(this, qOverload<int>(&QComboBox::activated), this, &QtColorComboBox::emitActivatedColor);
    connect(this, qOverload<int>(&QComboBox::highlighted), this, &QtColorComboBox::emitHighlightedColor);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &QtColorComboBox::rememberColorEntry);
}

void QtColorComboBox::setMoreItemShown(bool shown)
{
    // A repeated call would otherwise add a second "More..." or remove a colour.
    if (shown == more_shown_)
        return;
    more_shown_ = shown;
    if (shown)
        addItem(tr("More..."));
    else
        removeItem(count() - 1);
}

void QtColorComboBox::insertColor(const QColor& color, const QString& name, int index)
{
    if (index < 0 || index > colorCount())
        index = colorCount();
    insertItem(index, color_swatch(color, swatch_size, devicePixelRatioF()), name, color);
    // The current entry stays current when another goes in before it. With "More..." alone at
    // index 0, the first colour takes index 0 and the current index becomes 1, which equals
    // colorCount(), so the selection moves to the colour.
    if (isMoreItem(currentIndex()))
        setCurrentIndex(index);
}

QColor QtColorComboBox::color(int index) const
{
    return itemData(index).value<QColor>();
}

void QtColorComboBox::setCurrentColor(const QColor& color)
{
    for (int index = 0; index < colorCount(); ++index) {
        // QColor's comparison also looks at the colour model, so both sides are converted to let
        // an HSV colour match its RGB equal.
        if (this->color(index).toRgb() == color.toRgb()) {
            setCurrentIndex(index);
            return;
        }
    }
}

QSize QtColorComboBox::sizeHint() const
{
    const QFontMetrics font = fontMetrics();
    return QSize(font.horizontalAdvance(tr("User Color 99")), font.height()) + padding;
}

void QtColorComboBox::emitHighlightedColor(int index)
{
    if (!isMoreItem(index))
        emit highlighted(color(index));
}

void QtColorComboBox::emitActivatedColor(int index)
{
    if (isMoreItem(index))
        chooseUserColor();
    // After a cancelled dialog this reports the colour returned to. Nothing is emitted if
    // "More..." is still current because there was no colour to return to.
    if (!isMoreItem(currentIndex()))
        emit activated(currentColor());
}

void QtColorComboBox::rememberColorEntry(int index)
{
    // "More..." fails this test, so the last real colour stays remembered. The persistent index
    // follows that entry when rows are inserted before it.
    if (color(index).isValid())
        last_color_entry_ = model()->index(index, 0);
}

void QtColorComboBox::chooseUserColor()
{
    // Inserting a colour while "More..." is current makes the new entry current.
    if (const auto chosen = user_prompts().pick_color(this, Qt::white))
        insertColor(*chosen, tr("User color %1").arg(++user_color_count_));
    else if (last_color_entry_.isValid())
        setCurrentIndex(last_color_entry_.row());
}
