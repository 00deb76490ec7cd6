// The message list's contents, geometry and painting.

#include "windows/trace/message_view.h"

#include "can/can_if.h"
#include "can/protocols/message_protocol.h"
#include "core/sys_if.h"
#include "netdb/cluster_list.h"
#include "windows/trace/trace_header.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {

constexpr int font_points = 10;
constexpr int text_margin = 2;
// The number of time formats that clicks on the time header cycle through; it has to match the
// values of TraceTimeFormat.
constexpr int time_format_count = 3;
/// A table that grows by this many lines at once is scrolled to its end.
constexpr int many_new_lines = 5;

QFont make_row_font()
{
    QFont font("Courier New", font_points);
    font.setStyleHint(QFont::Monospace);
    // Column widths are counted in characters, so a character takes whole pixels.
    const double advance = QFontMetricsF(font).horizontalAdvance('0');
    // The spacing makes up the difference to the nearest whole pixel: an advance of 8.4 gets -0.4
    // and becomes 8, one of 7.6 gets 0.4 and also becomes 8.
    font.setLetterSpacing(QFont::AbsoluteSpacing, std::round(advance) - advance);
    return font;
}

} // namespace

// The initializers build on each other, so the members must stay declared in the order font,
// character width, row height, header. Both sizes are at least 1 because they are used as
// divisors.
ZelMessageView::ZelMessageView(QWidget* parent)
    : QAbstractScrollArea(parent), row_font_(make_row_font()),
      character_width_(std::max(1, QFontMetrics(row_font_).horizontalAdvance('0'))),
      row_height_(std::max(1, QFontMetrics(row_font_).height() + QFontMetrics(row_font_).descent())),
      header_(new TraceHeader(character_width_, this))
{
    std_ids_.set_active(false);
    ext_ids_.set_active(false);
    // The buffer is reused for each painted cell, so reserving it once spares allocations during
    // painting.
    cell_.reserve(2 * TraceFormatter::max_width);

    // Qt no longer clears the background, so paintEvent() has to fill the whole exposed area
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Keeps a strip free above the viewport, into which update_geometrie() puts the header.
    setViewportMargins(0, header_->sizeHint().height(), 0, 0);
    horizontalScrollBar()->setSingleStep(character_width_);

    header_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header_, &QHeaderView::sectionResized, this, &ZelMessageView::header_size_changed);
    connect(header_, &QHeaderView::sectionMoved, this, &ZelMessageView::header_size_changed);
    connect(header_, &QHeaderView::sectionClicked, this, &ZelMessageView::header_clicked);
    connect(header_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { emit show_context_menu(header_->mapToGlobal(position)); });

    // Null equals the initial interface, in which case set_interface() returns at once.
    set_interface(ZelCanIf::can_interface_at(0));
}

ZelMessageView::~ZelMessageView()
{
    // The header is a child widget and is destroyed by the base class, after the members of this
    // class. Its signals must not reach a half destroyed view.
    header_->disconnect(this);
}

void ZelMessageView::set_interface(ZelCanIf* interface)
{
    if (interface == interface_)
        return;
    // The new interface is set first, because the extra columns are looked up through it.
    interface_ = interface;
    clear();
    update_extra_columns();
}

const CANdbClusterList* ZelMessageView::databases() const
{
    // An interface whose cluster list is empty counts as having no database.
    return interface_ && !interface_->databases().clusters().empty() ? &interface_->databases() : nullptr;
}

const ScriptMessageProtocol* ZelMessageView::protocol() const
{
    return interface_ ? interface_->message_protocol() : nullptr;
}

void ZelMessageView::update_extra_columns()
{
    const QString name = protocol() ? protocol()->name() : QString();
    // The header columns are rebuilt only when the name differs from the one last shown. No
    // message type counts as an empty name, so losing the type removes its columns through a null
    // argument.
    if (std::exchange(protocol_name_, name) != name)
        header_->set_extra_columns(protocol());
    update_geometrie();
}

void ZelMessageView::set_format(const TraceFormat& format)
{
    // An equal format ends here, so that no repaint and no configuration change is reported for
    // it.
    if (format == format_)
        return;
    format_ = format;
    header_->show_format(format_);
    viewport()->update();
    emit configuration_changed();
}

void ZelMessageView::header_clicked(int section)
{
    // Works on a copy and leaves the comparison to set_format(): a click on any other section
    // hands over an unchanged format and has no effect. The time format wraps around, from 2 to (2
    // + 1) % 3 = 0.
    TraceFormat format = format_;
    if (section == trace_column::identifier)
        format.id_hex = !format.id_hex;
    else if (section == trace_column::data)
        format.data_hex = !format.data_hex;
    else if (section == trace_column::time)
        format.time_format = TraceTimeFormat((unsigned(format.time_format) + 1) % time_format_count);
    set_format(format);
}

void ZelMessageView::header_size_changed()
{
    update_geometrie();
    emit configuration_changed();
}

void ZelMessageView::set_scroll_mode(bool on)
{
    if (on == rows_.is_scroll_mode())
        return;
    // The mode is switched before scrolling, since the scroll range is computed from the row count
    // of the new mode.
    rows_.set_scroll_mode(on);
    scroll_to_bottom();
    emit cursor_position_changed();
    emit configuration_changed();
}

void ZelMessageView::set_display_filter(bool on)
{
    if (on == rows_.has_display_filter())
        return;
    rows_.set_display_filter(on);
    scroll_to_bottom();
    emit cursor_position_changed();
    emit selection_changed();
}

void ZelMessageView::fetch_new_messages()
{
    const int former_count = rows_.count();
    if (!rows_.fetch())
        return;
    // A table that grows from 10 to 16 lines gains 6, at least many_new_lines, and jumps to its
    // end. With 3 new lines, or in scroll mode, the bar moves on by just the number of added
    // lines, so a view at the end stays there.
    const int added = rows_.count() - former_count;
    if (!rows_.is_scroll_mode() && added >= many_new_lines) {
        scroll_to_bottom();
    } else {
        // The range has to grow first, because the scroll bar cuts a value off at its present
        // maximum.
        update_geometrie();
        verticalScrollBar()->setValue(verticalScrollBar()->value() + added);
    }
}

void ZelMessageView::clear()
{
    rows_.clear();
    // 0 stands for no cursor.
    cursor_ = 0;
    update_geometrie();
    horizontalScrollBar()->setValue(0);
    emit cursor_position_changed();
    emit selection_changed();
}

// The result holds pointers to the databases and message type of the present interface, so it is
// made anew for each use and not stored.
TraceFormatter ZelMessageView::formatter() const
{
    TraceFormatter formatter{.format = format_, .databases = databases(), .protocol = protocol()};
    for (const ZelCanIf* channel : ZelCanIf::can_interfaces())
        formatter.channel_names << channel->display_name();
    return formatter;
}

QString ZelMessageView::cell_text(int64_t number, int column) const
{
    QString text;
    formatter().format_cell(text, rows_.at(number), column, width_in_characters(column));
    return text;
}

QString ZelMessageView::clipboard_text(TraceRowChoice choice) const
{
    return rows_.is_scroll_mode() ? trace_scroll_text(rows_, formatter(), choice)
                                  : trace_fixed_position_text(rows_, formatter(), choice);
}

int ZelMessageView::width_in_characters(int column) const
{
    // Rounds down to whole characters: 50 pixels at 8 per character give 6.
    return header_->sectionSize(column) / character_width_;
}

int ZelMessageView::rows_per_page() const
{
    // Counts only rows that fit completely, but at least one, so that paging still moves in a very
    // low window.
    return std::max(1, viewport()->height() / row_height_);
}

int64_t ZelMessageView::row_at(int y) const
{
    // The scroll bar counts rows from the first one held, not pixels. With first row 101, bar at
    // 20, row height 18 and y = 40 this is 101 + 20 + 2 = 123. Below the last row the number
    // belongs to no row, so callers check it with contains().
    return rows_.first() + verticalScrollBar()->value() + y / row_height_;
}

void ZelMessageView::update_geometrie()
{
    const QRect area = viewport()->geometry();
    const int header_height = viewportMargins().top();
    header_->setGeometry(area.left(), area.top() - header_height, area.width(), header_height);

    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setRange(0, std::max(0, header_->length() - area.width()));
    verticalScrollBar()->setPageStep(rows_per_page());
    // The maximum is the top row at which the last page is just filled: 100 rows at 30 per page
    // scroll from 0 to 70.
    verticalScrollBar()->setRange(0, std::max(0, rows_.count() - rows_per_page()));
    viewport()->update();
}

void ZelMessageView::scroll_to_bottom()
{
    // Brings the range up to date first, otherwise the maximum would still be that of the former
    // row count.
    update_geometrie();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ZelMessageView::resizeEvent(QResizeEvent*)
{
    // A scroll bar that appears takes room, and must not push the newest row out of sight.
    const int top_row = verticalScrollBar()->value();
    // The position is compared with the maximum before the range is recomputed. A list that starts
    // at row 0 keeps its top instead.
    if (top_row > 0 && top_row == verticalScrollBar()->maximum())
        scroll_to_bottom();
    else
        update_geometrie();
}

void ZelMessageView::scrollContentsBy(int, int)
{
    // The header scrolls sideways along with the cells. Nothing is shifted on screen; the whole
    // viewport is painted again.
    header_->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

void ZelMessageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setFont(row_font_);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, Qt::white);

    const TraceFormatter texts = formatter();
    // Starts at the top edge of the first exposed row, even if that lies above the exposed area:
    // with a row height of 18, an exposed top of 50 gives 50 / 18 * 18 = 36.
    QRect area(0, exposed.top() / row_height_ * row_height_, viewport()->width(), row_height_);
    for (; area.top() <= exposed.bottom() && rows_.contains(row_at(area.top())); area.translate(0, row_height_))
        paint_row(painter, texts, row_at(area.top()), area);
}

void ZelMessageView::paint_row(QPainter& painter, const TraceFormatter& formatter, int64_t number, const QRect& area)
{
    const TraceRow row = rows_.at(number);
    // Selection goes before the alternate colour. The stripes follow the row number and not the
    // place on screen, so a row keeps its colour while scrolling.
    if (row.selected)
        painter.fillRect(area, palette().highlight());
    else if (number % 2 == 1)
        painter.fillRect(area, ZelSysIf::alternate_row_color());
    const QColor ink = row.selected ? palette().color(QPalette::HighlightedText) : QColor(Qt::black);
    painter.setPen(ink);

    const QFontMetrics metrics = painter.fontMetrics();
    const int baseline = area.top() + (row_height_ - metrics.height()) / 2 + metrics.ascent();
    // Goes through logical columns; the header supplies the position of each, with moved sections
    // and horizontal scrolling already taken into account.
    for (int column = 0; column < header_->count(); ++column) {
        const int left = header_->sectionViewportPosition(column);
        const int size = header_->sectionSize(column);
        // Skips columns too narrow for one character and those outside the viewport to the right
        // or left.
        if (size < character_width_ || left > area.right() || left + size < 0)
            continue;
        formatter.format_cell(cell_, row, column, width_in_characters(column));
        const bool centred = column == trace_column::data_length;
        // Centring relies on the fixed character width: one character of 8 pixels in a section of
        // 40 starts (40 - 8) / 2 = 16 pixels in.
        painter.drawText(left + (centred ? (size - cell_.size() * character_width_) / 2 : text_margin), baseline,
                         cell_);
    }

    // Drawn last so that the frame lies over the row's background and text. It starts at the
    // negative scroll offset to span all columns, and is one pixel smaller because the outline
    // adds its own width.
    if (number == cursor_) {
        painter.setPen(QPen(ink, 1, Qt::DotLine));
        painter.drawRect(-header_->offset(), area.top(), header_->length() - 1, row_height_ - 1);
    }
}
