/*
 * Joins the workspace, the document list, the message window, the status bar and the command line
 * by signals, and carries out the window-wide commands. Changes in the texts lead to
 * update_text_state(), which derives the title, the status bar and the enabled actions from the
 * active text. Editing commands pass through send_command(), which picks the widget by focus.
 * Closing runs through closeEvent(), where the order of settling, storing and closing the texts
 * matters.
 */
#include "editor/window/main_window.h"

#include "editor/settings/config_dialog.h"
#include "editor/view/command_line.h"
#include "editor/view/editor_clipboard.h"
#include "editor/view/editor_io.h"
#include "editor/view/editor_settings.h"
#include "editor/view/key_map.h"
#include "editor/view/print_dialog.h"
#include "editor/view/search_dialogs.h"
#include "editor/window/document_area.h"
#include "editor/window/document_list.h"
#include "editor/window/session.h"
#include "editor/window/startup.h"
#include "editor/window/status_bar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QWindow>

namespace {

constexpr QRect default_geometry(50, 50, 800, 800);
constexpr int desktop_margin = 20;
constexpr int default_list_width = 120;
constexpr int default_message_height = 180;
/// The workspace stretches from this to whatever the other panes leave.
constexpr int workspace_share = 100;
/// A command may leave something behind that is still writing.
constexpr int late_file_check_ms = 2000;

// Reads a stored rectangle and pulls it back onto the desktop, which may have become smaller since
// it was stored. The right and bottom edges come first, because moving them can push the left and
// top edges below 0, which the later steps then repair.
QRect geometry_on_desktop(const PnxConfigGroup& group)
{
    QRect geometry = group.read_rect("geometry", default_geometry);
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    const QPoint last_corner(desktop.width() - desktop_margin, desktop.height() - desktop_margin);
    // moveRight() keeps the size. On a desktop 1920 wide, a window 800 wide at x 1500 ends at
    // 2299, so its right edge moves to 1900 and its left edge to 1101.
    if (geometry.right() > desktop.width())
        geometry.moveRight(last_corner.x());
    if (geometry.bottom() > desktop.height())
        geometry.moveBottom(last_corner.y());
    // Reached also by a window wider than the desktop. With a width of 2500 on 1920, the step
    // above leaves the left edge at -599; it moves to 20, and setRight() then cuts the right edge
    // from 2519 to 1900, which shrinks the window to 1881.
    if (geometry.left() < 0) {
        geometry.moveLeft(desktop_margin);
        geometry.setRight(std::min(geometry.right(), last_corner.x()));
    }
    if (geometry.top() < 0) {
        geometry.moveTop(desktop_margin);
        geometry.setBottom(std::min(geometry.bottom(), last_corner.y()));
    }
    return geometry;
}

// The name as the title bars and the status bar show it, with stars around the path of a modified
// text. Null is allowed and gives the placeholder.
QString decorated_name(const TvaEditorIO* text)
{
    if (!text)
        return TvaMain::tr("<No Text>");
    return text->is_modified() ? "* " + text->path() + " *" : text->path();
}

// The dialogs are kept and shown without blocking, so one may be open already behind another
// window. show() alone would leave it there.
void present(QDialog& dialog)
{
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

} // namespace

TvaMain::TvaMain()
    : documents_(new DocumentArea(this)), document_list_(new TvaDocumentList(this)),
      message_window_(new TvaEditorIO(this)), status_bar_(new EditorStatusBar(this)),
      command_line_(new TvaCommandLine(this)), commands_(*this, log_, [this] { return message_window_->columns(); }),
      interpreter_(*documents_, commands_, log_), context_menus_(*documents_, commands_, interpreter_)
{
    setObjectName("TvaMain");
    setAcceptDrops(true);
    build_layout();
    build_file_menu();
    build_edit_menus();
    build_options_menu();
    build_window_menu();
    build_tool_bar();
    setStatusBar(status_bar_);
    setGeometry(geometry_on_desktop(settings_group("defaults")));

    connect_document_list();
    connect_message_window();
    connect_commands();
    connect(documents_, &DocumentArea::text_created, this, &TvaMain::connect_text);
    connect(documents_, &DocumentArea::texts_changed, this, &TvaMain::update_text_state);
    connect(documents_, &DocumentArea::active_changed, this, &TvaMain::update_text_state);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, drop_outdated_block_clipboard);

    // Needs the bars and connect_commands() done: it sets keys on next_text_, previous_text_ and
    // command_line_key_, which are null until then. update_text_state() likewise reaches the stop
    // action and both boxes of the tool bar.
    read_configuration();
    update_text_state();

    // The workspace appends the name of a maximized text to the title, where it stands already.
    create();
    // windowHandle() is null until create() has made the native window. Setting the title inside
    // its own change signal ends by itself, as the second call finds the title unchanged and emits
    // nothing.
    connect(windowHandle(), &QWindow::windowTitleChanged, this, [this] { windowHandle()->setTitle(caption_); });
}

TvaMain::~TvaMain()
{
    // The children report their end and the passing of the focus, and would do so to members that are gone.
    for (const QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void TvaMain::build_layout()
{
    auto* vertical = new QSplitter(Qt::Vertical, this);
    auto* horizontal = new QSplitter(Qt::Horizontal, vertical);
    horizontal->addWidget(document_list_);
    horizontal->addWidget(documents_);
    horizontal->setStretchFactor(horizontal->indexOf(documents_), 1);
    vertical->addWidget(message_window_);
    vertical->setStretchFactor(vertical->indexOf(horizontal), 1);
    // A pane that is dragged shut would count as visible, and not come back from the menu.
    horizontal->setChildrenCollapsible(false);
    vertical->setChildrenCollapsible(false);
    message_window_->setMinimumHeight(default_message_height / 4);
    setCentralWidget(vertical);

    const PnxConfigGroup& defaults = settings_group("defaults");
    const int message_height = defaults.read_bool("message_window_visible")
                                   ? defaults.read_int("message_window_height", default_message_height)
                                   : default_message_height;
    horizontal->setSizes({defaults.read_int("document_window_width", default_list_width), workspace_share});
    vertical->setSizes({workspace_share, message_height});
    document_list_->setVisible(defaults.read_bool("document_window_visible", true));
    message_window_->setVisible(defaults.read_bool("message_window_visible", true));
}

void TvaMain::store_layout() const
{
    // The geometry goes into two groups because it is read from two: the constructor takes
    // "defaults", restore_session() takes "global".
    settings_group("global").write_rect("geometry", geometry());
    PnxConfigGroup& defaults = settings_group("defaults");
    defaults.write_rect("geometry", geometry());
    defaults.write_string("working_directory", QDir::currentPath());
    // isHidden() tells whether the pane itself was hidden, whatever the state of the window around
    // it. A hidden pane has no useful width, so the one stored before is kept for when it is shown
    // again.
    if (!document_list_->isHidden())
        defaults.write_int("document_window_width", document_list_->width());
    defaults.write_bool("document_window_visible", !document_list_->isHidden());
    if (!message_window_->isHidden())
        defaults.write_int("message_window_height", message_window_->height());
    defaults.write_bool("message_window_visible", !message_window_->isHidden());
}

void TvaMain::connect_document_list()
{
    connect(document_list_, &TvaDocumentList::item_selected, documents_, &DocumentArea::select_text);
    connect(document_list_, &TvaDocumentList::text_up, documents_, &DocumentArea::text_up);
    connect(document_list_, &TvaDocumentList::text_down, documents_, &DocumentArea::text_down);
    connect(documents_, &DocumentArea::texts_changed, this, &TvaMain::update_document_list);
    // A mere change of the active text moves the mark and leaves the rows alone; they are rebuilt
    // on texts_changed().
    connect(documents_, &DocumentArea::active_changed, this, [this] {
        if (documents_->active())
            document_list_->set_active_item(documents_->active()->path());
    });
}

void TvaMain::connect_message_window()
{
    message_window_->load_text();
    message_window_->set_view_only(true);
    message_window_->disable_undo();
    message_window_->set_display_name(tr("Program Output"));

    // The log knows nothing of the widget: it emits lines, and this window appends, clears or
    // shows itself. A double click leads back from such a line to the file it names.
    connect(&log_, &MessageLog::display_lines, message_window_, &TvaEditorIO::append_lines);
    connect(&log_, &MessageLog::clear_display, message_window_, &TvaEditorIO::clear);
    connect(&log_, &MessageLog::show_display, message_window_, &QWidget::show);
    connect(message_window_, &TvaEditorIO::double_click_on_cursor_line, this,
            [this](int, const QByteArray& line) { documents_->jump_to_message_line(line); });
    connect(message_window_, &TvaEditorIO::right_button_clicked, this, [this](int x, int y) {
        context_menus_.display_context_menu_message_window(*message_window_, {x, y});
    });
}

void TvaMain::connect_commands()
{
    connect(command_line_, &TvaCommandLine::command_valid, &interpreter_, &CommandInterpreter::exec_command);
    connect(&interpreter_, &CommandInterpreter::working_directory_changed, status_bar_,
            &EditorStatusBar::show_directory);
    status_bar_->show_directory(QDir::currentPath());

    // Being single-shot and restarted by start(), the timer gives one late check, 2000 ms after
    // the last command ended, even when several end in quick succession.
    file_check_timer_.setSingleShot(true);
    connect(&file_check_timer_, &QTimer::timeout, this, &TvaMain::check_active_file);
    connect(&commands_, &ExternalCommands::running_changed, this, &TvaMain::update_actions);
    connect(&commands_, &ExternalCommands::external_command_terminated, this, [this] {
        check_active_file();
        file_check_timer_.start(late_file_check_ms);
    });

    // Escape is fixed, while the second shortcut is created without a key and gets it from the key
    // map in read_configuration().
    new QShortcut(Qt::Key_Escape, this, this, &TvaMain::toggle_text_command_line);
    command_line_key_ = new QShortcut({}, this, this, &TvaMain::toggle_text_command_line);
}

// Runs once for a text, before its file is loaded, so that signals from the loading arrive too.
// The lambdas capture the text itself, not the active one, and end with it because it is the
// sender.
void TvaMain::connect_text(TvaEditorIO* text)
{
    connect(text, &TvaEditorIO::filename_changed, this, [text] { text->setWindowTitle(decorated_name(text)); });
    // This one follows every command, and so whatever may have changed the text's state.
    connect(text, &TvaEditorIO::insert_mode_changed, this, [this](const QString& mode) {
        status_bar_->show_insert_mode(mode);
        update_text_state();
    });
    connect(text, &TvaEditorIO::selection_type_changed, this, &TvaMain::update_actions);
    connect(text, &TvaEditorIO::message_display, status_bar_, &QStatusBar::showMessage);
    connect(text, &TvaEditorIO::message_clear, status_bar_, &QStatusBar::clearMessage);
    connect(text, &TvaEditorIO::double_click_on_cursor_line, this, [text] { text->execute_command("select-word()"); });
    connect(text, &TvaEditorIO::right_button_clicked, this, [this, text](int x, int y) {
        context_menus_.display_context_menu_document_window(*text, {x, y});
    });
}

void TvaMain::restore_session()
{
    // Without a stored directory the current one is passed, which leaves it as it is.
    interpreter_.change_directory(settings_group("defaults").read_string("working_directory", QDir::currentPath()));
    setGeometry(geometry_on_desktop(settings_group("global")));
    restore_documents(*documents_);
}

void TvaMain::read_configuration()
{
    const TvaKeyMap* key_map = configured_key_map();
    // Without a key map an empty sequence results, and setting that removes the shortcut. A
    // changed configuration can therefore take keys away as well as give them.
    const auto key_for = [key_map](const char* command) {
        return key_map ? key_map->key_for_command(command) : QKeySequence();
    };
    next_text_->setShortcut(key_for("shortcut-text-next()"));
    previous_text_->setShortcut(key_for("shortcut-text-prev()"));
    command_line_key_->setKey(key_for("toggle-commandline-text()"));
    for (TvaEditorIO* text : documents_->texts())
        text->read_configuration();
    // The message window is a text widget too, but not among the workspace's texts, so the loop
    // does not reach it.
    message_window_->read_configuration();
}

void TvaMain::show_document_list()
{
    document_list_->show();
}

void TvaMain::show_message_window()
{
    message_window_->setVisible(message_window_->isHidden());
}

void TvaMain::connect_search(SearchDialogBase& dialog)
{
    // The active text is looked up when the search is fired, not when the dialog opens. The dialog
    // stays open while the user changes texts, and the search follows; with no text left, nothing
    // happens.
    connect(&dialog, &SearchDialogBase::search, this,
            [this](const QString& pattern, bool up, bool match_case, bool whole_words, bool in_selection, bool regexp) {
                if (TvaEditorIO* text = documents_->active())
                    text->search_text(pattern, up, match_case, whole_words, in_selection, regexp);
            });
}

void TvaMain::search()
{
    // The dialog is made and connected once. Connecting at every call would run one search several
    // times after the dialog had been opened repeatedly.
    if (!search_dialog_) {
        search_dialog_ = new TvaSearchDialog(this);
        connect_search(*search_dialog_);
    }
    present(*search_dialog_);
    search_dialog_->setFocus();
}

void TvaMain::search_replace()
{
    if (!replace_dialog_) {
        replace_dialog_ = new TvaSearchReplaceDialog(this);
        // This dialog emits search() as well as replace(), hence both connections.
        connect_search(*replace_dialog_);
        connect(replace_dialog_, &TvaSearchReplaceDialog::replace, this,
                [this](const QString& pattern, const QString& replacement, bool match_case, bool whole_words,
                       bool in_selection, bool regexp) {
                    if (TvaEditorIO* text = documents_->active())
                        text->replace_text(pattern, replacement, match_case, whole_words, in_selection, regexp);
                });
    }
    present(*replace_dialog_);
    replace_dialog_->setFocus();
}

void TvaMain::print()
{
    if (TvaEditorIO* text = documents_->active())
        text->print_to_printer();
}

void TvaMain::printer_setup()
{
    if (!print_dialog_)
        print_dialog_ = new TvaPrintDialog(this);
    // The dialog outlives its closing, so the settings are handed over at each opening and not
    // just when it is made.
    print_dialog_->setup(&editor_settings());
    present(*print_dialog_);
}

void TvaMain::show_config_dialog()
{
    if (!config_dialog_) {
        config_dialog_ = new TvaConfigDialog(this);
        connect(config_dialog_, &TvaConfigDialog::config_changed, this, &TvaMain::read_configuration);
    }
    config_dialog_->setup(&editor_settings());
    present(*config_dialog_);
}

void TvaMain::about()
{
    editor_prompts().inform(
        this, tr("About Tva"),
        tr("<h2>Tva</h2><p>The text editor of Zel, for Linux</p><p>Version 1.0 / %1</p>").arg(__DATE__));
}

void TvaMain::save_config_in_working_directory()
{
    editor_settings().set_file_name(QDir::current().absoluteFilePath(settings_file_name));
}

// From any other widget the focus goes to the text first. Starting in the message window, the
// first press reaches the text, the second the command line, the third the text again. Without a
// text it goes straight to the command line, if that is visible.
void TvaMain::toggle_text_command_line()
{
    TvaEditorIO* text = documents_->active();
    if (text && focusWidget() != text)
        text->setFocus();
    else if (command_line_->isVisible())
        command_line_->setFocus();
}

void TvaMain::check_active_file()
{
    if (TvaEditorIO* text = documents_->active())
        text->check_file_on_disk();
    update_text_state();
}

// Sends a command to at most one widget. With active_text the focus does not matter. With
// focused_text a command is dropped while, say, the command line has the focus, so that a block
// key pressed there does not change the text. The third target adds the message window, when that
// has the focus.
void TvaMain::send_command(const char* command, Target target)
{
    TvaEditorIO* text = documents_->active();
    if (target == Target::focused_text_or_messages && focusWidget() == message_window_)
        message_window_->execute_command(command);
    else if (text && (target == Target::active_text || focusWidget() == text))
        text->execute_command(command);
}

void TvaMain::update_document_list()
{
    // The list is rebuilt whole, which also brings its order in line with texts() after a move.
    // Clearing loses the mark, so it is set again at the end.
    document_list_->clear();
    for (const TvaEditorIO* text : documents_->texts())
        document_list_->add_item(text->path(), text->is_modified());
    if (documents_->active())
        document_list_->set_active_item(documents_->active()->path());
}

void TvaMain::update_text_state()
{
    TvaEditorIO* text = documents_->active();
    const QString name = decorated_name(text);
    if (text)
        text->setWindowTitle(name);
    // exchange() stores the new caption before setWindowTitle() runs. The handler for title
    // changes writes caption_ back, so storing it afterwards would restore the old title. The
    // comparison skips the call when nothing changed, as this method runs after every command.
    if (const QString caption = "Tva1, " + name; std::exchange(caption_, caption) != caption)
        setWindowTitle(caption);
    status_bar_->show_text(name, text);
    update_actions();
}

void TvaMain::close_unasked()
{
    // Ended first, a dialog that is open leaves the call that opened it before the window goes; that call may ask on.
    if (QWidget* const modal = QApplication::activeModalWidget()) {
        if (auto* const dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        // Queued, so that the ended dialog can unwind first. Each round ends one modal widget:
        // with two nested dialogs, the third call finds none and goes on to close the window.
        QMetaObject::invokeMethod(this, &TvaMain::close_unasked, Qt::QueuedConnection);
        return;
    }
    // Both are needed before close(): the flag skips the question in closeEvent(), and the setting
    // on the texts covers the one each would ask on its own closing.
    closing_unasked_ = true;
    for (TvaEditorIO* text : documents_->texts())
        text->set_close_without_asking(true);
    close();
}

void TvaMain::closeEvent(QCloseEvent* event)
{
    // Ignored from the start, so that each early return keeps the window open; just the full run
    // below accepts.
    event->ignore();
    if (!closing_unasked_ && !documents_->settle_modified_texts())
        return;
    // Must come after the questions, so that a cancelled quit leaves the stored session alone, and
    // before close_all(), which empties the list that is stored.
    store_documents(*documents_);
    if (!documents_->close_all())
        return;
    store_layout();
    for (QDialog* dialog : findChildren<QDialog*>())
        dialog->close();
    event->accept();
    emit closed();
}

void TvaMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() || event->mimeData()->hasText()) {
        // Never a move, after which the source would delete what was dragged.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void TvaMain::dropEvent(QDropEvent* event)
{
    const QMimeData& dropped = *event->mimeData();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Files dragged from a file manager often carry their paths as text too. URLs are therefore
    // tried first, or the path would be inserted instead of the file being opened. Plain text
    // needs an active text and is otherwise dropped.
    if (dropped.hasUrls()) {
        for (const QUrl& url : dropped.urls())
            documents_->load_file(url.toLocalFile());
    } else if (TvaEditorIO* text = documents_->active()) {
        text->insert_text(dropped.text());
    }
}
