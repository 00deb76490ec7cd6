/*
 * Shows a line of figures for each CAN interface that is not LIN, in a tree whose columns can be
 * resized and moved. The lines are tree items that fetch their own figures: startup() has them
 * subscribe to their signals, and each call of update_signals() has them show what has arrived
 * since. The tree is the one record of the lines, so lookups by interface name walk through it
 * instead of a separate list. Column widths and positions go to the configuration under keys made
 * from fixed column names.
 */
#include "windows/statistics/bus_statistic.h"

#include "can/can_if.h"
#include "config/config_group.h"
#include "core/data_window/data_window_type.h"
#include "core/data_window/tool_bar.h"
#include "widgets/header_tool_tip.h"
#include "widgets/prompts.h"
#include "widgets/table_helpers.h"
#include "windows/statistics/bus_statistic_item.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

namespace {

constexpr char window_type[] = "Statistics";
constexpr int default_update_rate_ms = 250;
constexpr QSize initial_size(820, 180); // wide enough for all figures
constexpr int lowest_list_height = 30;
constexpr int info_width_characters = 28;

struct Column {
    const char* key; ///< ends its keys in a configuration
    const char* label;
    const char* tip;
};

/// By `statistic_column`.
constexpr std::array<Column, statistic_column::count> columns{{
    {"name", QT_TRANSLATE_NOOP("ZelBusStatistic", "CAN Channel"),
     QT_TRANSLATE_NOOP("ZelBusStatistic",
                       "<p><h3>Channel Name</h3>This column shows the name of the logical CAN channel.</p>")},
    {"busstatus", QT_TRANSLATE_NOOP("ZelBusStatistic", "Bus Status"),
     QT_TRANSLATE_NOOP("ZelBusStatistic",
                       "<p><h3>Bus Status</h3>BUSOFF = CAN controller can't receive or send messages.<br>PASSIVE = "
                       "Fault status due to increased error counters.<br>ACTIVE = Normal operation.</p>")},
    {"busload", QT_TRANSLATE_NOOP("ZelBusStatistic", "Busload [%]"),
     QT_TRANSLATE_NOOP("ZelBusStatistic",
                       "<p><h3>Busload</h3>Displays the current busload. Only available with LAPcan or LAPcanII.</p>")},
    {"rate", QT_TRANSLATE_NOOP("ZelBusStatistic", "Rate [1/s]"),
     QT_TRANSLATE_NOOP("ZelBusStatistic", "<p><h3>Message Rate</h3>Number of messages/s on the CAN channel.</p>")},
    {"txerr", QT_TRANSLATE_NOOP("ZelBusStatistic", "TX Errors"),
     QT_TRANSLATE_NOOP(
         "ZelBusStatistic",
         "<p><h3>TX Error Counter</h3>Current value of the transmit error counter (on-chip register).</p>")},
    {"rxerr", QT_TRANSLATE_NOOP("ZelBusStatistic", "RX Errors"),
     QT_TRANSLATE_NOOP(
         "ZelBusStatistic",
         "<p><h3>RX Error Counter</h3>Current value of the receive error counter (on-chip register).</p>")},
    {"stdmsg", QT_TRANSLATE_NOOP("ZelBusStatistic", "Std Messages"),
     QT_TRANSLATE_NOOP("ZelBusStatistic",
                       "<p><h3>Standard Messages</h3>Counts standard (11 bit Id) CAN messages.</p>")},
    {"extmsg", QT_TRANSLATE_NOOP("ZelBusStatistic", "Ext Messages"),
     QT_TRANSLATE_NOOP("ZelBusStatistic",
                       "<p><h3>Extended Messages</h3>Counts extended (29 bit Id) CAN messages.</p>")},
    {"errorframes", QT_TRANSLATE_NOOP("ZelBusStatistic", "Error Frames"),
     QT_TRANSLATE_NOOP("ZelBusStatistic", "<p><h3>Error Messages</h3>Counts error frames.</p>")},
    {"info", QT_TRANSLATE_NOOP("ZelBusStatistic", "Channel Info"),
     QT_TRANSLATE_NOOP("ZelBusStatistic", "<p><h3>Info</h3>Shows the current physical CAN channel.</p>")},
}};

// The key is built from the column's fixed name, not from its number or translated label, so
// stored widths do not depend on language or order. Column 2 gives "col_width_busload".
std::string width_key(int column)
{
    return std::string("col_width_") + columns[std::size_t(column)].key;
}

std::string index_key(int column)
{
    return std::string("col_index_") + columns[std::size_t(column)].key;
}

} // namespace

ZelBusStatistic::ZelBusStatistic(QWidget* parent)
    : ZelDataWindow(window_type, parent), list_view_(new QTreeWidget(this))
{
    set_help_id("CanStatisticWindow");
    set_update_rate(default_update_rate_ms);
    create_standard_buttons();

    list_view_->setObjectName("list_view");
    list_view_->setMinimumHeight(lowest_list_height);
    list_view_->setRootIsDecorated(false);
    list_view_->setAllColumnsShowFocus(true);
    create_columns();
    set_main_widget(list_view_);
    resize(initial_size);

    // Interfaces that exist already get their lines here; later ones come in through
    // add_interface().
    for (ZelCanIf* interface : ZelCanIf::can_interfaces())
        add_canif(interface);
}

void ZelBusStatistic::create_columns()
{
    list_view_->setColumnCount(statistic_column::count);
    QHeaderView& header = *list_view_->header();
    // A stretched last section would take up the spare room, and its size would no longer be the
    // width that was set and stored.
    header.setStretchLastSection(false);
    header.setSectionsMovable(true);
    // A tree view keeps its first column in place even when sections are movable, so this has to
    // be allowed separately.
    header.setFirstSectionMovable(true);

    auto* tips = new ZelHeaderToolTip(&header);
    // The loop variable serves both as index into the column table and as logical section, so the
    // table must stay in the order of the enumeration.
    for (int column = 0; column < statistic_column::count; ++column) {
        list_view_->headerItem()->setText(column, tr(columns[std::size_t(column)].label));
        tips->set_tip(column, tr(columns[std::size_t(column)].tip));
        header.resizeSection(column, header.sectionSizeHint(column));
    }
    // Replaces the width taken from the label, which says nothing about the length of the channel
    // names below it.
    header.resizeSection(statistic_column::info, info_width_characters * fontMetrics().averageCharWidth());

    // Connected after the initial sizing, so that building the columns does not count as a change
    // of the configuration.
    connect(&header, &QHeaderView::sectionResized, this, &ZelBusStatistic::configuration_changed);
    connect(&header, &QHeaderView::sectionMoved, this, &ZelBusStatistic::configuration_changed);
}

void ZelBusStatistic::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_base_configuration(config);
    const QHeaderView& header = *list_view_->header();
    for (int column = 0; column < statistic_column::count; ++column)
        group.write_int(width_key(column), header.sectionSize(column));
    // The logical column names the key and the visual index is the value. If the bus load is
    // dragged to the far left, "col_index_busload" is written as 0.
    for (int column = 0; column < statistic_column::count; ++column)
        group.write_int(index_key(column), header.visualIndex(column));
}

void ZelBusStatistic::read_configuration(const PnxConfigGroup& group)
{
    read_base_configuration(group);
    QHeaderView& header = *list_view_->header();
    // Maps a stored position to its logical column, sorted by position. A stored position of 0 for
    // the bus load gives column_at[0] = 2.
    std::map<int, int> column_at;
    for (int column = 0; column < statistic_column::count; ++column) {
        // A missing width falls back to the present one, and a missing position below to the
        // column's own number, which is its place in the initial order.
        const int width = group.read_int(width_key(column), header.sectionSize(column));
        // A stored width outside the header's limits is pulled to the nearer one, so a width of 0
        // still leaves the column at the minimum size.
        header.resizeSection(column, std::clamp(width, header.minimumSectionSize(), header.maximumSectionSize()));
        column_at[group.read_int(index_key(column), column)] = column;
    }
    place_sections(header, column_at);
}

void ZelBusStatistic::startup()
{
    // The lines clear their figures and subscribe before the base class goes on with its own
    // start.
    for (ZelBusStatisticItem* item : items())
        item->startup();
    ZelDataWindow::startup();
}

void ZelBusStatistic::update_signals()
{
    // The consumers go on receiving during a pause but keep just their latest value, so the first
    // update afterwards jumps to the present figures without replaying the missed ones.
    if (is_paused())
        return;
    for (ZelBusStatisticItem* item : items())
        item->update_signals();
}

void ZelBusStatistic::add_canif(ZelCanIf* interface)
{
    // The item enters the tree through its constructor and belongs to it from then on, so the
    // pointer is not kept.
    if (interface && !interface->is_lin())
        new ZelBusStatisticItem(list_view_, *interface);
}

void ZelBusStatistic::add_interface(const QString& interface_name)
{
    add_canif(ZelCanIf::find_can_interface(interface_name));
}

void ZelBusStatistic::remove_interface(const QString& interface_name)
{
    // Deleting an item also takes it out of the tree, so each search sees the remaining lines and
    // the loop ends when none matches. The search reads the name from the interface itself, which
    // must therefore still exist during this call.
    while (const ZelBusStatisticItem* item = find_item(interface_name))
        delete item;
}

void ZelBusStatistic::interface_configuration_changed(const QString& interface_name)
{
    if (ZelBusStatisticItem* item = find_item(interface_name))
        item->update_names();
}

// Returns a snapshot of the pointers in logical row order. Deleting a line makes its pointer in an
// earlier snapshot invalid, which is why remove_interface() searches afresh each time.
std::vector<ZelBusStatisticItem*> ZelBusStatistic::items() const
{
    std::vector<ZelBusStatisticItem*> lines;
    // The cast holds because add_canif() is the one place that fills this tree, and it creates
    // this item type.
    for (int row = 0; row < list_view_->topLevelItemCount(); ++row)
        lines.push_back(static_cast<ZelBusStatisticItem*>(list_view_->topLevelItem(row)));
    return lines;
}

ZelBusStatisticItem* ZelBusStatistic::find_item(const QString& interface_name) const
{
    for (ZelBusStatisticItem* item : items()) {
        // Compares the interface's name(), not the display name that the line shows. The first
        // match wins, and null means there is no such line.
        if (item->interface().name() == interface_name)
            return item;
    }
    return nullptr;
}

void ZelBusStatistic::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu;
    // The entry stays in the menu during a measurement but cannot be chosen until it stops.
    menu.addAction(tr("Properties"), this, &ZelBusStatistic::open_properties_dialog)->setEnabled(!is_running());
    add_workspace_action(menu);
    menu.addSeparator();
    add_button_entry(menu, tr("Pause"), *pause_button());
    user_prompts().run_menu(menu, event->globalPos());
}

void register_statistics_window()
{
    // The name is the same constant that the constructor hands to the base class, so the
    // registered type and its windows cannot drift apart.
    DataWindowType::append({
        .name = window_type,
        .menu_text = QT_TRANSLATE_NOOP("DataWindowType", "Statistics"),
        .title = QT_TRANSLATE_NOOP("DataWindowType", "CAN Bus Statistics Window"),
        .description =
            QT_TRANSLATE_NOOP("DataWindowType", "Display information about received and transmitted CAN messages"),
        .icon = ":/icons/window_statistics.svg",
        .factory = make_data_window<ZelBusStatistic>,
    });
}
