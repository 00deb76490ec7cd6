/*
 * Shows two texts in editor panes that scroll together and marks where they differ. The
 * differences come from a ready set or from the output of a diff program; both ways load the panes
 * first and end in show_differences. If there is no right file, the left one is loaded into both
 * panes and the differences are then applied to the right copy. Menus, tool buttons and keys act
 * on active_, which window_activated sets. process_ is set from the start of a program until
 * diff_terminated, and meanwhile diff_exec refuses another run.
 */
#include "editor/view/diff_window.h"

#include "base/utf8.h"
#include "editor/text/diff_set.h"
#include "editor/text/diff_texts.h"
#include "editor/view/editor_io.h"
#include "editor/view/editor_settings.h"
#include "editor/view/grid_view.h"
#include "editor/view/search_dialogs.h"
#include "editor/view/tool_buttons.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

namespace {

constexpr QRect default_geometry(10, 40, 850, 655);
constexpr int initial_pane_width = 200;
/// A diff program ends with 0 for equal files and 1 for different ones.
constexpr int files_differ = 1;

QString first_given(const QString& title, const QString& file)
{
    if (!title.isEmpty())
        return title;
    return file.isEmpty() ? "???" : file;
}

QLabel* make_legend(const QString& text, DiffColour colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QPalette palette;
    palette.setColor(QPalette::Window, diff_background(colour));
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    label->setFixedSize(label->sizeHint());
    return label;
}

} // namespace

TvaDiff::TvaDiff()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(":/icons/tva_diff.svg"));
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    setCentralWidget(splitter);
    // The splitter takes its panes in the order in which they are created, so the left one has to
    // come first.
    left_ = add_pane(tr("Linke Seite XXXXXXXXXXXXX"));
    right_ = add_pane(tr("Rechte Seite"));
    active_ = left_.editor;
    splitter->setSizes({initial_pane_width, initial_pane_width});
    couple_scrolling(left_.editor, right_.editor);
    couple_scrolling(right_.editor, left_.editor);
    connect(left_.editor, &TvaEditorIO::filename_changed, this, &TvaDiff::display_filename);

    build_menus();
    build_tool_bar();
    build_status_bar();
    display_filename({});
    // Dereferences active_ and file_type_, so the panes and the tool bar have to be there before
    // it.
    update_toolbar();
    setGeometry(settings_group("DiffDefaults").read_rect("geometry", default_geometry));
}

TvaDiff::~TvaDiff()
{
    // They outlive this object's members, and must not report to them any more.
    for (TvaEditorIO* editor : {left_.editor, right_.editor})
        editor->disconnect();
    if (process_) {
        // waitForFinished can emit finished, which would run diff_terminated, set process_ to null
        // and work on the panes in the middle of destruction.
        process_->disconnect(this);
        diff_stop();
        process_->waitForFinished();
    }
}

TvaDiff::Pane TvaDiff::add_pane(const QString& title)
{
    auto* frame = new QWidget(centralWidget());
    const Pane pane{new QLabel(title, frame), new TvaEditorIO(frame)};
    pane.title->setTextFormat(Qt::PlainText);
    // A long path must not widen its pane.
    pane.title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    pane.title->setMargin(2);
    auto* rule = new QFrame(frame);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setMinimumHeight(2);

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->addWidget(pane.title);
    layout->addWidget(rule);
    layout->addWidget(pane.editor, 10);

    pane.editor->set_check_file_on_focus(false);
    pane.editor->set_view_only(true);
    connect(pane.editor, &TvaEditorIO::window_activated, this, &TvaDiff::window_activated);
    connect(pane.editor, &TvaEditorIO::selection_type_changed, this, &TvaDiff::update_toolbar);
    connect(pane.editor, &TvaEditorIO::cursor_y_pos_changed, this, &TvaDiff::update_toolbar);
    return pane;
}

// Called once for each direction. A scroll bar emits valueChanged only for a value other than its
// present one, so the two couplings do not answer each other without end.
void TvaDiff::couple_scrolling(TvaEditorIO* leader, TvaEditorIO* follower)
{
    connect(&leader->horizontal_scroll_bar(), &QScrollBar::valueChanged, follower, &TvaEditorIO::hscroll_set);
    connect(&leader->vertical_scroll_bar(), &QScrollBar::valueChanged, follower, &TvaEditorIO::vscroll_set);
}

void TvaDiff::build_menus()
{
    const auto command = [this](const ToolButton& button) {
        // active_ is read when the action is triggered, so one menu entry serves whichever pane is
        // active then. The button is held by reference and has to outlive the menu.
        return [this, &button] { active_->execute_command(button.command); };
    };
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Load"), this, &TvaDiff::load, tr("Ctrl+L"));
    file->addSeparator();
    file->addAction(tr("&Close"), this, &TvaDiff::close, tr("Alt+F4"));
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->addAction(tr("Mark &Block"), this, command(tool_buttons::mark_block), tr("Alt+B"));
    edit->addAction(tr("Mark &Line"), this, command(tool_buttons::mark_line), tr("Alt+L"));
    menuBar()->addMenu(tr("Sea&rch"))->addAction(tr("&Search"), this, &TvaDiff::search, tr("Alt+F3"));
}

void TvaDiff::build_tool_bar()
{
    QToolBar* bar = addToolBar(tr("Tools"));
    bar->setObjectName("tool_bar");
    connect(tool_buttons::load.add_to(*bar), &QAction::triggered, this, &TvaDiff::load);

    using namespace tool_buttons;
    for (const ToolButton* button : {&mark_block, &mark_line, &unmark_block, &previous_bookmark, &next_bookmark,
                                     &toggle_bookmark, &previous_diffmark, &next_diffmark}) {
        QAction* action = button->add_to(*bar);
        connect(action, &QAction::triggered, this, [this, button] { active_->execute_command(button->command); });
        tool_actions_.emplace_back(action, button->is_enabled);
    }

    file_type_ = add_file_type_box(*bar);
    // Both panes get the chosen type. textActivated is emitted for the user's choice only, so
    // update_file_type_box can change the box without setting a type.
    for (TvaEditorIO* editor : {left_.editor, right_.editor})
        connect(file_type_, &QComboBox::textActivated, editor, &TvaEditorIO::set_file_type);
}

void TvaDiff::build_status_bar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName("diff_status");
    auto* strut = new QLabel(" ", bar);
    strut->setFixedWidth(1);
    bar->addPermanentWidget(strut, 1);
    bar->addWidget(make_legend(tr(" Modified "), DiffColour::changed, bar));
    bar->addWidget(make_legend(tr(" Deleted "), DiffColour::deleted, bar));
    bar->addWidget(make_legend(tr(" Inserted "), DiffColour::inserted, bar));
    bar->addWidget(new QWidget(bar), 50);
    auto* column = new QLabel(bar);
    auto* line = new QLabel(bar);
    bar->addWidget(column, 10);
    bar->addWidget(line, 10);
    bar->setFixedHeight(bar->sizeHint().height());

    for (TvaEditorIO* editor : {left_.editor, right_.editor}) {
        connect(editor, &TvaEditorIO::message_display, bar, &QStatusBar::showMessage);
        connect(editor, &TvaEditorIO::message_clear, bar, &QStatusBar::clearMessage);
        connect(editor, &TvaEditorIO::cursor_x_pos_changed, column, qOverload<int>(&QLabel::setNum));
        connect(editor, &TvaEditorIO::cursor_y_pos_changed, line, qOverload<int>(&QLabel::setNum));
    }
}

void TvaDiff::window_activated(TvaEditorIO* editor)
{
    active_ = editor;
    update_toolbar();
}

void TvaDiff::update_toolbar()
{
    for (const auto& [action, is_enabled] : tool_actions_)
        action->setEnabled(is_enabled(*active_));
    update_file_type_box(*file_type_, active_);
}

void TvaDiff::display_filename(const QString& path)
{
    setWindowTitle(tr("TvaDiff, %1").arg(path.isEmpty() ? tr("<No Text>") : path));
}

void TvaDiff::load()
{
    const QString path = editor_prompts().pick_file_to_open(this);
    if (path.isEmpty())
        return;
    if (QFile(path).open(QIODevice::ReadOnly))
        load_file(path);
    else
        warn_user(this, tr("Error"), tr("Unable to open file `%1` for reading !").arg(path));
}

void TvaDiff::load_file(const QString& path)
{
    active_->load_text(path);
    update_toolbar();
}

void TvaDiff::load_pane(const Pane& pane, const QString& path, const QString& title)
{
    pane.editor->load_text(path);
    pane.editor->disable_undo();
    // It has to take filler lines. Being view only, it never reaches its file.
    pane.editor->buffer()->set_read_only(false);
    pane.title->setText(title);
    pane.title->setToolTip(title.toHtmlEscaped());
}

int TvaDiff::set_diffset(const TvaDiffSet* set)
{
    if (!set || set->left_file().isEmpty())
        return -1;
    // Without a right file the left one is loaded on both sides, and show_differences turns the
    // right copy into the second version.
    const bool derived = set->right_file().isEmpty();
    load_pane(left_, set->left_file(), first_given(set->left_title(), set->left_file()));
    load_pane(right_, derived ? set->left_file() : set->right_file(),
              first_given(set->right_title(), set->right_file()));
    left_.editor->set_display_name(set->left_title());
    right_.editor->set_display_name(set->right_title());
    for (TvaEditorIO* editor : {left_.editor, right_.editor})
        editor->set_file_type(set->type_name());
    show_differences(*set, derived);
    return 0;
}

void TvaDiff::show_differences(const TvaDiffSet& set, bool derive_right_text)
{
    // The right text has to exist before build_diff_info gets both buffers; until here the right
    // pane holds a second copy of the left file.
    if (derive_right_text)
        apply_diff_to_right_text(set, *right_.editor->buffer());
    build_diff_info(set, *left_.editor->buffer(), *right_.editor->buffer());
    // The steps above worked on the buffers without the widgets' knowledge. jump_to_line goes
    // through with_text, whose refresh draws the result and updates the scroll bars.
    for (TvaEditorIO* editor : {right_.editor, left_.editor})
        editor->jump_to_line(1);
    left_.editor->setFocus();
    window_activated(left_.editor);
}

// The command has to name the files itself, as file and second_file only fill the panes. With file
// "a.txt" and no second file, the right pane is titled a.txt'. The call does not wait for the
// program; its output is dealt with in diff_terminated.
void TvaDiff::diff_exec(const QStringList& command, const QString& file, const QString& second_file)
{
    if (command.isEmpty() || file.isEmpty() || process_)
        return;
    derive_right_text_ = second_file.isEmpty();
    load_pane(left_, file, file);
    load_pane(right_, derive_right_text_ ? file : second_file, derive_right_text_ ? file + "'" : second_file);
    update_toolbar();

    process_ = new QProcess(this);
    // A program that reads its standard input meets the end of the file at once and does not wait
    // for input that never comes.
    process_->setStandardInputFile(QProcess::nullDevice());
    connect(process_, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &TvaDiff::diff_terminated);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // finished is not emitted for a program that could not be started, so this case ends the
        // run here. A crash is followed by finished, and handling it here too would call
        // diff_terminated a second time with process_ already null.
        if (error == QProcess::FailedToStart)
            diff_terminated();
    });
    process_->start(command.first(), command.mid(1));
}

void TvaDiff::diff_stop()
{
    // process_ stays set until finished arrives, and diff_terminated then reports the kill as an
    // error.
    if (process_)
        process_->kill();
}

void TvaDiff::diff_terminated()
{
    // Clearing process_ first lets diff_exec start the next run. The object is still emitting its
    // signal, so it may only be deleted later.
    QProcess& process = *std::exchange(process_, nullptr);
    process.deleteLater();
    // UnknownError is the value that QProcess holds as long as no error occurred. Exit codes 0 and
    // 1 go on to the output, while 2 shows what the program wrote to its error stream.
    const bool ran_to_its_end = process.error() == QProcess::UnknownError;
    if (!ran_to_its_end || process.exitCode() > files_differ) {
        statusBar()->showMessage(ran_to_its_end ? QString::fromLocal8Bit(process.readAllStandardError()).simplified()
                                                : process.errorString());
        return;
    }
    TvaDiffSet set;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        set.parse_line(as_view(line));
    const bool complete = set.finish() == 0;
    set.dump();
    show_differences(set, derive_right_text_);
    // Comes last, since the panes can clear the status bar through message_clear while the
    // differences are being shown.
    if (!complete)
        statusBar()->showMessage(tr("The output of the diff program breaks off; its last change is not shown"));
}

void TvaDiff::search()
{
    if (!search_dialog_) {
        search_dialog_ = new TvaSearchDialog(this);
        connect(search_dialog_, &TvaSearchDialog::search, active_, &TvaEditorIO::search_text);
    }
    search_dialog_->show();
    search_dialog_->raise();
    search_dialog_->activateWindow();
    search_dialog_->setFocus();
}

void TvaDiff::write_config()
{
    settings_group("DiffDefaults").write_rect("geometry", geometry());
}

// Keys arrive here when another child, such as the file type box, has the focus or when the active
// editor left them unhandled. Only the first kind is run; the second is passed on as ignored.
void TvaDiff::keyPressEvent(QKeyEvent* event)
{
    // A key that comes up from the editor has been run there.
    event->setAccepted(focusWidget() != active_ && active_->execute_key(*event));
}

void TvaDiff::closeEvent(QCloseEvent* event)
{
    // The window deletes itself after it has been closed, so its geometry is stored before that.
    write_config();
    QMainWindow::closeEvent(event);
}
