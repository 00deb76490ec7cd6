/*
 * Keeps a row of character cells and paints them as seven-segment digits above an optional label.
 * display() stores the value, has it turned into text for the current base and digit count, and
 * passes that to showText(), which replaces the cells and repaints if they differ. The digit count
 * is the length of cells_ itself. Because value_ is kept even when the text did not fit, setMode()
 * can show it again in another base.
 */
#include "widgets/gauges/lcd_number.h"

#include "widgets/gauges/lcd_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int default_digits = 5;
constexpr int max_digits = 99;

/// Cells are laid out in fifths of a segment's length.
constexpr int segment_fifths = 5;
constexpr int height_fifths = 13;

} // namespace

QtLCDNumber::QtLCDNumber(QWidget* parent, const QString& name)
    : QFrame(parent), cells_(lcd_cells(QStringLiteral("0"), default_digits, false))
{
    setObjectName(name);
    setFrameShape(Box);
    setFrameShadow(Raised);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

int QtLCDNumber::base() const
{
    switch (mode_) {
    case Hex: return 16;
    case Oct: return 8;
    case Bin: return 2;
    default: return 10;
    }
}

int QtLCDNumber::intValue() const
{
    using Limits = std::numeric_limits<int>;
    // Clamping leaves NaN as it is, and converting that to int is undefined, so it is caught
    // first. Larger numbers saturate: 3e9 gives 2147483647.
    if (std::isnan(value_))
        return 0;
    return static_cast<int>(std::clamp<double>(std::round(value_), Limits::min(), Limits::max()));
}

QString QtLCDNumber::displayedText() const
{
    QString text;
    for (const LcdCell& cell : cells_) {
        text += cell.character;
        // A cell can still carry a point from before small points were switched off; it is left
        // out here as in drawCells().
        if (cell.point && small_point_)
            text += '.';
    }
    return text;
}

void QtLCDNumber::display(const QString& text)
{
    // Text that is not a number sets the value to 0.
    value_ = text.toDouble();
    showText(text);
}

void QtLCDNumber::display(int number)
{
    value_ = number;
    showText(lcd_number_text(number, base(), numDigits()));
}

void QtLCDNumber::display(double number)
{
    value_ = number;
    showText(lcd_number_text(number, base(), numDigits(), decimals_));
}

void QtLCDNumber::showText(const std::optional<QString>& text)
{
    if (!text) {
        emit overflow();
        return;
    }
    auto cells = lcd_cells(*text, numDigits(), small_point_);
    if (cells == cells_)
        return;
    cells_ = std::move(cells);
    update();
}

void QtLCDNumber::setNumDigits(int count)
{
    const QByteArray name = objectName().isEmpty() ? "unnamed" : objectName().toUtf8();
    if (count > max_digits)
        qWarning("QtLCDNumber::setNumDigits: (%s) Max 99 digits allowed", name.constData());
    if (count < 0)
        qWarning("QtLCDNumber::setNumDigits: (%s) Min 0 digits allowed", name.constData());

    const int old_count = numDigits();
    // Cells come and go at the left, so the right-aligned text stays in place: going from 5 to 3
    // gives -2 and drops the first two cells. Cells added later are blank and do not bring dropped
    // characters back.
    const int added = std::clamp(count, 0, max_digits) - old_count;
    if (added == 0)
        return;
    if (added > 0)
        cells_.insert(cells_.begin(), added, LcdCell{});
    else
        cells_.erase(cells_.begin(), cells_.begin() - added);

    // With no cells before, there is no text to keep, so it is rebuilt from the value.
    if (old_count == 0)
        display(value_);
    updateGeometry();
    update();
}

void QtLCDNumber::setNumDecimals(int count)
{
    // Only the upper end is limited, because a negative count has a meaning of its own.
    decimals_ = std::min(count, max_digits);
}

void QtLCDNumber::setMode(Mode mode)
{
    // A panel file can hold any number.
    mode_ = static_cast<Mode>(mode & Bin);
    // The mask above keeps the two low bits, so each result is a valid mode: 6 becomes 2, which is
    // Oct.
    display(value_);
}

void QtLCDNumber::setSegmentStyle(SegmentStyle style)
{
    style_ = style == Outline || style == Filled ? style : Flat;
    update();
}

void QtLCDNumber::setSmallDecimalPoint(bool small)
{
    small_point_ = small;
    // The size hint has one cell more without small points. The cells themselves are not rebuilt
    // here.
    updateGeometry();
    update();
}

void QtLCDNumber::setSignalName(const QString& name)
{
    signal_name_ = name;
    update();
}

void QtLCDNumber::setUnit(const QString& unit)
{
    unit_ = unit;
    update();
}

void QtLCDNumber::setShowSignalName(bool show)
{
    show_signal_name_ = show;
    update();
}

QString QtLCDNumber::labelText() const
{
    const QString with_unit = signal_name_ + " [" + unit_ + ']';
    const bool fits = fontMetrics().horizontalAdvance(with_unit) < width() - 2 * frameWidth();
    return !unit_.isEmpty() && fits ? with_unit : signal_name_;
}

QSize QtLCDNumber::sizeHint() const
{
    return {10 + 9 * (numDigits() + (small_point_ ? 0 : 1)), 23};
}

void QtLCDNumber::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The label goes first because its top edge limits the height for the cells.
    drawCells(painter, show_signal_name_ ? drawLabel(painter) : height());
}

int QtLCDNumber::drawLabel(QPainter& painter) const
{
    const int line_height = fontMetrics().height();
    // A widget too low for the frame and two lines gives up the label and leaves its full height
    // to the cells.
    if (height() <= frameWidth() + 2 * line_height)
        return height();

    const QRect line(frameWidth(), height() - frameWidth() - line_height, width() - 2 * frameWidth(), line_height);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(line, Qt::AlignCenter | Qt::TextSingleLine, labelText());
    return line.top();
}

void QtLCDNumber::drawCells(QPainter& painter, int height) const
{
    const int gap_fifths = small_point_ ? 2 : 1;
    const int cell_fifths = segment_fifths + gap_fifths;
    // The gap is added once more to the cells' widths, which also keeps the divisor above zero
    // when there are no digits. Five digits without small points on 200 by 60 allow 1000 / 31 = 32
    // by width and 300 / 13 = 23 by height, so the length is 23 and the advance 27.
    const int length = std::min(width() * segment_fifths / (numDigits() * cell_fifths + gap_fifths),
                                height * segment_fifths / height_fifths);
    const int advance = length * cell_fifths / segment_fifths;

    const LcdPainter segments{.painter = painter,
                              .palette = palette(),
                              .segment_length = length,
                              .fill = style_ != Outline,
                              .shadow = style_ != Flat,
                              .small_point = small_point_};
    // The last cell's trailing gap is not visible, so a fifth of a segment is added back to centre
    // the digits: (200 - 135 + 4) / 2 = 34 in the example above.
    QPoint origin((width() - numDigits() * advance + length / segment_fifths) / 2, (height - 2 * length) / 2);
    for (const LcdCell& cell : cells_) {
        segments.draw(origin, cell.character);
        if (cell.point && small_point_)
            segments.draw(origin, '.');
        origin.rx() += advance;
    }
}
