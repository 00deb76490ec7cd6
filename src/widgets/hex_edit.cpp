#include "widgets/hex_edit.h"

#include "base/memory_page.h"

#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int font_pixel_size = 12;
constexpr int blink_interval_ms = 350;
constexpr int max_word_size = 4;
constexpr int max_hint_height = 300;
constexpr int scroll_bar_allowance = 16;
/// Pixels kept visible either side of the cursor.
constexpr int cursor_margin = 2;
constexpr char16_t last_latin1 = 0xff;

qint64 divide_down(qint64 value, qint64 divisor)
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

} // namespace

QHexEdit::QHexEdit(QWidget* parent, const QString& name) : QAbstractScrollArea(parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);

    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(font_pixel_size);
    viewport()->setFont(font);
    const QFontMetrics metrics(font);
    glyphs_ = QRawFont::fromFont(font);
    cell_size_ = QSize(metrics.horizontalAdvance(u' '), metrics.height()).expandedTo({1, 1});
    ascent_ = metrics.ascent();

    update_layout();
    blink_timer_.start(blink_interval_ms, this);
}

void QHexEdit::set_page(std::shared_ptr<MemoryPage> page)
{
    page_ = std::move(page);
    layout_ = {};
    line_count_ = 0;
    cursor_ = {};
    cursor_hidden_ = false;
    if (page_) {
        layout_.word_size = static_cast<int>(std::clamp<uint32_t>(page_->word_size, 1, max_word_size));
        const qint64 line_bytes = layout_.bytes_per_line();
        line_count_ = static_cast<int>((byte_count() + line_bytes - 1) / line_bytes);
    }
    update_layout();
    verticalScrollBar()->setValue(0);
}

void QHexEdit::set_line_count(int count)
{
    line_count_ = std::max(count, 0);
    update_layout();
}

QByteArray QHexEdit::data() const
{
    return page_ ? page_->contents() : QByteArray();
}

void QHexEdit::set_data(const QByteArray& bytes)
{
    if (!page_)
        return;
    page_->copy(bytes);
    viewport()->update();
}

qint64 QHexEdit::byte_count() const
{
    return page_ ? static_cast<qint64>(page_->end_address() - page_->start_address()) : 0;
}

// Geometry. The vertical scroll bar counts lines, because a large page has more pixels than an int.

int QHexEdit::visible_lines() const
{
    return std::max(viewport()->height() / cell_size_.height(), 1);
}

QRect QHexEdit::cell_rect(qint64 line, int column, int column_count) const
{
    const int row = static_cast<int>(std::clamp<qint64>(line - verticalScrollBar()->value(), -1, visible_lines() + 1));
    return {column * cell_size_.width() - horizontalScrollBar()->value(), row * cell_size_.height(),
            column_count * cell_size_.width(), cell_size_.height()};
}

QSize QHexEdit::sizeHint() const
{
    const int width = layout_.line_length() * cell_size_.width() + 2 * frameWidth();
    const qint64 height = qint64{line_count_} * cell_size_.height();
    if (height > max_hint_height)
        return {width + scroll_bar_allowance, max_hint_height};
    return {width, static_cast<int>(height) + 2 * frameWidth()};
}

void QHexEdit::update_layout()
{
    update_scroll_bars();
    updateGeometry();
    viewport()->update();
}

void QHexEdit::update_scroll_bars()
{
    verticalScrollBar()->setRange(0, std::max(line_count_ - visible_lines(), 0));
    verticalScrollBar()->setPageStep(visible_lines());

    const int line_width = page_ ? layout_.line_length() * cell_size_.width() : 0;
    horizontalScrollBar()->setRange(0, std::max(line_width - viewport()->width(), 0));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(cell_size_.width());
}

void QHexEdit::scroll_to_lines(qint64 first, qint64 last)
{
    const qint64 top = std::min(first, std::max<qint64>(verticalScrollBar()->value(), last - visible_lines() + 1));
    verticalScrollBar()->setValue(static_cast<int>(top));
}

void QHexEdit::resizeEvent(QResizeEvent*)
{
    update_scroll_bars();
}

void QHexEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        viewport()->update();
    QAbstractScrollArea::changeEvent(event);
}

// The cursor

uint32_t QHexEdit::cursor_address() const
{
    return page_ ? static_cast<uint32_t>(page_->start_address() + cursor_.offset) : 0;
}

int QHexEdit::cursor_hex_column() const
{
    const int byte = static_cast<int>(cursor_.offset % layout_.bytes_per_line());
    return layout_.digit_column(byte - byte % layout_.word_size) + cursor_.digit;
}

int QHexEdit::cursor_character_column() const
{
    return layout_.character_column() + static_cast<int>(cursor_.offset % layout_.bytes_per_line());
}

void QHexEdit::set_cursor(Cursor cursor)
{
    if (!has_bytes())
        return;
    cursor.offset = std::clamp<qint64>(cursor.offset, 0, byte_count() - 1);
    if (!cursor.on_characters)
        cursor.offset -= cursor.offset % layout_.word_size;

    update_cursor_cells();
    cursor_ = cursor;
    cursor_hidden_ = false;

    scroll_to_lines(cursor_line(), cursor_line());
    const int left = (cursor.on_characters ? cursor_character_column() : cursor_hex_column()) * cell_size_.width();
    const int least = left + cell_size_.width() + cursor_margin - viewport()->width();
    horizontalScrollBar()->setValue(std::min(left - cursor_margin, std::max(horizontalScrollBar()->value(), least)));
    update_cursor_cells();
}

void QHexEdit::move_cursor_by_address(int delta)
{
    set_cursor({cursor_.offset + delta, cursor_.digit, cursor_.on_characters});
}

void QHexEdit::move_cursor_by_charpos(int delta)
{
    const qint64 position = qint64{cursor_.digit} + delta;
    const qint64 words = divide_down(position, layout_.word_digits());
    const int digit = static_cast<int>(position - words * layout_.word_digits());
    set_cursor({cursor_.offset + words * layout_.word_size, digit, cursor_.on_characters});
}

void QHexEdit::put_cursor_at(QPoint position)
{
    const qint64 line = verticalScrollBar()->value() + divide_down(position.y(), cell_size_.height());
    const int column = (position.x() + horizontalScrollBar()->value()) / cell_size_.width();
    const bool on_characters = column >= layout_.character_column();
    const int digit = on_characters == cursor_.on_characters ? cursor_.digit : 0;
    set_cursor({line * layout_.bytes_per_line() + layout_.byte_at(column), digit, on_characters});
}

void QHexEdit::update_cursor_cells()
{
    viewport()->update(cell_rect(cursor_line(), cursor_hex_column() - cursor_.digit, layout_.word_digits()));
    const int word_column = cursor_character_column() - static_cast<int>(cursor_.offset % layout_.word_size);
    viewport()->update(cell_rect(cursor_line(), word_column, layout_.word_size));
}

void QHexEdit::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != blink_timer_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    cursor_hidden_ = hasFocus() && !cursor_hidden_;
    if (has_bytes())
        update_cursor_cells();
}

// The selection

void QHexEdit::selection_set(unsigned int first, unsigned int last)
{
    const Selection selection{first, last};
    if (selection_ == selection)
        return;
    selection_ = selection;
    viewport()->update();
}

void QHexEdit::selection_clear()
{
    if (!selection_)
        return;
    selection_.reset();
    drag_anchor_.reset();
    viewport()->update();
}

void QHexEdit::selection_ensure_visible()
{
    if (!page_ || !selection_ || selection_->first < page_->start_address())
        return;
    const qint64 line = (selection_->first - page_->start_address()) / layout_.bytes_per_line();
    scroll_to_lines(line, line + 1);
    horizontalScrollBar()->setValue(horizontalScrollBar()->maximum() / 2);
}

// Input

bool QHexEdit::focusNextPrevChild(bool next)
{
    // Tab switches sides; Shift+Tab still leaves the editor.
    return !(next && has_bytes()) && QAbstractScrollArea::focusNextPrevChild(next);
}

void QHexEdit::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    if (!has_bytes())
        return;

    const auto step = cursor_.on_characters ? &QHexEdit::move_cursor_by_address : &QHexEdit::move_cursor_by_charpos;
    const auto type = cursor_.on_characters ? &QHexEdit::type_character : &QHexEdit::type_digit;
    const int line_bytes = layout_.bytes_per_line();
    switch (event->key()) {
    case Qt::Key_Tab: set_cursor({cursor_.offset, 0, !cursor_.on_characters}); break;
    case Qt::Key_Backtab: break;
    case Qt::Key_Left: (this->*step)(-1); break;
    case Qt::Key_Right: (this->*step)(1); break;
    case Qt::Key_Up: move_cursor_by_address(-line_bytes); break;
    case Qt::Key_Down: move_cursor_by_address(line_bytes); break;
    case Qt::Key_PageUp: move_cursor_by_address(-visible_lines() * line_bytes); break;
    case Qt::Key_PageDown: move_cursor_by_address(visible_lines() * line_bytes); break;
    default:
        for (const QChar character : event->text())
            (this->*type)(character);
    }
}

void QHexEdit::type_digit(QChar character)
{
    bool is_digit = false;
    const uint32_t value = QString(character).toUInt(&is_digit, 16);
    if (!is_digit)
        return;
    const int shift = 4 * (layout_.word_digits() - 1 - cursor_.digit);
    const uint32_t other_digits = page_->read_value(cursor_address()) & ~(0xfu << shift);
    page_->write_value(cursor_address(), other_digits | (value << shift));
    move_cursor_by_charpos(1);
}

void QHexEdit::type_character(QChar character)
{
    if (character.isNull() || character.unicode() > last_latin1)
        return;
    const uint8_t byte = character.cell();
    page_->write(cursor_address(), {&byte, 1});
    move_cursor_by_address(1);
}

void QHexEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        put_cursor_at(event->pos());
}

void QHexEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!event->buttons().testFlag(Qt::LeftButton) || !has_bytes())
        return;
    const uint32_t anchor = drag_anchor_.value_or(cursor_address());
    put_cursor_at(event->pos());
    if (cursor_address() == anchor)
        selection_clear();
    else
        selection_set(std::min(anchor, cursor_address()), std::max(anchor, cursor_address()));
    drag_anchor_ = anchor;
}

void QHexEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    put_cursor_at(event->pos());
    drag_anchor_.reset();
}

void QHexEdit::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}
