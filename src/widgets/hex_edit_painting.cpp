#include "widgets/hex_edit.h"

#include "base/memory_page.h"

#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr char16_t last_ascii = 0x7f;

} // namespace

QString QHexEdit::line_text(qint64 line) const
{
    return layout_.line_text(*page_, page_->start_address() + line * layout_.bytes_per_line());
}

void QHexEdit::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), page_ && isEnabled() ? Qt::white : Qt::gray);
    if (!page_)
        return;

    const qint64 top = verticalScrollBar()->value();
    const qint64 last = std::min<qint64>(top + event->rect().bottom() / cell_size_.height(), line_count_ - 1);
    for (qint64 line = top + event->rect().top() / cell_size_.height(); line <= last; ++line)
        draw_line(painter, line);
    if (has_bytes())
        draw_cursor(painter);
}

void QHexEdit::draw_columns(QPainter& painter, qint64 line, const QString& text, int column, int count) const
{
    // Placed glyph by glyph: text layout would give control characters and the soft hyphen no column.
    const QVector<quint32> indexes = glyphs_.glyphIndexesForString(text.mid(column, count));
    QVector<QPointF> positions(indexes.size());
    for (int i = 0; i < positions.size(); ++i)
        positions[i] = QPointF(i * cell_size_.width(), ascent_);

    QGlyphRun run;
    run.setRawFont(glyphs_);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    painter.drawGlyphRun(cell_rect(line, column).topLeft(), run);
}

void QHexEdit::draw_line(QPainter& painter, qint64 line) const
{
    const QString text = line_text(line);
    painter.setPen(palette().color(QPalette::WindowText));
    draw_columns(painter, line, text, 0, text.size());
    if (!selection_)
        return;

    const qint64 address = page_->start_address() + line * layout_.bytes_per_line();
    const qint64 first = std::max<qint64>(selection_->first - address, 0);
    const qint64 last = std::min<qint64>(selection_->last - address, layout_.bytes_per_line() - 1);
    if (first > last)
        return;

    const auto highlight = [&](int from_column, int to_column) {
        const int count = to_column - from_column + 1;
        painter.fillRect(cell_rect(line, from_column, count), palette().highlight());
        draw_columns(painter, line, text, from_column, count);
    };
    const int first_byte = static_cast<int>(first);
    const int last_byte = static_cast<int>(last);
    painter.setPen(palette().color(QPalette::HighlightedText));
    highlight(layout_.digit_column(first_byte), layout_.digit_column(last_byte) + 1);
    highlight(layout_.character_column() + first_byte, layout_.character_column() + last_byte);
}

void QHexEdit::draw_cursor(QPainter& painter) const
{
    QString text = line_text(cursor_line());
    if (text.at(cursor_character_column()).unicode() > last_ascii)
        text[cursor_character_column()] = u'.';

    const bool selected = selection_ && selection_->first <= cursor_address() && cursor_address() <= selection_->last;
    painter.setPen(palette().color(selected ? QPalette::Highlight : QPalette::Window));
    const auto draw_cell = [&](int column, int count) {
        painter.fillRect(cell_rect(cursor_line(), column, count),
                         selected ? palette().window() : palette().highlight());
        draw_columns(painter, cursor_line(), text, column, count);
    };

    // The cell of the active side blinks.
    if (!cursor_hidden_ || cursor_.on_characters)
        draw_cell(cursor_hex_column(), cursor_.on_characters ? layout_.word_digits() - cursor_.digit : 1);
    if (!cursor_hidden_ || !cursor_.on_characters)
        draw_cell(cursor_character_column(), 1);
}
