/*
 * Builds a trace's column heads from a table of fixed columns and appends those that a message
 * type brings. The labels live in a one-row model, while the pixel widths are kept in a list of
 * their own, because a hidden section reports a size of 0. Sections are addressed by their logical
 * number throughout, so moving a column changes its visual index only. Reading a configuration
 * covers just the sections that exist at that moment, so the extra columns have to be set before
 * it.
 */
#include "windows/trace/trace_header.h"

#include "base/utf8.h"
#include "can/protocols/message_protocol.h"
#include "config/config_group.h"
#include "widgets/header_tool_tip.h"
#include "widgets/table_helpers.h"

#include <QStandardItemModel>

namespace {

// The label and the tip are only marked for translation in the table; the constructor passes them
// through `tr` when it creates the column.
struct FixedColumn {
    const char* label;
    // A 0, as for "DLC", leaves the width to the label.
    int characters; ///< the initial width, unless the label needs more
    const char* tip;
};

/// By `trace_column`.
constexpr std::array<FixedColumn, trace_column::first_extra> fixed_columns{{
    {QT_TRANSLATE_NOOP("TraceHeader", "Chn"), 5,
     QT_TRANSLATE_NOOP("TraceHeader", "<p><h3>CAN Channel</h3>The channel on which the message arrived.")},
    {QT_TRANSLATE_NOOP("TraceHeader", "CAN Id [dec]"), 18,
     QT_TRANSLATE_NOOP("TraceHeader",
                       "<p><h3>CAN Identifier</h3>The identifier of the CAN message. If a <i>CAN database</i> is "
                       "available the name of the message is shown if possible.</p><p>Click on the header to switch "
                       "between hexadecimal and decimal formats.</p><p>The identifier can be followed by one or more "
                       "letters, meaning :<ul><li><b>T</b>: Transmit notification</li><li><b>X</b>: Extended (29 bit "
                       "Id) Message</li><li><b>R</b>: Remote Frame</li><li><b>E</b>: NERR mode</li></ul></p><p>See "
                       "the online help for more info.</p>")},
    {QT_TRANSLATE_NOOP("TraceHeader", "Time [s.ms]"), 13,
     QT_TRANSLATE_NOOP("TraceHeader",
                       "<p><h3>Time Stamp</h3>Time Stamp of the CAN message.</p><p>The resolution is 1 ms.</p><p>Click "
                       "in the column header to change the time format.</p><p>You can also choose between absolute "
                       "and relative time format with the <i>delta t</i> button in the toolbar.</p>")},
    {QT_TRANSLATE_NOOP("TraceHeader", "DLC"), 0,
     QT_TRANSLATE_NOOP("TraceHeader", "<p><h3>Data Length</h3>Number of data bytes in the message.</p>")},
    {QT_TRANSLATE_NOOP("TraceHeader", "Data [hex]"), 25,
     QT_TRANSLATE_NOOP("TraceHeader", "<p><h3>Data</h3>The data of the CAN message.</p><p>Click in the column header "
                                      "to change the number format.</p>")},
    {QT_TRANSLATE_NOOP("TraceHeader", "ASCII"), 8,
     QT_TRANSLATE_NOOP("TraceHeader", "<p><h3>ASCII</h3>The contents of the data field shown in ASCII.</p>")},
    {QT_TRANSLATE_NOOP("TraceHeader", "Counter"), 6,
     QT_TRANSLATE_NOOP("TraceHeader", "<p><h3>Message Number</h3>Number of the current CAN message</p>")},
    {QT_TRANSLATE_NOOP("TraceHeader", "Rate"), 11,
     QT_TRANSLATE_NOOP("TraceHeader", "<p><h3>Message Rate</h3>Number of messages per second. (Only active in fixed "
                                      "position mode.)</p>")},
    {QT_TRANSLATE_NOOP("TraceHeader", "Signals"), 25,
     QT_TRANSLATE_NOOP("TraceHeader", "<p><h3>Signals</h3>The signals in the message and their values. (Right-click "
                                      "to activate this mode. A CAN database must be assigned.)</p>")},
}};

// Ties a section to the name that its configuration keys contain. The names differ from the labels
// and stay the same in every language.
struct StoredColumn {
    int section;
    const char* name;
};

/// In the order of their keys in a configuration.
constexpr std::array<StoredColumn, trace_column::first_extra> stored_columns{{
    {trace_column::channel, "channel"},
    {trace_column::data, "data"},
    {trace_column::time, "time"},
    {trace_column::ascii, "ascii"},
    {trace_column::counter, "number"},
    {trace_column::identifier, "id"},
    {trace_column::data_length, "dlc"},
    {trace_column::rate, "rate"},
    {trace_column::signal_values, "signals"},
}};

// Gives "col_width_channel" for the width of section 0, and "extra_col_width_0" for that of
// section 9, the first extra one. Extra columns are numbered and not named, so their settings
// belong to a position and not to a particular message type.
QString column_key(const char* property, int section)
{
    if (section >= trace_column::first_extra)
        return QStringLiteral("extra_col_%1_%2").arg(property).arg(section - trace_column::first_extra);
    // The search result is used without a check, so each fixed section needs its entry in
    // `stored_columns`.
    const char* name = std::ranges::find(stored_columns, section, &StoredColumn::section)->name;
    return QStringLiteral("col_%1_%2").arg(property, name);
}

} // namespace

TraceHeader::TraceHeader(int character_width, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), character_width_(character_width), labels_(new QStandardItemModel(this))
{
    setModel(labels_);
    setSectionsMovable(true);
    setSectionsClickable(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumSectionSize(character_width);
    // Hiding a section reports a size of 0, which is passed over so that `widths_` keeps the width
    // for showing it again. The second condition leaves out a section that has no entry in
    // `widths_` yet.
    connect(this, &QHeaderView::sectionResized, this, [this](int section, int /*old_size*/, int size) {
        if (size > 0 && section < std::ssize(widths_))
            widths_[std::size_t(section)] = size;
    });

    auto* tips = new ZelHeaderToolTip(this);
    for (const FixedColumn& column : fixed_columns) {
        // `count()` is still the number of the section that the next line adds, so the tip has to
        // be set first.
        tips->set_tip(count(), tr(column.tip));
        add_column(tr(column.label), column.characters);
    }
    // Comes after the loop, when the section exists and its width has been noted.
    hideSection(trace_column::signal_values);
}

// Appends one section at the end, and needs `widths_` to have exactly one entry per existing
// section. With characters 8 pixels wide, a column of 5 gets (5 + 1) * 8 - 1 = 47 pixels, or more
// if its label asks for it.
void TraceHeader::add_column(const QString& label, int characters)
{
    const int section = count();
    labels_->setColumnCount(section + 1);
    // The label must be in place before the size hint is taken, since the hint is measured from
    // it.
    set_label(section, label);
    // What is left over of a further character parts the column from the next one.
    widths_.push_back(std::max((characters + 1) * character_width_ - 1, sectionSizeHint(section)));
    // This signals `sectionResized`, whose handler finds the new entry already there.
    resizeSection(section, widths_.back());
}

QString TraceHeader::label(int section) const
{
    return labels_->headerData(section, Qt::Horizontal).toString();
}

void TraceHeader::set_label(int section, const QString& label)
{
    labels_->setHeaderData(section, Qt::Horizontal, label);
}

void TraceHeader::show_format(const TraceFormat& format)
{
    // In the order of the numbers of `TraceTimeFormat`, which serve as the index below.
    const QStringList time_labels{tr("Time [s.ms]"), tr("Time [s.ms.usec]"), tr("Time [h:m:s.ms]")};
    set_label(trace_column::identifier, format.id_hex ? tr("CAN Id [hex]") : tr("CAN Id [dec]"));
    set_label(trace_column::data, format.data_hex ? tr("Data [hex]") : tr("Data [dec]"));
    // A number outside the list, such as 3, gives the label with question marks and no access
    // beyond the end.
    set_label(trace_column::time, time_labels.value(int(format.time_format), tr("Time [????]")));
}

void TraceHeader::set_extra_columns(const ScriptMessageProtocol* protocol)
{
    // Removes from the end, so the numbers of the remaining sections do not shift.
    while (count() > trace_column::first_extra)
        labels_->removeColumn(count() - 1);
    // Drops the widths of the removed columns, because `add_column` appends and would otherwise
    // put the new ones at the wrong index.
    widths_.resize(trace_column::first_extra);
    for (int index = 0; protocol && index < protocol->column_count(); ++index)
        add_column(from_utf8(protocol->column_name(index)), protocol->column_width(index));
}

// A width of 0 or less keeps the present one; others are limited to what the header allows.
void TraceHeader::restore_section(int section, int width, bool visible)
{
    // The section has to be visible while it is resized: for a hidden one Qt only stores the size
    // and sends no signal, so `widths_` would keep the old value.
    showSection(section);
    if (width > 0)
        resizeSection(section, std::clamp(width, minimumSectionSize(), maximumSectionSize()));
    setSectionHidden(section, !visible);
}

// The fixed columns are written property by property, first all widths, then all positions, then
// all visibilities. A hidden column is stored with the width that it will have again.
void TraceHeader::write_configuration(PnxConfigGroup& group) const
{
    for (const StoredColumn& column : stored_columns)
        group.write_int(column_key("width", column.section), column_width(column.section));
    for (const StoredColumn& column : stored_columns)
        group.write_int(column_key("index", column.section), visualIndex(column.section));
    for (const StoredColumn& column : stored_columns)
        group.write_bool(column_key("visible", column.section), column_visible(column.section));

    // The extra columns follow column by column, with their three keys together.
    for (int section = trace_column::first_extra; section < count(); ++section) {
        group.write_int(column_key("width", section), column_width(section));
        group.write_int(column_key("index", section), visualIndex(section));
        group.write_bool(column_key("visible", section), column_visible(section));
    }
}

void TraceHeader::read_configuration(const PnxConfigGroup& group)
{
    // Visual position to section, sorted by position. If two sections claim the same position, the
    // later one replaces the earlier in the map.
    std::map<int, int> section_at;
    for (int section = 0; section < count(); ++section) {
        // Without a stored value the columns before the signals are shown, while the signals and
        // the extra columns are hidden.
        const bool visible = group.read_bool(column_key("visible", section), section < trace_column::signal_values);
        restore_section(section, group.read_int(column_key("width", section)), visible);
        // A column without a stored position asks for the one that equals its section number.
        section_at[group.read_int(column_key("index", section), section)] = section;
    }
    // Columns are moved only after all sections have been read, when the whole order is known.
    place_sections(*this, section_at);
}
