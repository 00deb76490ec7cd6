/*
 * Keeps the headings of a packet display, with the widths and order of its columns and the
 * hexadecimal or decimal mode of its bytes columns. Setting a format rebuilds labels, tips and
 * widths; after that, clicks, resizes and moves come in through the signals connected in the
 * constructor. They end in columns_changed, and a resize or move also in layout_edited unless the
 * arranging flag is up. Saved widths and positions go by section number, so they are read only
 * after a format has created the sections.
 */
#include "core/packets/packet_header.h"

#include "base/utf8.h"
#include "config/config_group.h"
#include "widgets/header_tool_tip.h"
#include "widgets/table_helpers.h"

#include <QScopedValueRollback>
#include <QStandardItemModel>

namespace {

using Type = ZelPacketFormat::Type;

// Initial widths, in characters.
constexpr int counter_width = 5;
constexpr int time_width = 16;
constexpr int number_width = 8;
constexpr uint32_t widest_text = 80;
constexpr uint32_t most_bytes = 16;
// Two hexadecimal digits and a blank; in decimal mode byte_list writes four characters a byte, so
// fewer bytes fit.
constexpr int byte_width = 3;

constexpr int widest_section_pixels = 32767;

// The result counts characters. A bytes column with a maximum of 64 is cut to 16 bytes and gets
// 48.
int initial_width(const ZelPacketFormat::Column& column)
{
    if (column.type == Type::bytes)
        return int(std::min(column.maximum, most_bytes)) * byte_width;
    return column.is_variable() ? int(std::min(column.maximum, widest_text)) : number_width;
}

} // namespace

ZelPacketHeader::ZelPacketHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), labels_(new QStandardItemModel(this)), tips_(new ZelHeaderToolTip(this))
{
    setModel(labels_);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSectionsClickable(true);
    setSectionsMovable(true);
    setMaximumSectionSize(widest_section_pixels);
    connect(this, &QHeaderView::sectionClicked, this, &ZelPacketHeader::header_clicked);
    connect(this, &QHeaderView::sectionResized, this, &ZelPacketHeader::header_size_changed);
    connect(this, &QHeaderView::sectionMoved, this, &ZelPacketHeader::header_size_changed);
}

void ZelPacketHeader::set_format(const ZelPacketFormat& format, int character_width)
{
    // resizeSection emits sectionResized, which reaches header_size_changed; the flag keeps these
    // resizes from passing for the user's edits.
    const QScopedValueRollback arranging(arranging_, true);
    format_ = format;
    // label_of reads both the format and the modes, so both are replaced before a section is
    // defined.
    byte_modes_.assign(format.column_count(), ByteMode::hexadecimal);
    tips_->clear();
    labels_->clear();
    labels_->setColumnCount(first_packet_section + format.column_count());

    define_section(counter_section, tr("Counter"), tr("<b>Message Counter</b>"), counter_width * character_width);
    define_section(time_section, tr("Time"), tr("<b>Time stamp</b>"), time_width * character_width);
    for (int index = 0; index < format.column_count(); ++index) {
        const auto& column = format.column(index);
        define_section(first_packet_section + index, label_of(index), from_utf8(column.description),
                       initial_width(column) * character_width);
    }
    emit columns_changed();
}

void ZelPacketHeader::define_section(int section, const QString& label, const QString& tip, int width)
{
    labels_->setHeaderData(section, Qt::Horizontal, label);
    tips_->set_tip(section, tip);
    // The size hint depends on the label, so the label is set first; a narrow column still shows
    // its whole heading.
    resizeSection(section, std::max(width, sectionSizeHint(section)));
}

QString ZelPacketHeader::label_of(int column) const
{
    const QString name = from_utf8(format_.column(column).name);
    if (format_.column(column).type != Type::bytes)
        return name;
    return name + (byte_modes_[column] == ByteMode::decimal ? "[dec]" : "[hex]");
}

void ZelPacketHeader::header_clicked(int section)
{
    const int column = section - first_packet_section;
    if (format_.column(column).type != Type::bytes)
        return;
    ByteMode& mode = byte_modes_[column];
    mode = mode == ByteMode::decimal ? ByteMode::hexadecimal : ByteMode::decimal;
    labels_->setHeaderData(section, Qt::Horizontal, label_of(column));
    emit columns_changed();
}

void ZelPacketHeader::header_size_changed()
{
    emit columns_changed();
    if (!arranging_)
        emit layout_edited();
}

void ZelPacketHeader::write_columns(PnxConfigGroup& group) const
{
    PnxConfigGroup& list = *group.add_group("col_params");
    for (int section = 0; section < count(); ++section) {
        PnxConfigGroup& column = *list.add_group("");
        column.write_int("section", section);
        column.write_int("width", sectionSize(section));
        column.write_int("index", visualIndex(section));
        column.write_bool("visible", true);
    }
}

void ZelPacketHeader::read_columns(const PnxConfigGroup& group)
{
    const QScopedValueRollback arranging(arranging_, true);
    std::map<int, int> section_at;
    for (const PnxConfigGroup* column : group.groups_in("col_params")) {
        const int section = column->read_int("section", -1);
        // An entry without a section number, or for a section that the present format lacks, is
        // passed over.
        if (section < 0 || section >= count())
            continue;
        const int width = column->read_int("width", sectionSize(section));
        resizeSection(section, std::clamp(width, minimumSectionSize(), maximumSectionSize()));
        // Positions are collected first and applied together after the loop. With 5 sections a
        // saved index of 9 becomes 4; if two sections claim one position, the later entry replaces
        // the earlier.
        section_at[std::clamp(column->read_int("index", section), 0, count() - 1)] = section;
    }
    place_sections(*this, section_at);
}
