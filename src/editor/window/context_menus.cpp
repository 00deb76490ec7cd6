/*
 * Builds the right-click menus of text windows and of the message window. Entries are enabled,
 * checked and labelled while the menu is put together, and nothing updates them afterwards.
 * popup() returns at once, so a chosen entry runs long after the building function has ended; its
 * handler therefore holds copies of values and references only to longer-lived objects. Entries
 * that open a file hand the clicked line to DocumentArea, which parses it again.
 */
#include "editor/window/context_menus.h"

#include "editor/commands/command_interpreter.h"
#include "editor/commands/external_commands.h"
#include "editor/commands/file_reference.h"
#include "editor/view/editor_clipboard.h"
#include "editor/window/document_area.h"
#include "editor/window/text_rules.h"

#include <QMenu>

using namespace text_rules;

namespace {

// Widths from 1 to this one are always listed; the custom width gets an entry of its own only
// above it.
constexpr int widest_listed_tab = 8;

// The labels are only marked for translation here. Their context has to match the class name,
// because add_special_entries() looks them up with the tr() of ContextMenus.
constexpr struct {
    const char* label;
    const char* command;
} calculations[] = {
    {QT_TRANSLATE_NOOP("ContextMenus", "Block-Sum"), "block-sum()"},
    {QT_TRANSLATE_NOOP("ContextMenus", "Block-Sum (Comma)"), "block-sum-de()"},
    {QT_TRANSLATE_NOOP("ContextMenus", "Curve Fitting (Linear)"), "curve-fitting-linear()"},
    {QT_TRANSLATE_NOOP("ContextMenus", "Curve Fitting (Exponential)"), "curve-fitting-exponential()"},
    {QT_TRANSLATE_NOOP("ContextMenus", "Curve Fitting (1/x)"), "curve-fitting-reciprocal()"},
    {QT_TRANSLATE_NOOP("ContextMenus", "Curve Fitting (Quadratic)"), "curve-fitting-quadratic()"},
};

// The menu must live on the heap, since it stays open after its builder returns. It deletes itself
// on closing, and its parent window deletes it if that goes first.
QMenu& create_menu(QWidget& window)
{
    auto* menu = new QMenu(&window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return *menu;
}

/// An entry that calls a member of the text.
template <class Member, class... Arguments>
QAction* add_entry(QMenu& menu, const QString& label, bool enabled, TvaEditorIO& text, Member member,
                   Arguments... arguments)
{
    // The text is also the context of the connection, which ends with it, so the captured
    // reference is not used after the text is gone. The arguments are captured by value, because
    // the caller's variables no longer exist when the entry is chosen.
    QAction* action = menu.addAction(label, &text, [&text, member, arguments...] { (text.*member)(arguments...); });
    action->setEnabled(enabled);
    return action;
}

void set_check_mark(QAction* action, bool checked)
{
    // Setting the mark emits toggled but not triggered, so it does not run the entry.
    action->setCheckable(true);
    action->setChecked(checked);
}

/// How a menu names the file of a reference; empty without one.
QString quoted_path(const std::optional<FileReference>& reference)
{
    // A menu takes a single & as the mark of a shortcut key, so a&b.c is written as a&&b.c to
    // appear unchanged.
    return reference ? '"' + QString(reference->path).replace('&', "&&") + '"' : QString();
}

} // namespace

ContextMenus::ContextMenus(DocumentArea& documents, ExternalCommands& commands, CommandInterpreter& interpreter)
    : documents_(documents), commands_(commands), interpreter_(interpreter), file_commands_(commands, interpreter)
{
}

void ContextMenus::display_context_menu_document_window(TvaEditorIO& text, const QPoint& position)
{
    QMenu& menu = create_menu(*text.window());
    add_entry(menu, tr("Cut"), has_block(text), text, &TvaEditorIO::cut);
    add_entry(menu, tr("Copy"), has_block(text), text, &TvaEditorIO::copy);
    add_entry(menu, tr("Paste"), writable(text) && clipboard_block(), text, &TvaEditorIO::paste);
    menu.addSeparator();
    add_entry(menu, tr("Undo"), undoable(text), text, &TvaEditorIO::execute_command, "undo()");
    menu.addSeparator();
    // One copy of the line serves both the label and the jump, so the entry opens the file it
    // names even if the cursor moves.
    const QByteArray line = text.cursor_line_text();
    add_jump_entry(menu, tr("Load"), quoted_path(extract_filename_and_linenumber(line)), line);
    menu.addAction(tr("Diff to disk file"), &text, [this] { interpreter_.exec_command("diff"); })
        ->setEnabled(undoable(text));
    menu.addSeparator();
    add_special_entries(*menu.addMenu(tr("Special")), text);
    file_commands_.add_menus(menu, text);
    menu.addSeparator();
    // The check mark shows the present state, while the entry carries the opposite value, so that
    // choosing it switches the display over.
    const bool crosshair = text.display_crosshair();
    const bool shaded = text.display_shaded_lines();
    set_check_mark(add_entry(menu, tr("Crosshair"), true, text, &TvaEditorIO::set_display_crosshair, !crosshair),
                   crosshair);
    set_check_mark(add_entry(menu, tr("Shaded Lines"), true, text, &TvaEditorIO::set_display_shaded_lines, !shaded),
                   shaded);
    menu.addSeparator();
    add_entry(menu, tr("Save"), savable(text), text, &TvaEditorIO::save_text);
    // Closes the widget around the text, not just the text itself.
    menu.addAction(tr("Close"), text.parentWidget(), &QWidget::close);
    menu.popup(text.mapToGlobal(position));
}

void ContextMenus::display_context_menu_message_window(TvaEditorIO& messages, const QPoint& position)
{
    const QByteArray line = messages.cursor_line_text();
    const auto reference = extract_filename_and_linenumber(line);
    const QString file = quoted_path(reference);
    const QString place =
        reference && reference->line > 0 ? file + " : " + QString::number(reference->line) : QString();

    QMenu& menu = create_menu(*messages.window());
    add_entry(menu, tr("Copy"), has_block(messages), messages, &TvaEditorIO::copy);
    add_entry(menu, tr("Clear"), messages.line_count() > 1, messages, &TvaEditorIO::clear);
    add_jump_entry(menu, tr("Goto"), place, line);
    add_jump_entry(menu, tr("Load"), file, line);
    menu.addAction(tr("Stop"), &commands_, &ExternalCommands::external_command_stop)
        ->setEnabled(commands_.is_running());
    menu.addAction(tr("Close"), &messages, [this, &messages] {
        messages.hide();
        // Activating the text that is already active emits no change, but it starts the timer that
        // gives the keyboard focus back to that text. Without an active text nothing receives the
        // focus.
        documents_.activate(documents_.active());
    });
    menu.popup(messages.mapToGlobal(position));
}

/// Disabled without a target.
void ContextMenus::add_jump_entry(QMenu& menu, const QString& label, const QString& target, const QByteArray& line)
{
    const QString text = target.isEmpty() ? label : label + ' ' + target;
    menu.addAction(text, &documents_, [this, line] { documents_.jump_to_message_line(line); })
        ->setEnabled(!target.isEmpty());
}

void ContextMenus::add_special_entries(QMenu& menu, TvaEditorIO& text) const
{
    // Entries for the whole text need only a writable text; those for a selection need a writable
    // block as well.
    const bool editable = writable(text);
    const bool block = has_writable_block(text);
    add_entry(menu, tr("Sort lines ascending"), editable, text, &TvaEditorIO::sort_lines, true);
    add_entry(menu, tr("Sort lines descending"), editable, text, &TvaEditorIO::sort_lines, false);
    menu.addSeparator();
    add_entry(menu, tr("Selection to upper case"), block, text, &TvaEditorIO::convert_selection_to_upper_case);
    add_entry(menu, tr("Selection to lower case"), block, text, &TvaEditorIO::convert_selection_to_lower_case);
    menu.addSeparator();
    add_entry(menu, tr("Convert tabs to spaces"), editable, text, &TvaEditorIO::remove_tabs);
    add_entry(menu, tr("Convert spaces to tabs"), editable, text, &TvaEditorIO::insert_tabs);
    add_tab_width_entries(*menu.addMenu(tr("Set tabwidth")), text);
    menu.addSeparator();
    add_entry(menu, tr("Insert box comment"), block, text, &TvaEditorIO::insert_block_comment, false);
    add_entry(menu, tr("Insert line comment"), block, text, &TvaEditorIO::insert_block_comment, true);
    add_entry(menu, tr("Remove comment"), block, text, &TvaEditorIO::remove_block_comment);
    for (const auto& [label, command] : calculations)
        add_entry(menu, tr(label), block, text, &TvaEditorIO::execute_command, command);
}

void ContextMenus::add_tab_width_entries(QMenu& menu, TvaEditorIO& text) const
{
    // Widths can be chosen even in a text that is not writable. The mark goes to the entry that
    // equals the text's present width; if no listed width does, none is marked.
    const auto add_width = [&](const QString& label, int width) {
        set_check_mark(add_entry(menu, label.arg(width), true, text, &TvaEditorIO::change_tabwidth, width),
                       width == text.tab_width());
    };
    for (int width = 1; width <= widest_listed_tab; ++width)
        add_width(" %1 ", width);
    // A custom width of 12 adds the entry N(12). One of 5 is already in the list above and would
    // appear twice.
    if (interpreter_.custom_tab_width() > widest_listed_tab)
        add_width(" N(%1)", interpreter_.custom_tab_width());
}
