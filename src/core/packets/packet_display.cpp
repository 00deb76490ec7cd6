// A packet display's source, scrolling, painting and settings.

#include "core/packets/packet_display.h"

#include "config/config_group.h"
#include "core/packets/packet_header.h"
#include "interfaces/signal_if.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int default_font_size = 10;
constexpr int largest_font_size = 200;
constexpr int cell_indent = 2;

QFont default_font()
{
    QFont font("Courier New");
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(default_font_size);
    // Whole pixels a character keep the columns' widths in characters true.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace

ZelPacketDisplay::ZelPacketDisplay(QWidget* parent) : QAbstractScrollArea(parent), header_(new ZelPacketHeader(this))
{
    setObjectName("packet_display");
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    connect(header_, &ZelPacketHeader::columns_changed, this, &ZelPacketDisplay::update_geometrie);
    connect(header_, &ZelPacketHeader::layout_edited, this, &ZelPacketDisplay::configuration_changed);
    apply_font(default_font());
    header_->set_format(lines_.format(), character_width_);
}

ZelPacketDisplay::~ZelPacketDisplay()
{
    detach();
    header_->disconnect(this);
}

void ZelPacketDisplay::set_source(ZelSignalIf* interface)
{
    ZelPacketSource* source =
        interface && interface->packet_channel_count() > 0 ? interface->packet_channel(0) : nullptr;
    if (source != source_)
        detach();
    interface_ = interface;
    source_ = source;
    set_format(source ? source->format() : ZelPacketFormat(0));
}

void ZelPacketDisplay::set_format(const ZelPacketFormat& format)
{
    if (format == lines_.format())
        return;
    lines_.set_format(format);
    header_->set_format(format, character_width_);
    clear();
}

void ZelPacketDisplay::attach()
{
    if (source_ && !attached_) {
        source_->add_listener(store());
        attached_ = true;
    }
}

void ZelPacketDisplay::detach()
{
    if (attached_) {
        source_->remove_listener(store());
        attached_ = false;
    }
}

void ZelPacketDisplay::update_from_store()
{
    const int selected_before = lines_.selected_count();
    if (lines_.take_new_lines() > 0)
        update_geometrie();
    if (lines_.selected_count() != selected_before)
        emit selection_changed();
}

void ZelPacketDisplay::clear()
{
    lines_.clear();
    cursor_line_ = 0;
    update_geometrie();
    emit selection_changed();
}

int ZelPacketDisplay::font_size() const
{
    return font_.pointSize();
}

void ZelPacketDisplay::set_font_size(int points)
{
    QFont font = font_;
    font.setPointSize(std::clamp(points, 1, largest_font_size));
    apply_font(font);
}

void ZelPacketDisplay::apply_font(const QFont& font)
{
    font_ = font;
    const QFontMetrics metrics(font);
    line_height_ = std::max(metrics.height(), 1);
    character_width_ = std::max(metrics.horizontalAdvance('0'), 1);
    update_geometrie();
}

void ZelPacketDisplay::set_time_difference(bool on)
{
    if (std::exchange(time_difference_, on) != on)
        viewport()->update();
}

void ZelPacketDisplay::set_display_filter(bool on)
{
    if (on == lines_.is_filtered())
        return;
    lines_.set_filter(on);
    update_geometrie();
    if (cursor_line_ > 0)
        set_cursor_pos(cursor_line_);
}

int ZelPacketDisplay::rows_per_page() const
{
    return std::max(viewport()->height() / line_height_, 1);
}

// The view keeps its distance from the newest line, whether lines arrive or its size changes.
void ZelPacketDisplay::update_geometrie()
{
    const int header_height = header_->sizeHint().height();
    if (viewportMargins().top() != header_height)
        setViewportMargins(0, header_height, 0, 0);
    const QRect area = viewport()->geometry();
    header_->setGeometry(area.left(), area.top() - header_height, area.width(), header_height);

    QScrollBar& rows = *verticalScrollBar();
    const int rows_below = rows.maximum() - rows.value();
    rows.setPageStep(rows_per_page());
    rows.setRange(0, std::max(lines_.row_count() - rows_per_page(), 0));
    rows.setValue(rows.maximum() - rows_below);

    QScrollBar& pixels = *horizontalScrollBar();
    pixels.setSingleStep(character_width_);
    pixels.setPageStep(area.width());
    pixels.setRange(0, std::max(header_->length() - area.width(), 0));
    viewport()->update();
}

void ZelPacketDisplay::resizeEvent(QResizeEvent* /*event*/)
{
    update_geometrie();
}

void ZelPacketDisplay::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    header_->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

void ZelPacketDisplay::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(viewport());
    painter.setFont(font_);
    int row = verticalScrollBar()->value();
    for (int top = 0; top < viewport()->height() && row < lines_.row_count(); top += line_height_)
        paint_row(painter, row++, top);
}

void ZelPacketDisplay::paint_row(QPainter& painter, int row, int top) const
{
    const Line line = lines_.line_at(row);
    const uint32_t origin = time_origin(lines_.line_at(std::max(row - 1, 0)));
    const ZelPacket& packet = lines_.packet(line);
    const QRect area(0, top, viewport()->width(), line_height_);

    const bool selected = packet.flags() & ZelPacket::selected;
    if (selected)
        painter.fillRect(area, palette().highlight());
    const QColor text_color = palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
    painter.setPen((packet.flags() & ZelPacket::highlighted) ? QColor(Qt::red) : text_color);

    for (int section = 0; section < header_->count(); ++section) {
        const QRect cell(header_->sectionViewportPosition(section), top, header_->sectionSize(section), line_height_);
        if (cell.intersects(area)) {
            painter.drawText(cell.adjusted(cell_indent, 0, cell_indent, 0), Qt::AlignVCenter | Qt::TextSingleLine,
                             cell_text(packet, origin, section, cell.width() / character_width_));
        }
    }
    if (line == cursor_line_) {
        painter.setPen(QPen(text_color, 0, Qt::DotLine));
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    }
}

uint32_t ZelPacketDisplay::time_origin(Line previous) const
{
    return time_difference_ ? lines_.packet(previous).time_ms() : 0;
}

QString ZelPacketDisplay::cell_text(const ZelPacket& packet, uint32_t time_origin, int section, int width) const
{
    if (section == ZelPacketHeader::counter_section)
        return counter_cell(packet, width);
    if (section == ZelPacketHeader::time_section)
        return time_cell(packet, time_origin, width);
    const int column = section - ZelPacketHeader::first_packet_section;
    return value_cell(packet, column, width, header_->byte_mode(column));
}

void ZelPacketDisplay::write_settings(PnxConfigGroup& group) const
{
    group.write_string("sif", interface_ ? interface_->name() : "NONE");
    group.write_int("font_size", font_size());
    header_->write_columns(group);
    group.write_bool("mode_scroll_mode", true);
    group.write_bool("mode_delta_t", time_difference_);
}

void ZelPacketDisplay::read_source(const PnxConfigGroup& group)
{
    set_source(ZelSignalIf::find_by_name(group.read_string("sif", "CAN1")));
}

void ZelPacketDisplay::read_settings(const PnxConfigGroup& group)
{
    set_font_size(group.read_int("font_size", font_size()));
    header_->read_columns(group);
}
