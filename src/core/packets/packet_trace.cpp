/*
 * Connects a packet display with the toolbar, the list of signal interfaces and the start and stop
 * of a measurement. The display holds the chosen interface, and the combo box is refilled from it
 * whenever interfaces come, go or change. Nearly every change ends in state_changed, which derives
 * the enabled controls and the display's modes from the buttons and from whether the measurement
 * runs. It can be called repeatedly, as it computes everything afresh.
 */
#include "core/packets/packet_trace.h"

#include "config/config_group.h"
#include "core/data_window/data_window_type.h"
#include "core/data_window/search_controls.h"
#include "core/data_window/tool_bar.h"
#include "core/packets/packet_display.h"
#include "interfaces/signal_if.h"
#include "widgets/prompts.h"

#include <QComboBox>
#include <QMenu>

namespace {

// The constructor and the registration at the end both use this name, so the two cannot drift
// apart.
constexpr char window_type[] = "PacketTrace";
constexpr int default_update_rate_ms = 250;
constexpr QSize initial_size(640, 280);

bool has_packets(const ZelSignalIf* interface)
{
    return interface && interface->packet_channel_count() > 0;
}

} // namespace

ZelPacketTrace::ZelPacketTrace(QWidget* parent)
    : ZelDataWindow(window_type, parent), display_(new ZelPacketDisplay(this))
{
    set_help_id("PacketTraceWindow");
    set_update_rate(default_update_rate_ms);
    // The toolbar comes before update_source_list, which fills the combo box and, through
    // state_changed, uses the buttons and search controls.
    fill_toolbar();
    create_standard_buttons();
    set_main_widget(display_);
    setFocusProxy(display_);
    resize(initial_size);

    connect(display_, &ZelPacketDisplay::selection_changed, this, &ZelPacketTrace::state_changed);
    connect(display_, &ZelPacketDisplay::show_context_menu, this, &ZelPacketTrace::show_context_menu);
    connect(display_, &ZelPacketDisplay::configuration_changed, this, &ZelPacketTrace::configuration_changed);

    // A new window starts with the first interface that has a packet channel; if there is none,
    // the display is given no source here.
    const auto& interfaces = ZelSignalIf::interfaces();
    if (const auto first = std::ranges::find_if(interfaces, has_packets); first != interfaces.end())
        display_->set_source(*first);
    update_source_list();
}

void ZelPacketTrace::fill_toolbar()
{
    ZelToolBar& bar = toolbar();
    interface_box_ = bar.add_widget(new QComboBox, tr("<p><h3>Select Signal Interface</h3>Allows you to select the "
                                                      "Signal Interface from which packets should be displayed.</p>"));
    interface_box_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    interface_box_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // a narrow window shrinks the search field
    // QComboBox emits activated only for a choice by the user, so refilling the list in
    // update_source_list does not change the source.
    connect(interface_box_, qOverload<int>(&QComboBox::activated), this, &ZelPacketTrace::combo_selection_changed);
    bar.add_separator();

    bar.add_button("list_clear", tr("<p><h3>Clear Messages</h3>Clears the contents of the trace window.</p>"), display_,
                   &ZelPacketDisplay::clear);
    bar.add_separator();

    time_format_button_ = bar.add_toggle("list_time_format",
                                         tr("<p><h3>Time Format</h3>Switches the Time Format between<ul>"
                                            "<li>Absolute Time</li><li>Time Difference</li></ul></p>"),
                                         this, &ZelPacketTrace::state_changed);
    filter_button_ = bar.add_toggle("list_display_filter",
                                    tr("<p><h3>Display Filter</h3>Show only selected messages. Only available in "
                                       "scroll mode and offline mode.</p>"),
                                    this, &ZelPacketTrace::state_changed);
    bar.add_separator();

    search_controls_ = new ZelSearchControls(bar);
    connect(search_controls_, &ZelSearchControls::search_requested, this, &ZelPacketTrace::search);
}

QString ZelPacketTrace::describe() const
{
    const ZelSignalIf* interface = display_->interface();
    // The description is HTML, so the name is escaped; a "<" in it would otherwise be taken for
    // markup.
    const QString source = interface ? tr("<li>CAN Interface: %1</li>").arg(interface->name().toHtmlEscaped())
                                     : tr("<li>No CAN interface assigned.</li>");
    return ZelDataWindow::describe() + "<ul>" + source + "</ul>";
}

void ZelPacketTrace::write_configuration(PnxConfig& config)
{
    // The display adds its settings to the same group that the window's base settings go to, which
    // is why read_configuration hands that one group to all its readers.
    display_->write_settings(write_base_configuration(config));
}

void ZelPacketTrace::read_configuration(const PnxConfigGroup& group)
{
    read_base_configuration(group);
    display_->read_source(group);
    display_->read_settings(group);
    // The display writes its time mode; the window's button sets it, and so takes it back.
    time_format_button_->setChecked(group.read_bool("mode_delta_t", false));
    display_->set_time_difference(time_format_button_->isChecked());
    // The source may have changed with the configuration, so the combo box has to follow; this
    // also brings the controls up to date.
    update_source_list();
}

void ZelPacketTrace::startup()
{
    // A filter shows a fixed choice of earlier lines, which the clearing below removes, so each
    // run starts with the filter off.
    filter_button_->setChecked(false);
    display_->set_source(display_->interface()); // a reload may have given it another channel
    display_->clear();
    // The display is attached after it has its source and is empty, and before the base class
    // starts, so that no old lines mix with those of the new run.
    display_->attach();
    ZelDataWindow::startup();
}

void ZelPacketTrace::stop()
{
    // The reverse order of startup: the display is detached before the base class stops.
    display_->detach();
    ZelDataWindow::stop();
}

void ZelPacketTrace::state_changed()
{
    const bool offline = !is_running();
    const bool filtered = filter_button_->isChecked();
    interface_box_->setEnabled(offline);
    // Turning the filter on needs a selected line. Once on, the button stays usable even if the
    // selection is gone, or the user could not turn the filter off again.
    filter_button_->setEnabled(offline && (filtered || display_->lines().selected_count() > 0));
    // Searching is offered only while all kept lines are on show and no new ones come in.
    search_controls_->set_searchable(offline && !filtered);
    display_->set_running(!offline);
    display_->set_time_difference(time_format_button_->isChecked());
    display_->set_display_filter(filtered);
}

void ZelPacketTrace::update_signals()
{
    if (!is_paused())
        display_->update_from_store();
}

void ZelPacketTrace::add_interface(const QString& interface_name)
{
    ZelSignalIf* added = ZelSignalIf::find_by_name(interface_name);
    // A new interface is taken only when the display has none, so it does not displace the user's
    // choice.
    if (!display_->interface() && has_packets(added))
        display_->set_source(added);
    update_source_list();
}

void ZelPacketTrace::remove_interface(const QString& interface_name)
{
    // The display lets go of the interface while the object still exists, before the list is
    // rebuilt without it.
    if (display_->interface() && display_->interface()->name() == interface_name)
        display_->set_source(nullptr);
    update_source_list(interface_name);
}

void ZelPacketTrace::interface_configuration_changed(const QString& /*interface_name*/)
{
    update_source_list();
}

void ZelPacketTrace::update_source_list(const QString& leaving)
{
    interface_box_->clear();
    // The blank entry stands for having no interface. As the first item added to an empty combo
    // box it becomes the current one, and stays so unless the display's interface is found below.
    interface_box_->addItem({});
    for (const ZelSignalIf* interface : ZelSignalIf::interfaces()) {
        // An interface about to be deleted is still among the registered ones, so it is left out
        // by name.
        if (has_packets(interface) && interface->name() != leaving)
            interface_box_->addItem(interface->name());
    }
    if (display_->interface())
        interface_box_->setCurrentText(display_->interface()->name());
    state_changed();
}

void ZelPacketTrace::combo_selection_changed(int index)
{
    ZelSignalIf* chosen = ZelSignalIf::find_by_name(interface_box_->itemText(index));
    // Choosing the current entry again must not mark the configuration as changed.
    if (chosen == display_->interface())
        return;
    display_->set_source(chosen);
    state_changed();
    emit configuration_changed();
}

void ZelPacketTrace::search(const QString& text, bool upward)
{
    display_->search(text, upward ? ZelPacketDisplay::Direction::up : ZelPacketDisplay::Direction::down);
}

void ZelPacketTrace::keyPressEvent(QKeyEvent* event)
{
    // The display has the first chance at a key; what it does not handle goes to the base class.
    if (!display_->handle_key(*event))
        ZelDataWindow::keyPressEvent(event);
}

void ZelPacketTrace::show_context_menu(const QPoint& position)
{
    // The menu lives on the stack and is gone when this method returns, so its actions have to be
    // triggered within run_menu.
    QMenu menu;
    menu.addAction(tr("Properties"), this, &ZelPacketTrace::open_properties_dialog);
    menu.addAction(tr("Clear"), display_, &ZelPacketDisplay::clear);
    add_workspace_action(menu);
    menu.addSeparator();
    display_->add_menu_entries(menu);
    user_prompts().run_menu(menu, position);
}

void register_packet_trace_window()
{
    DataWindowType::append({
        .name = window_type,
        .menu_text = QT_TRANSLATE_NOOP("DataWindowType", "PacketTrace"),
        .title = QT_TRANSLATE_NOOP("DataWindowType", "Packet Trace Window"),
        .description = QT_TRANSLATE_NOOP("DataWindowType", "View CAN HLP Messages"),
        .icon = ":/icons/window_packet_trace.svg",
        .factory = make_data_window<ZelPacketTrace>,
    });
}
