// The menu bar and the tool bar of the main window, and when their entries are enabled.

#include "editor/view/command_line.h"
#include "editor/view/tool_buttons.h"
#include "editor/window/document_area.h"
#include "editor/window/main_window.h"
#include "editor/window/text_options.h"
#include "editor/window/text_rules.h"

#include <QComboBox>
#include <QMenuBar>
#include <QToolBar>

using namespace text_rules;

namespace {

constexpr int max_listed_texts = 11;
constexpr int narrowest_field = 90;
/// Room behind the command line, without which its frame seems to run on under the window's border.
constexpr int bar_end_margin = 6;

QAction* add_button(QToolBar& bar, const char* icon, const QString& text, const QString& status_text)
{
    QAction* action = bar.addAction(QIcon(icon), text);
    action->setStatusTip(status_text);
    return action;
}

} // namespace

// Registers an action for update_actions(). One that is not registered, such as New Text or Load,
// stays usable without a text. The rule "always" still means that a text must be open, since no
// rule is asked without one.
void TvaMain::enable_when(QAction* action, TextRule rule)
{
    action_rules_.emplace_back(action, rule);
}

// The lambda keeps the bare pointer to the command, so the string must live as long as the action.
// A literal does; the buffer of a temporary would not.
void TvaMain::bind_command(QAction* action, const char* command, Target target, TextRule rule)
{
    connect(action, &QAction::triggered, this, [this, command, target] { send_command(command, target); });
    enable_when(action, rule);
}

void TvaMain::build_file_menu()
{
    QMenu& menu = *menuBar()->addMenu(tr("&File"));
    // Refreshes the entries just before they are seen. Their shortcuts also work while the menu is
    // shut, and a disabled action ignores its key, so those depend on the refreshes that
    // update_text_state() makes in between.
    connect(&menu, &QMenu::aboutToShow, this, &TvaMain::update_actions);
    menu.addAction(tr("&New Text"), documents_, &DocumentArea::new_text, tr("Ctrl+N"));
    menu.addSeparator();
    menu.addAction(tr("Load"), documents_, &DocumentArea::load, tr("Ctrl+L"));
    menu.addSeparator();
    enable_when(menu.addAction(tr("&Save"), documents_, &DocumentArea::save, tr("Ctrl+S")), savable);
    enable_when(menu.addAction(tr("Save All"), documents_, &DocumentArea::save_all), always);
    enable_when(menu.addAction(tr("Save &As"), documents_, &DocumentArea::save_as, tr("Ctrl+A")), always);
    menu.addSeparator();
    menu.addAction(tr("Printer setup"), this, &TvaMain::printer_setup);
    enable_when(menu.addAction(tr("Print"), this, &TvaMain::print), always);
    menu.addSeparator();
    enable_when(menu.addAction(tr("Close Text"), documents_, &DocumentArea::close_text, tr("Ctrl+F4")), always);
    menu.addAction(tr("Save Session in current Directory"), this, &TvaMain::save_config_in_working_directory);
    // Goes through closeEvent() like the window's own button, so modified texts are asked about
    // here too.
    menu.addAction(tr("&Quit"), this, &QWidget::close, tr("Alt+F4"));
}

void TvaMain::build_edit_menus()
{
    QMenu& edit = *menuBar()->addMenu(tr("&Edit"));
    // The key is set on the action itself, so the enabling rule and the target bind the key just
    // as they do the menu entry.
    const auto add = [&](const QString& label, const QString& key, const char* command, Target target, TextRule rule) {
        QAction* action = edit.addAction(label);
        action->setShortcut(key);
        bind_command(action, command, target, rule);
    };
    add(tr("U&ndo"), tr("Ctrl+Z"), "undo()", Target::focused_text_or_messages, undoable);
    edit.addSeparator();
    add(tr("Mark &Block"), tr("Alt+B"), "block-mark()", Target::focused_text_or_messages, always);
    add(tr("Mark &Line"), tr("Alt+L"), "block-mark-line()", Target::focused_text_or_messages, always);
    add(tr("&Unmark"), tr("Alt+U"), "block-unmark()", Target::focused_text_or_messages, has_block);
    // From here on the commands change the text. Their target leaves out the message window, which
    // is view-only, whereas undo and marking above accept it.
    add(tr("Block &Copy"), tr("Alt+C"), "block-copy()", Target::focused_text, has_writable_block);
    add(tr("Block &Move"), tr("Alt+M"), "block-move()", Target::focused_text, has_writable_block);
    add(tr("Block &Delete"), tr("Alt+D"), "block-delete()", Target::focused_text, has_writable_block);

    QMenu& find = *menuBar()->addMenu(tr("Sea&rch"));
    enable_when(find.addAction(tr("&Search"), this, &TvaMain::search, tr("Alt+F3")), always);
    enable_when(find.addAction(tr("Search/Replace"), this, &TvaMain::search_replace), writable);

    for (const QMenu* menu : {&edit, &find})
        connect(menu, &QMenu::aboutToShow, this, &TvaMain::update_actions);
}

void TvaMain::build_options_menu()
{
    QMenu& menu = *menuBar()->addMenu(tr("&Options"));
    for (const TextOption& option : text_options) {
        // The lambdas refer to the table's entry, not to the loop variable, so the table must stay
        // in place as long as the window. The new value is the opposite of what the text reports,
        // not of the check mark, which may belong to a text that was active earlier.
        QAction* action = menu.addAction(tr(option.label), this, [this, &option] {
            if (TvaEditorIO* text = documents_->active())
                (text->*option.set)(!(text->*option.get)());
        });
        action->setCheckable(true);
        enable_when(action, always);
        // The mark is read from the active text at each opening, as another text may have become
        // active since.
        connect(&menu, &QMenu::aboutToShow, this, [this, action, &option] {
            const TvaEditorIO* text = documents_->active();
            action->setChecked(text && (text->*option.get)());
        });
    }
    menu.addSeparator();
    menu.addAction(tr("Global Settings"), this, &TvaMain::show_config_dialog);
}

void TvaMain::build_window_menu()
{
    QMenu& menu = *menuBar()->addMenu(tr("&Window"));
    connect(&menu, &QMenu::aboutToShow, this, [this, &menu] { update_window_menu(menu); });
    menu.addAction(tr("Document List"), this, &TvaMain::show_document_list);
    menu.addAction(tr("Message Window"), this, &TvaMain::show_message_window);
    menu.addSeparator();
    next_text_ = menu.addAction(tr("Next Text"), documents_, &DocumentArea::text_next);
    previous_text_ = menu.addAction(tr("Previous Text"), documents_, &DocumentArea::text_prev);
    menu.addSeparator();
    menu.addAction(tr("Tile"), documents_, &QMdiArea::tileSubWindows);
    menu.addAction(tr("Cascade"), documents_, &QMdiArea::cascadeSubWindows);
    // The open texts are listed below this line. update_window_menu() appends them at the end, so
    // a fixed entry added after this would stand above them and below the separator.
    menu.addSeparator();

    menuBar()->addSeparator();
    menuBar()->addMenu(tr("&Help"))->addAction(tr("&About"), this, &TvaMain::about, tr("Ctrl+H"));
}

void TvaMain::update_window_menu(QMenu& menu)
{
    // The entries of the last opening go first, and deleting an action also takes it out of the
    // menu. exchange() leaves the member empty, so no dangling pointers remain in it.
    qDeleteAll(std::exchange(listed_texts_, {}));
    for (TvaEditorIO* text : documents_->texts().mid(0, max_listed_texts)) {
        // A single & would mark a shortcut letter and vanish: "a&b.txt" is passed as "a&&b.txt"
        // and shown with one &.
        const QString label = text->path().replace('&', "&&") + (text->is_modified() ? " *" : "");
        // With the text as context the connection ends when the text is deleted, so an entry that
        // outlives its text does nothing.
        listed_texts_.append(menu.addAction(label, text, [this, text] { documents_->activate(text); }));
    }
    // With 11 texts all are listed; with 12 the first 11 appear, and "..." opens the document list
    // for the rest.
    if (documents_->texts().size() > max_listed_texts)
        listed_texts_.append(menu.addAction("...", this, &TvaMain::show_document_list));
}

void TvaMain::build_tool_bar()
{
    QToolBar& bar = *addToolBar(tr("Tool Bar"));
    bar.setObjectName("tool_bar");
    bar.setIconSize({16, 16});
    // It holds the command line, and no menu entry would bring it back.
    bar.toggleViewAction()->setVisible(false);
    // A shared button brings its icon, command and rule with it; the target is chosen here.
    const auto add_shared = [&](const ToolButton& button, Target target) {
        bind_command(button.add_to(bar), button.command, target, button.is_enabled);
    };
    const auto add_block_button = [&](const char* icon, const QString& text, const QString& tip, const char* command) {
        bind_command(add_button(bar, icon, text, tip), command, Target::focused_text, has_writable_block);
    };

    connect(tool_buttons::load.add_to(bar), &QAction::triggered, documents_, &DocumentArea::load);
    QAction* save = add_button(bar, ":/icons/editor_save.svg", tr("Save"), tr("Save current text"));
    connect(save, &QAction::triggered, documents_, &DocumentArea::save);
    enable_when(save, savable);
    bar.addSeparator();
    add_shared(tool_buttons::mark_block, Target::focused_text_or_messages);
    add_shared(tool_buttons::mark_line, Target::focused_text_or_messages);
    add_shared(tool_buttons::unmark_block, Target::focused_text_or_messages);
    add_block_button(":/icons/editor_block_move.svg", tr("Move block"), tr("Move block to cursor position"),
                     "block-move()");
    add_block_button(":/icons/editor_block_copy.svg", tr("Copy block"), tr("Copy block to cursor position"),
                     "block-copy()");
    add_block_button(":/icons/editor_block_delete.svg", tr("Delete block"), tr("Delete block from text"),
                     "block-delete()");
    bar.addSeparator();
    // Bookmarks work on the active text wherever the focus is, unlike the block commands, which
    // need it in the text.
    add_shared(tool_buttons::previous_bookmark, Target::active_text);
    add_shared(tool_buttons::next_bookmark, Target::active_text);
    add_shared(tool_buttons::toggle_bookmark, Target::active_text);
    bar.addSeparator();
    // Has no entry among the rules, because it depends on a running command and not on a text.
    // update_actions() handles it separately.
    stop_command_ = add_button(bar, ":/icons/editor_stop.svg", tr("Stop Command"), tr("Stop Command"));
    connect(stop_command_, &QAction::triggered, &commands_, &ExternalCommands::external_command_stop);
    add_tool_bar_fields(bar);
}

void TvaMain::add_tool_bar_fields(QToolBar& bar)
{
    file_type_ = add_file_type_box(bar);
    add_field_label(bar, tr("Mode:"));
    file_mode_ = new QComboBox(&bar);
    file_mode_->setObjectName("file_mode");
    // A click on the box leaves the focus in the text, without which the commands aimed at the
    // focused text would find no target afterwards.
    file_mode_->setFocusPolicy(Qt::NoFocus);
    // The order counts: update_actions() falls back to index 0, which is unix_lines.
    for (const FileMode mode : {FileMode::unix_lines, FileMode::dos_lines, FileMode::binary})
        file_mode_->addItem(name_of(mode));
    bar.addWidget(file_mode_);
    add_field_label(bar, tr("CMD:"));
    bar.addWidget(command_line_);
    bar.setContentsMargins(0, 0, bar_end_margin, 0);
    // In a narrow window these give way, or the command line would drop off the bar.
    file_type_->setMinimumWidth(narrowest_field);
    command_line_->setMinimumWidth(narrowest_field);

    const auto pass_choice = [this](const QComboBox* box, void (TvaEditorIO::*setter)(const QString&)) {
        // textActivated() comes from a choice of the user, not from setCurrentIndex(), so the
        // refresh in update_actions() does not call the setter again.
        connect(box, &QComboBox::textActivated, this, [this, setter](const QString& name) {
            if (TvaEditorIO* text = documents_->active())
                (text->*setter)(name);
            // Sets the boxes to what the text now reports, which need not be the name that was
            // chosen.
            update_actions();
        });
    };
    pass_choice(file_type_, &TvaEditorIO::set_file_type);
    pass_choice(file_mode_, &TvaEditorIO::set_file_mode);
}

// Brings all actions and both boxes in line with the active text. It uses members that the window
// menu and the tool bar create, so it must not run before both are built.
void TvaMain::update_actions()
{
    const TvaEditorIO* text = documents_->active();
    for (const auto& [action, rule] : action_rules_)
        action->setEnabled(text && rule(*text));
    next_text_->setEnabled(documents_->texts().size() > 1);
    previous_text_->setEnabled(documents_->texts().size() > 1);
    stop_command_->setEnabled(commands_.is_running());

    update_file_type_box(*file_type_, text);
    file_mode_->setEnabled(text != nullptr);
    // findText() gives -1 for a name that is not in the box, which would leave it blank; max()
    // turns that into 0, the entry also shown when no text is open.
    file_mode_->setCurrentIndex(text ? std::max(file_mode_->findText(text->file_mode_name()), 0) : 0);
}
