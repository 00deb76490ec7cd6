/*
 * Builds the context menu from the window's state at the moment fill() is called. Texts, check
 * marks and enabled states set here are fixed from then on, so a menu must be filled anew to show
 * later changes. fill() decides the order and hands each group to a helper, some of them with a
 * submenu. The lambdas hold the window pointer and not this object, so the menu may outlive it.
 */
#include "widgets/graph/graph_context_menu.h"

#include "widgets/font_size_menu.h"
#include "widgets/graph/graph_signal.h"
#include "widgets/graph/graph_window.h"

#include <QMenu>

namespace {

/// Adds a checkable entry that calls a setter of the window with `value`.
template <class Value>
QAction* add_choice(QMenu& menu, const QString& text, bool checked, QGraphWindow* window,
                    void (QGraphWindow::*setter)(Value), Value value)
{
    // The value is copied when the menu is built. With the window as context object, Qt drops the
    // connection when the window is destroyed.
    QAction* action = menu.addAction(text, window, [=] { (window->*setter)(value); });
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

void QGraphContextMenu::fill(QMenu& menu) const
{
    add_commands(menu);
    // Without curves the submenu would be empty.
    if (!window_->curves().empty())
        add_signal_properties(*menu.addMenu(tr("Signal Properties")));
    add_signal_modes(*menu.addMenu(tr("Signal Mode")));
    add_draw_modes(*menu.addMenu(tr("Draw Mode")));
    add_font_size_menu(menu, window_->font_size(), [window = window_](int points) { window->set_font_size(points); });
    menu.addSeparator();
    menu.addAction(tr("Screenshot to Clipboard"), window_, &QGraphWindow::make_screenshot_clipboard);
    menu.addAction(tr("Screenshot to File"), window_, &QGraphWindow::make_screenshot_file);
}

void QGraphContextMenu::add_commands(QMenu& menu) const
{
    const auto selected = window_->selected_curves().size();
    // With nothing selected the commands are worded for all signals: 0 gives the first text, 1 the
    // second, 2 or more the third.
    const auto by_selection = [selected](const QString& none, const QString& one, const QString& several) {
        return selected == 0 ? none : selected == 1 ? one : several;
    };
    const bool offline = !window_->is_online();

    menu.addAction(by_selection(tr("Delete all Signals"), tr("Delete selected Signal"), tr("Delete selected Signals")),
                   window_, &QGraphWindow::delete_selected_signals)
        ->setEnabled(offline);
    // These actions belong to the window; adding them does not make the menu their owner.
    menu.addAction(window_->undo_action());
    menu.addAction(window_->redo_action());
    menu.addAction(by_selection(tr("Fit all Signals"), tr("Fit selected Signal"), tr("Fit selected Signals")), window_,
                   &QGraphWindow::fit);
    menu.addAction(tr("Set Color of selected Signals"), window_, &QGraphWindow::set_color_of_selected_signals)
        ->setEnabled(selected > 0);

    // Both entries show the present state but pass on its opposite: with the grid on, the entry is
    // checked and a click calls set_grid(false).
    const bool grid = window_->grid();
    const bool cursors = window_->cursor_mode();
    add_choice(menu, tr("Grid"), grid, window_, &QGraphWindow::set_grid, !grid);
    add_choice(menu, tr("Cursor Mode"), cursors, window_, &QGraphWindow::set_cursor_mode, !cursors)
        ->setEnabled(offline);
}

void QGraphContextMenu::add_signal_properties(QMenu& menu) const
{
    for (const QGraphSignal* signal : window_->curves()) {
        // A menu takes a single '&' as the mark of a shortcut key, so "A&B" has to be passed as
        // "A&&B".
        const QString text = QString(signal->name()).replace(QLatin1Char('&'), QLatin1String("&&"));
        // The id is captured instead of the signal pointer, which could dangle if the signal were
        // deleted while the menu is open.
        menu.addAction(text, window_, [window = window_, id = signal->id()] { window->show_properties_dialog(id); });
    }
}

void QGraphContextMenu::add_signal_modes(QMenu& menu) const
{
    const std::pair<QString, QGraphSignalMode> entries[] = {
        {tr("Separate Y-Axis"), QGraphSignalMode::separate},
        {tr("Overlapped Y-Axis"), QGraphSignalMode::overlapped},
        {tr("Common Y-Axis"), QGraphSignalMode::common},
    };
    // No action group is involved: the comparison alone makes sure that at most one entry is
    // checked.
    for (const auto& [text, mode] : entries)
        add_choice(menu, text, mode == window_->signal_mode(), window_, &QGraphWindow::set_signal_mode, mode);
}

void QGraphContextMenu::add_draw_modes(QMenu& menu) const
{
    const std::pair<QString, QGraphDrawMode> entries[] = {
        {tr("Continuous Line"), QGraphDrawMode::continuous_line},
        {tr("Connect Samples"), QGraphDrawMode::connect_samples},
        {tr("Digital"), QGraphDrawMode::digital},
        {tr("Bars"), QGraphDrawMode::bars},
        {tr("Dots"), QGraphDrawMode::dots},
    };
    // If this is a mode without an entry, such as QGraphDrawMode::none, nothing is checked.
    const QGraphDrawMode current = window_->common_draw_mode();
    for (const auto& [text, mode] : entries)
        add_choice(menu, text, mode == current, window_, &QGraphWindow::set_draw_mode_of_selected, mode);
}
