#include "windows/scope/scope.h"

#include "core/data_window/data_window_type.h"
#include "core/data_window/tool_bar.h"
#include "widgets/graph/graph_x_axis.h"
#include "windows/scope/graph_measured_signal.h"
#include "windows/scope/scope_graph.h"

#include <QAction>
#include <QUndoStack>

namespace {

constexpr char window_type[] = "Scope";
constexpr int default_update_rate_ms = 50;
constexpr QSize initial_size(600, 300);
constexpr double history_seconds = 300;
constexpr int time_divisions = 10;

template <class Mode>
struct ModeButton {
    Mode mode;
    const char* icon;
    const char* tip;
};

constexpr ModeButton<QGraphDrawMode> draw_modes[] = {
    {QGraphDrawMode::continuous_line, "scope_graph",
     QT_TRANSLATE_NOOP("ZelScope", "<p><h3>Graph Mode</h3>Draw signals without sample markers.</p>")},
    {QGraphDrawMode::connect_samples, "scope_connect",
     QT_TRANSLATE_NOOP("ZelScope", "<p><h3>Connect Mode</h3>Draw a marker for each sample and connect it.</p>")},
    {QGraphDrawMode::digital, "scope_digital",
     QT_TRANSLATE_NOOP(
         "ZelScope",
         "<p><h3>Digital Mode</h3>Connect samples with rectangular lines - useful for digital signals.</p>")},
    {QGraphDrawMode::bars, "scope_bars",
     QT_TRANSLATE_NOOP("ZelScope", "<p><h3>Bar Mode</h3>Draw the marker for the sample and a line down to zero.</p>")},
    {QGraphDrawMode::dots, "scope_dots",
     QT_TRANSLATE_NOOP("ZelScope",
                       "<p><h3>Dot Mode</h3>Draw only the marker for each sample without connecting them.</p>")},
};

constexpr ModeButton<QGraphSignalMode> signal_modes[] = {
    {QGraphSignalMode::overlapped, "scope_own_scale",
     QT_TRANSLATE_NOOP("ZelScope", "<p><h3>Individual Y-Scales</h3>Each signal has its own scaling. Select one or more "
                                   "signals to display their y-axes.</p>")},
    {QGraphSignalMode::common, "scope_common_scale",
     QT_TRANSLATE_NOOP("ZelScope", "<p><h3>Common Y-Scale</h3>All signals are scaled to the same min/max values.</p>")},
    {QGraphSignalMode::separate, "scope_separate",
     QT_TRANSLATE_NOOP("ZelScope", "<p><h3>Separate Diagrams</h3>Each signal is drawn in its own area.</p>")},
};

} // namespace

ZelScope::ZelScope(QWidget* parent) : ZelDataWindow(window_type, parent), graph_(new ZelGraphWindow(this))
{
    set_help_id("GraphicWindow");
    set_update_rate(default_update_rate_ms);
    set_main_widget(graph_);
    enable_file_output();
    create_tool_bar();

    connect(&signal_list_, &ZelSignalDisplayList::signal_list_changed, this, &ZelScope::signal_list_changed);
    connect(&signal_list_, &ZelSignalDisplayList::entry_removed, this, &ZelScope::remove_curve);
    connect(graph_, &ZelGraphWindow::selection_has_changed, this, &ZelScope::state_changed);
    connect(graph_, &ZelGraphWindow::appearance_changed, this, &ZelScope::settings_changed);
    connect(graph_, &ZelGraphWindow::grid_mode_has_changed, this, &ZelScope::settings_changed);
    connect(graph_, &ZelGraphWindow::signal_mode_has_changed, this, &ZelScope::settings_changed);

    resize(initial_size);
    update_xscale();
}

/// A button of which `state_changed` decides whether it is down.
template <class Choose>
QToolButton* ZelScope::add_choice_button(const char* icon, const char* tip, Choose choose)
{
    QToolButton* button = toolbar().add_button(icon, tr(tip), this, [this, choose] {
        choose();
        settings_changed();
    });
    button->setCheckable(true);
    return button;
}

void ZelScope::create_tool_bar()
{
    for (const auto& button : draw_modes) {
        draw_mode_buttons_[button.mode] = add_choice_button(
            button.icon, button.tip, [this, mode = button.mode] { graph_->set_draw_mode_of_selected(mode); });
    }
    toolbar().add_separator();
    grid_button_ = toolbar().add_toggle("scope_grid", tr("<p><h3>Grid Mode</h3>Toggles the grid on and off.</p>"),
                                        graph_, &QGraphWindow::set_grid);
    toolbar().add_separator();
    toolbar().add_button("scope_fit",
                         tr("<p><h3>Fit</h3>Calculate the min/max value of the curve and fit it in its box.</p>"),
                         graph_, &QGraphWindow::fit);
    toolbar().add_separator();
    for (const auto& button : signal_modes) {
        signal_mode_buttons_[button.mode] =
            add_choice_button(button.icon, button.tip, [this, mode = button.mode] { graph_->set_signal_mode(mode); });
    }
    toolbar().add_separator();
    create_undo_buttons();
    toolbar().add_separator();
    create_standard_buttons();
}

void ZelScope::create_undo_buttons()
{
    const auto add = [this](const char* icon, const QString& tip, QAction* action, auto availability_changed) {
        QToolButton* button = toolbar().add_button(icon, tip, action, &QAction::trigger);
        button->setEnabled(false);
        action->setIcon(button->icon());
        connect(graph_->undo_stack(), availability_changed, button, &QToolButton::setEnabled);
    };
    add("scope_undo", tr("<p><h3>Undo</h3></p>"), graph_->undo_action(), &QUndoStack::canUndoChanged);
    add("scope_redo", tr("<p><h3>Redo</h3></p>"), graph_->redo_action(), &QUndoStack::canRedoChanged);
}

void ZelScope::state_changed()
{
    const QGraphDrawMode draw_mode = graph_->common_draw_mode();
    for (const auto& [mode, button] : draw_mode_buttons_)
        button->setChecked(mode == draw_mode);
    for (const auto& [mode, button] : signal_mode_buttons_)
        button->setChecked(mode == graph_->signal_mode());
    grid_button_->setChecked(graph_->grid());
}

void ZelScope::settings_changed()
{
    emit configuration_changed();
    state_changed();
}

void ZelScope::signal_list_changed()
{
    for (ZelScopeEntry* entry : signal_list_.entries()) {
        if (entry->signal() && !entry->graph_signal())
            add_curve(*entry);
    }
    settings_changed();
}

void ZelScope::add_curve(ZelScopeEntry& entry)
{
    auto owned = std::make_unique<QGraphMeasuredSignal>(graph_, entry);
    QGraphSignal* curve = owned.get();
    entry.set_graph_signal(curve);
    graph_->add_signal(std::move(owned), true);

    // The list is the context of these, so that they end before the graph and its curves go with the window.
    connect(curve, &QGraphSignal::activity_changed, &signal_list_, [this] { settings_changed(); });
    connect(curve, &QObject::destroyed, &signal_list_,
            [this, kept = entry.shared_from_this()] { signal_list_.remove_and_notify(kept.get()); });
}

void ZelScope::remove_curve(ZelSignalDisplayEntry* entry)
{
    if (QGraphSignal* curve = static_cast<ZelScopeEntry*>(entry)->graph_signal()) {
        curve->disconnect(&signal_list_);
        graph_->remove_signal(curve);
    }
}

void ZelScope::set_xscale(int milliseconds)
{
    if (milliseconds < 1)
        return;
    xscale_ms_ = milliseconds;
    update_xscale();
    emit configuration_changed();
}

void ZelScope::update_xscale()
{
    graph_->x_axis()->set_time_per_division(xscale_ms_ / 1000.0, time_divisions);
}

void ZelScope::startup()
{
    for (ZelScopeEntry* entry : signal_list_.entries())
        entry->clear();
    graph_->set_cursor_mode(false);
    graph_->x_axis()->set_range(graph_->x_axis()->range_width(), 0);
    update_xscale();
    graph_->set_online(true);
    signal_list_.subscribe_all();
    ZelDataWindow::startup();
}

void ZelScope::stop()
{
    ZelDataWindow::stop();
    graph_->set_online(false);
}

void ZelScope::update_signals()
{
    const auto entries = signal_list_.entries();
    if (!is_paused()) {
        double newest = 0;
        for (ZelScopeEntry* entry : entries) {
            newest = std::max(newest, entry->newest_time());
            entry->keep_reserve();
        }
        graph_->scroll_time(std::max(0.0, newest - graph_->x_axis()->upper()));

        // Not from the axis's right edge: that stands still in a window that was never shown, and may lie in the
        // future.
        for (ZelScopeEntry* entry : entries)
            entry->drop_samples_before(newest - history_seconds);
    }
    // After the drops, whose blocks the queues take again; during a pause they grow.
    keep_room();
}

void ZelScope::keep_room()
{
    for (ZelScopeEntry* entry : signal_list_.entries())
        entry->provision();
}

void register_scope_window()
{
    DataWindowType::append({
        .name = window_type,
        .menu_text = QT_TRANSLATE_NOOP("DataWindowType", "Scope"),
        .title = QT_TRANSLATE_NOOP("DataWindowType", "Scope Window"),
        .description = QT_TRANSLATE_NOOP("DataWindowType", "Watch Signals in graphic format"),
        .icon = ":/icons/window_scope.svg",
        .factory = make_data_window<ZelScope>,
    });
}
