// The trace window's context menu.

#include "core/data_window/tool_bar.h"
#include "widgets/prompts.h"
#include "windows/trace/message_view.h"
#include "windows/trace/trace.h"
#include "windows/trace/trace_header.h"
#include "windows/trace/trace_logging.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>

namespace {

// The check mark only displays `checked`; `toggle` has to change the state itself. Setting the
// mark does not call it, as it is connected to the triggering of the entry.
template <class Toggle>
void add_checked_entry(QMenu& menu, const QString& text, bool checked, Toggle toggle)
{
    QAction* action = menu.addAction(text, toggle);
    action->setCheckable(true);
    action->setChecked(checked);
}

/// Keeps an ampersand in a name from becoming a shortcut.
QString entry_text(QString name)
{
    // "A&B" becomes "A&&B", which the menu displays as "A&B".
    return name.replace('&', "&&");
}

} // namespace

// The menu is built anew on each call, so its check marks and enabled entries match the window's
// state at that moment and need no updating later.
void ZelTrace::show_context_menu(const QPoint& position)
{
    QMenu menu;
    menu.addAction(tr("Properties"), this, &ZelTrace::open_properties_dialog)->setEnabled(!is_running());
    menu.addAction(tr("Clear"), view_, &ZelMessageView::clear);
    add_workspace_action(menu);
    add_channel_menu(menu);
    menu.addSeparator();
    add_selection_entries(menu);
    menu.addSeparator();
    add_mode_entries(menu);
    menu.addSeparator();
    add_column_menu(menu);
    user_prompts().run_menu(menu, position);
}

// Mirrors the channel box of the window. The entries stay visible during a measurement, but the
// submenu is disabled.
void ZelTrace::add_channel_menu(QMenu& menu)
{
    QMenu& channels = *menu.addMenu(tr("CAN Channel"));
    channels.setEnabled(!is_running());
    // Starts at 1, so the first item of the box is not offered; with fewer than two items the
    // submenu stays empty.
    for (int index = 1; index < channel_combo_->count(); ++index) {
        // The index is captured by value, because the loop variable has changed by the time the
        // entry is chosen.
        add_checked_entry(channels, entry_text(channel_combo_->itemText(index)),
                          index == channel_combo_->currentIndex(), [this, index] { combo_selection_changed(index); });
    }
}

void ZelTrace::add_selection_entries(QMenu& menu)
{
    const bool offline = !is_running();
    // While the window runs, the selected rows are not even counted, and the entries that need a
    // selection are disabled.
    const bool has_selection = offline && view_->rows().selected_count() > 0;
    // The receiver's type is left open, because the entries call the window, its view and its
    // logging object.
    const auto add = [&menu](const QString& text, bool enabled, auto* receiver, auto slot) {
        menu.addAction(text, receiver, slot)->setEnabled(enabled);
    };
    add(tr("Copy Selected Messages to Clipboard"), has_selection, this, &ZelTrace::copy_selected_messages_to_clipboard);
    add(tr("Copy All Messages to Clipboard"), offline, this, &ZelTrace::copy_all_messages_to_clipboard);
    add(tr("Log to File Settings"), offline, logging_.get(), &TraceLogging::show_log_to_file_dialog);
    add(tr("Filter out Selected Id's"), has_selection, view_, &ZelMessageView::add_selected_identifiers_to_filter);
    add(tr("Clear Selection"), has_selection, view_, &ZelMessageView::deselect_all);
}

// The first five entries stand for buttons of the window. Timing analysis has no button here, so
// its entry changes the member directly.
void ZelTrace::add_mode_entries(QMenu& menu)
{
    add_button_entry(menu, tr("Pause"), *pause_button());
    add_button_entry(menu, tr("Delta t"), *delta_button_);
    add_button_entry(menu, tr("Scroll Mode"), *mode_button_);
    add_button_entry(menu, tr("CAN Database Mode"), *candb_button_);
    add_button_entry(menu, tr("Show Only Selected Messages"), *display_filter_button_);
    add_checked_entry(menu, tr("Enable Timing Analysis (experimental)"), timing_analysis_, [this] {
        // The new value is derived from the member and not from the entry, and the signal then
        // reports the changed setting.
        timing_analysis_ = !timing_analysis_;
        emit configuration_changed();
    });
}

// Lists the extra columns of the message type as well, since it goes by the header's own count.
void ZelTrace::add_column_menu(QMenu& menu)
{
    QMenu& columns = *menu.addMenu(tr("Columns"));
    TraceHeader& header = view_->header();
    for (int section = 0; section < header.count(); ++section) {
        // The header is captured by reference, which refers to the view's object and not to a
        // local one, while the section is copied. A column that is shown again gets its former
        // width from the header.
        add_checked_entry(columns, entry_text(header.label(section).trimmed()), header.column_visible(section),
                          [&header, section] { header.toggle_column_visibility(section); });
    }
}

// Replaces the clipboard's text. The menu offers this only while the window is not running and at
// least one row is selected.
void ZelTrace::copy_selected_messages_to_clipboard()
{
    QGuiApplication::clipboard()->setText(view_->clipboard_text(TraceRowChoice::selected));
}

// Needs no selection, but the menu likewise offers it only while the window is not running.
void ZelTrace::copy_all_messages_to_clipboard()
{
    QGuiApplication::clipboard()->setText(view_->clipboard_text(TraceRowChoice::all));
}
