// The trace window's controls, its interface and its part in a measurement.

#include "windows/trace/trace.h"

#include "can/can_if.h"
#include "can/dialogs/dialog_trace_filters.h"
#include "core/data_window/data_window_type.h"
#include "core/data_window/search_controls.h"
#include "core/data_window/tool_bar.h"
#include "widgets/prompts.h"
#include "windows/signal_table/can_signal_table.h"
#include "windows/signal_table/signal_table_dock.h"
#include "windows/trace/message_view.h"
#include "windows/trace/trace_logging.h"
#include "windows/trace/trace_message_store.h"

#include <QComboBox>

namespace {

constexpr char window_type[] = "Trace";
constexpr int default_update_rate_ms = 250;
constexpr QSize initial_size(820, 400); // wide enough for the counter and the rate

bool has_ranges_in_force(const CanIdFilterList& list)
{
    return list.is_active() && !list.ranges().empty();
}

} // namespace

ZelTrace::ZelTrace(QWidget* parent) : ZelDataWindow(window_type, parent), view_(new ZelMessageView(this))
{
    set_help_id("CanTraceWindow");
    set_update_rate(default_update_rate_ms);
    fill_toolbar();
    create_standard_buttons();
    set_main_widget(view_);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(view_);
    create_signal_dock();
    resize(initial_size);

    connect(view_, &ZelMessageView::show_context_menu, this, &ZelTrace::show_context_menu);
    connect(view_, &ZelMessageView::selection_changed, this, &ZelTrace::state_changed);
    connect(view_, &ZelMessageView::cursor_position_changed, this, &ZelTrace::update_signal_table);
    connect(view_, &ZelMessageView::filters_changed, this, &ZelTrace::state_changed);
    connect(view_, &ZelMessageView::filters_changed, this, &ZelTrace::configuration_changed);
    connect(view_, &ZelMessageView::configuration_changed, this, &ZelTrace::configuration_changed);

    update_can_source_list();
}

ZelTrace::~ZelTrace()
{
    release_interface();
    signal_dock_->disconnect(this);
}

void ZelTrace::fill_toolbar()
{
    ZelToolBar& bar = toolbar();
    channel_combo_ = bar.add_widget(new QComboBox, tr("<p><h3>Select CAN Channel</h3>Allows you to select the CAN "
                                                      "interface from which CAN messages should be displayed.</p>"));
    channel_combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(channel_combo_, qOverload<int>(&QComboBox::activated), this, &ZelTrace::combo_selection_changed);
    bar.add_separator();

    filter_button_ = bar.add_button(
        "trace_filter", tr("<p><h3>Message Filter</h3>Opens the dialog for setting up the message filters.</p>"), this,
        &ZelTrace::show_filter_dialog);
    bar.add_button("list_clear", tr("<p><h3>Clear Messages</h3>Clears the contents of the trace window.</p>"), view_,
                   &ZelMessageView::clear);
    bar.add_separator();

    add_mode_buttons();
    logging_ = std::make_unique<TraceLogging>(*this, bar, view_->store());
    bar.add_separator();

    search_controls_ = new ZelSearchControls(bar);
    connect(search_controls_, &ZelSearchControls::search_requested, view_, &ZelMessageView::search);
    bar.add_separator();
}

void ZelTrace::add_mode_buttons()
{
    ZelToolBar& bar = toolbar();
    const QString needs_database =
        tr("<p>To activate this function a <i>CAN database</i> must be associated with the CAN channel.</p>");

    candb_button_ = bar.add_toggle("trace_database_mode",
                                   tr("<p><h3>Activate CAN Database Mode</h3><i>CAN Database Mode</i> means that all "
                                      "message identfiers are looked up in a CAN database. If the identifier is found, "
                                      "then the name of the message is displayed.</p>") +
                                       needs_database,
                                   this, &ZelTrace::apply_format_buttons);
    table_button_ = bar.add_button("signal_table",
                                   tr("<p><h3>Activate CAN Signal Table</h3><i>CAN Signal Table</i> displays all "
                                      "signals included in a CAN message in a special table.</p>") +
                                       needs_database,
                                   this, &ZelTrace::show_signal_table);
    table_button_->setCheckable(true);
    mode_button_ = bar.add_toggle("trace_scroll_mode",
                                  tr("<p><h3>Display Mode</h3>Switches the Display Mode between <ul><li>Fixed Position "
                                     "Mode</li><li>Scroll Mode</li></ul></p>"),
                                  view_, &ZelMessageView::set_scroll_mode);
    delta_button_ = bar.add_toggle("list_time_format",
                                   tr("<p><h3>Time Format</h3>Switches the Time Format between<ul><li>Absolute "
                                      "Time</li><li>Time Difference</li></ul></p>"),
                                   this, &ZelTrace::apply_format_buttons);
    display_filter_button_ = bar.add_toggle("list_display_filter",
                                            tr("<p><h3>Display Filter</h3>Show only selected messages. Only available "
                                               "in scroll mode and offline mode.</p>"),
                                            view_, &ZelMessageView::set_display_filter);
    connect(mode_button_, &QToolButton::toggled, this, &ZelTrace::state_changed);
}

void ZelTrace::create_signal_dock()
{
    signal_dock_ = new ZelSignalTableDock(this, "trace_signal_table", false);
    add_bottom_dock(signal_dock_);
    connect(signal_dock_, &ZelSignalTableDock::switched, table_button_, &QToolButton::setChecked);
    connect(signal_dock_, &ZelSignalTableDock::switched, this, &ZelTrace::update_signal_table);
}

void ZelTrace::setCaption(const QString& text)
{
    ZelDataWindow::setCaption(text);
    signal_dock_->set_owner_caption(text);
}

QString ZelTrace::describe() const
{
    const ZelCanIf* interface = view_->interface();
    return ZelDataWindow::describe() + "<ul>" +
           (interface ? tr("<li>CAN Interface: %1</li>").arg(interface->display_name().toHtmlEscaped())
                      : tr("<li>No CAN interface assigned.</li>")) +
           "</ul>";
}

void ZelTrace::startup()
{
    ZelCanIf* interface = view_->interface();
    view_->clear();
    setup_signal_table();
    setup_filters();
    logging_->start(interface);
    view_->store().set_interface(interface, view_->protocol());
    view_->store().prepare_for_measurement();
    if (interface)
        interface->add_receiver(&view_->store());
    ZelDataWindow::startup();
}

void ZelTrace::stop()
{
    const bool was_running = is_running();
    release_interface();
    view_->store().remove_filters();
    ZelDataWindow::stop();
    if (was_running && timing_analysis_) {
        for (const QString& line : view_->store().cycle_time_report())
            info(line);
    }
}

void ZelTrace::release_interface()
{
    if (ZelCanIf* interface = view_->interface())
        interface->remove_receiver(&view_->store());
    view_->store().set_interface(nullptr, nullptr);
    logging_->stop_logging_to_file();
}

void ZelTrace::update_signals()
{
    if (!is_paused()) {
        view_->fetch_new_messages();
        update_signal_table();
    } else {
        keep_room();
    }
    logging_->update();
}

void ZelTrace::keep_room()
{
    view_->store().provision();
}

void ZelTrace::state_changed()
{
    const bool offline = !is_running();
    const bool has_database = view_->databases() != nullptr;
    const TraceRows& rows = view_->rows();
    const bool filtered = rows.has_display_filter();

    view_->set_online(!offline);
    logging_->state_changed();
    channel_combo_->setEnabled(offline);
    candb_button_->setEnabled(has_database);
    mode_button_->setEnabled(!filtered);
    display_filter_button_->setEnabled(offline && rows.is_scroll_mode() && (filtered || rows.selected_count() > 0));
    search_controls_->set_searchable(offline && rows.is_scroll_mode() && !filtered);

    const bool filtering = has_ranges_in_force(view_->std_ids()) || has_ranges_in_force(view_->ext_ids());
    filter_button_->setIcon(ZelToolBar::icon(filtering ? "trace_filter_active" : "trace_filter"));

    if (!has_database)
        signal_dock_->hide();
    table_button_->setEnabled(has_database);
    table_button_->setChecked(!signal_dock_->isHidden());
}

void ZelTrace::apply_format_buttons()
{
    TraceFormat format = view_->format();
    format.delta_time = delta_button_->isChecked();
    format.candb_mode = candb_button_->isChecked();
    view_->set_format(format);
}

bool ZelTrace::shows_interface(const QString& interface_name) const
{
    return view_->interface() && view_->interface()->name() == interface_name;
}

void ZelTrace::add_interface(const QString& interface_name)
{
    if (!view_->interface() && !is_running())
        view_->set_interface(ZelCanIf::find_can_interface(interface_name));
    update_can_source_list();
}

void ZelTrace::remove_interface(const QString& interface_name)
{
    if (shows_interface(interface_name)) {
        release_interface();
        view_->set_interface(nullptr);
    }
    update_can_source_list(interface_name);
}

void ZelTrace::interface_configuration_changed(const QString& /*interface_name*/)
{
    view_->update_extra_columns();
    update_can_source_list();
}

void ZelTrace::database_reload_start(const QString& interface_name)
{
    if (shows_interface(interface_name))
        signal_dock_->table().set_candb_cluster(nullptr);
}

void ZelTrace::database_reload_finished(const QString& interface_name)
{
    if (shows_interface(interface_name))
        update_can_source_list();
}

void ZelTrace::update_can_source_list(const QString& leaving)
{
    channel_combo_->clear();
    channel_combo_->addItem({});
    for (const ZelCanIf* interface : ZelCanIf::can_interfaces()) {
        const ZelCanIf* carrier = interface->connected_interface();
        if (interface->name() == leaving || (carrier && carrier->name() != leaving))
            continue;
        channel_combo_->addItem(interface->display_name(), interface->name());
        if (interface == view_->interface())
            channel_combo_->setCurrentIndex(channel_combo_->count() - 1);
    }
    setup_signal_table();
    state_changed();
}

void ZelTrace::combo_selection_changed(int index)
{
    ZelCanIf* chosen = ZelCanIf::find_can_interface(channel_combo_->itemData(index).toString());
    if (chosen == view_->interface() || is_running())
        return;
    view_->set_interface(chosen);
    update_can_source_list();
    emit configuration_changed();
}

void ZelTrace::show_filter_dialog()
{
    ZelDialogTraceFilters dialog(this);
    if (view_->interface())
        dialog.fill_message_lists(*view_->interface());
    dialog.load_filters(view_->std_ids(), view_->ext_ids());
    if (!run_dialog(dialog))
        return;

    if (dialog.store_filters(view_->std_ids(), view_->ext_ids()))
        emit configuration_changed();
    if (is_running()) {
        setup_filters();
        view_->clear();
    }
    state_changed();
}

void ZelTrace::setup_filters()
{
    view_->store().set_filters(view_->std_ids(), view_->ext_ids());
}

void ZelTrace::setup_signal_table()
{
    signal_dock_->table().set_candb_cluster(view_->databases());
    update_signal_table();
}

void ZelTrace::update_signal_table()
{
    const std::optional<CanFrame> frame = view_->current_message();
    if (!frame || signal_dock_->isHidden()) {
        signal_dock_->table().set_can_data(nullptr);
        return;
    }
    if (view_->protocol() && frame->is_extended())
        signal_dock_->table().set_can_data(&*frame, candb_pgn_key(view_->protocol()->lookup_key(*frame)));
    else
        signal_dock_->table().set_can_data(&*frame);
}

void ZelTrace::show_signal_table(bool visible)
{
    signal_dock_->setVisible(visible);
    emit configuration_changed();
}

void ZelTrace::keyPressEvent(QKeyEvent* event)
{
    if (!view_->handle_key(*event))
        ZelDataWindow::keyPressEvent(event);
}

void register_trace_window()
{
    DataWindowType::append({
        .name = window_type,
        .menu_text = QT_TRANSLATE_NOOP("DataWindowType", "Trace"),
        .title = QT_TRANSLATE_NOOP("DataWindowType", "CAN Trace Window"),
        .description = QT_TRANSLATE_NOOP("DataWindowType", "View CAN Messages"),
        .icon = ":/icons/window_trace.svg",
        .factory = make_data_window<ZelTrace>,
    });
}
