// The widget's life, its text and its status. Its other concerns are in the files editor_io_*.cpp.

#include "editor/view/editor_io.h"

#include "base/utf8.h"
#include "editor/view/editor_commands.h"
#include "editor/view/grid_view.h"
#include "editor/view/text_printing.h"

#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int blink_interval_ms = 350;

// bookmarks and diff_anchors return a reference, so the empty value for a widget without a text
// has to outlive the call.
const LineMarks no_marks;

QScrollBar* make_scroll_bar(Qt::Orientation orientation, const char* name, QWidget* parent)
{
    auto* bar = new QScrollBar(orientation, parent);
    bar->setObjectName(name);
    bar->setRange(1, 1);
    return bar;
}

QWidget* make_hair(QWidget* parent)
{
    auto* hair = new QWidget(parent);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::darkRed);
    hair->setPalette(palette);
    hair->setAutoFillBackground(true);
    hair->setAttribute(Qt::WA_TransparentForMouseEvents);
    hair->lower();
    hair->hide();
    return hair;
}

// The first switch is turned round: its flag is set when case does not matter. With only
// whole_words given, the result is SEARCH_IGNORE_CASE | SEARCH_WHOLE_WORDS. The direction is left
// out because replace_text has none; search_text adds it.
unsigned search_flags(bool match_case, bool whole_words, bool in_selection, bool regexp)
{
    return (match_case ? 0u : SEARCH_IGNORE_CASE) | (whole_words ? SEARCH_WHOLE_WORDS : 0u) |
           (in_selection ? SEARCH_IN_BLOCK : 0u) | (regexp ? SEARCH_REGEX : 0u);
}

} // namespace

// commands_ receives this object before it is complete, which works because EditorCommands merely
// stores the reference.
TvaEditorIO::TvaEditorIO(QWidget* parent)
    : QWidget(parent), commands_(std::make_unique<EditorCommands>(*this)),
      horizontal_bar_(make_scroll_bar(Qt::Horizontal, "tva_hscroll", this)),
      vertical_bar_(make_scroll_bar(Qt::Vertical, "tva_vscroll", this)), horizontal_hair_(make_hair(this)),
      vertical_hair_(make_hair(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::WheelFocus);
    connect(horizontal_bar_, &QScrollBar::valueChanged, this, &TvaEditorIO::hscroll_set);
    connect(vertical_bar_, &QScrollBar::valueChanged, this, &TvaEditorIO::vscroll_set);
    read_configuration();
    blink_timer_.start(blink_interval_ms, this);
}

TvaEditorIO::~TvaEditorIO()
{
    // Sent while buffer_ and the other members still exist. The pointer is about to become
    // invalid, so a receiver must not keep it.
    emit window_closed(this);
}

// A widget that has a text keeps it and answers -1. An empty path gives an empty buffer. 0 tells
// that the widget now holds a text, and says nothing about how reading the file went.
int TvaEditorIO::load_text(const QString& path, int tab_width)
{
    if (buffer_)
        return -1;
    buffer_ = std::make_unique<TvaTextBuffer>(tab_width);
    buffer_->set_shaded_lines(shaded_lines_);
    buffer_->attach_display(this);
    if (!path.isEmpty())
        buffer_->load(path);
    update();
    refresh();
    return 0;
}

// Has to follow whatever changes the buffer: the buffer is drawn, the changed parts of the view
// are repainted, and scroll bars and status then follow the new state. It works without a text
// too, where only the first step is left out.
void TvaEditorIO::refresh()
{
    if (buffer_)
        buffer_->draw();
    view_->repaint_changes();
    update_scroll_bars();
    update_status();
}

void TvaEditorIO::update_status()
{
    Status now{.cursor = {0, 0}, .line_count = 0};
    if (buffer_)
        now = {path(), is_modified(), block_kind(), {cursor_column(), cursor_line() - 1}, line_count() - 1};
    // Stored before any signal goes out, so a listener that causes another refresh is compared
    // with the new values and does not set off the same changes again.
    const Status before = std::exchange(reported_, now);

    if (now.cursor.line != before.cursor.line)
        emit cursor_y_pos_changed(now.cursor.line);
    if (now.cursor.column != before.cursor.column)
        emit cursor_x_pos_changed(now.cursor.column);
    if (now.line_count != before.line_count)
        emit line_count_changed(now.line_count);
    if (now.path != before.path || now.modified != before.modified || !buffer_) {
        emit text_status_changed(now.modified);
        emit filename_changed(now.path, now.modified);
    }
    if (buffer_)
        emit insert_mode_changed(buffer_->insert_mode() ? tr("INS") : tr("OVR"));
    else
        emit insert_mode_changed("   ");
    if (now.block != before.block)
        emit selection_type_changed();
}

bool TvaEditorIO::execute_command(std::string_view commands)
{
    if (!buffer_)
        return false;
    buffer_->restore_view();
    const bool handled = commands_->run(commands);
    // A listener may have closed the text during the run; refresh tests buffer_ again before it
    // uses it.
    refresh();
    return handled;
}

QString TvaEditorIO::path() const
{
    return buffer_ ? buffer_->path() : QString();
}

QString TvaEditorIO::language_name() const
{
    return buffer_ && buffer_->language() ? buffer_->language()->name : QString();
}

QString TvaEditorIO::file_mode_name() const
{
    return buffer_ ? buffer_->file_mode_name() : QString();
}

QByteArray TvaEditorIO::cursor_line_text() const
{
    return buffer_ ? QByteArray::fromStdString(std::string(buffer_->cursor_line_text())) : QByteArray();
}

int TvaEditorIO::cursor_column() const
{
    return buffer_ ? buffer_->cursor_column() : -1;
}

// Gives the buffer's own number, one more than cursor_y_pos_changed reports, or -1 without a text.
int TvaEditorIO::cursor_line() const
{
    return buffer_ ? buffer_->cursor_line() : -1;
}

int TvaEditorIO::line_count() const
{
    return buffer_ ? buffer_->line_count() : -1;
}

int TvaEditorIO::tab_width() const
{
    return buffer_ ? buffer_->tab_width() : default_tab_width;
}

const LineMarks& TvaEditorIO::bookmarks() const
{
    return buffer_ ? buffer_->bookmarks() : no_marks;
}

const LineMarks& TvaEditorIO::diff_anchors() const
{
    return buffer_ ? buffer_->diff_anchors() : no_marks;
}

BlockKind TvaEditorIO::block_kind() const
{
    return buffer_ ? buffer_->block_kind() : BlockKind::none;
}

bool TvaEditorIO::is_modified() const
{
    return buffer_ && buffer_->is_modified();
}

bool TvaEditorIO::is_read_only() const
{
    // A widget without a text counts as read-only. can_save, edit and replace_text rely on this
    // when they use buffer_ without a test of their own.
    return !buffer_ || view_only_ || buffer_->is_read_only();
}

bool TvaEditorIO::can_save() const
{
    return !is_read_only() && buffer_->file_mode() != FileMode::binary;
}

// Does not ask whether the text is read-only, so a view-only widget does not stop clear and
// append_lines. Changes that it should stop belong in edit.
void TvaEditorIO::with_text(const std::function<void(TvaTextBuffer&)>& action)
{
    if (!buffer_)
        return;
    action(*buffer_);
    refresh();
}

void TvaEditorIO::edit(const std::function<void(TvaTextBuffer&)>& change)
{
    if (is_read_only())
        return;
    // run_command does this for commands; changes that come in through these methods would
    // otherwise leave redo steps that no longer fit the text.
    buffer_->forget_redo();
    with_text(change);
}

void TvaEditorIO::set_cursor_column(int column)
{
    with_text([&](TvaTextBuffer& text) { text.cursor_column(column); });
}

void TvaEditorIO::set_cursor_line(int line)
{
    with_text([&](TvaTextBuffer& text) { text.cursor_line(line); });
}

void TvaEditorIO::set_bookmarks(const QList<int>& lines)
{
    with_text([&](TvaTextBuffer& text) {
        for (const int line : lines)
            text.add_bookmark(line);
    });
}

void TvaEditorIO::set_display_name(const QString& name)
{
    with_text([&](TvaTextBuffer& text) { text.set_display_name(name); });
}

void TvaEditorIO::disable_undo()
{
    if (buffer_)
        buffer_->disable_undo();
}

void TvaEditorIO::set_file_type(const QString& name)
{
    if (!name.isEmpty())
        with_text([&](TvaTextBuffer& text) { text.set_language(name); });
}

void TvaEditorIO::set_file_mode(const QString& name)
{
    with_text([&](TvaTextBuffer& text) { text.set_file_mode(name); });
}

void TvaEditorIO::jump_to_line(int file_line)
{
    if (file_line <= 0)
        return;
    with_text([&](TvaTextBuffer& text) {
        text.cursor_line(std::min(file_line, text.line_count()) + 1);
        text.centre_vertically();
        text.centre_horizontally();
    });
}

void TvaEditorIO::insert_block_comment(bool line_comments)
{
    edit([&](TvaTextBuffer& text) { text.insert_block_comment(line_comments); });
}

void TvaEditorIO::remove_block_comment()
{
    edit(&TvaTextBuffer::remove_block_comment);
}

void TvaEditorIO::convert_selection_to_upper_case()
{
    edit([](TvaTextBuffer& text) { text.convert_case(true); });
}

void TvaEditorIO::convert_selection_to_lower_case()
{
    edit([](TvaTextBuffer& text) { text.convert_case(false); });
}

void TvaEditorIO::remove_tabs()
{
    edit([](TvaTextBuffer& text) { text.convert_tabs(true); });
}

void TvaEditorIO::insert_tabs()
{
    edit([](TvaTextBuffer& text) { text.convert_tabs(false); });
}

void TvaEditorIO::change_tabwidth(int width)
{
    edit([&](TvaTextBuffer& text) { text.change_tab_width(width); });
}

void TvaEditorIO::sort_lines(bool ascending)
{
    edit([&](TvaTextBuffer& text) { text.sort_lines(ascending); });
}

bool TvaEditorIO::search_text(const QString& text, bool up, bool match_case, bool whole_words, bool in_selection,
                              bool regexp)
{
    const unsigned flags = search_flags(match_case, whole_words, in_selection, regexp) | (up ? SEARCH_BACKWARDS : 0u);
    // The converted bytes are a temporary that lasts to the end of this statement, long enough for
    // the search that views them. Text that does not fit Latin-1 does not get that far.
    return buffer_ && check_latin1(text) && show_search_result(buffer_->search(flags, as_view(text.toLatin1())));
}

bool TvaEditorIO::replace_text(const QString& text, const QString& replacement, bool match_case, bool whole_words,
                               bool in_selection, bool regexp)
{
    const unsigned flags = search_flags(match_case, whole_words, in_selection, regexp);
    return !is_read_only() && check_latin1(text) && check_latin1(replacement) &&
           show_search_result(buffer_->replace(flags, as_view(text.toLatin1()), as_view(replacement.toLatin1())));
}

/// Any other character would turn into "?", and then find or replace what nobody asked for.
bool TvaEditorIO::check_latin1(const QString& text)
{
    // Converts there and back: "é" returns unchanged, while "€" comes back as "?" and differs.
    const bool fits = from_latin1(as_view(text.toLatin1())) == text;
    if (!fits)
        message(TextMessage::not_latin1, text);
    return fits;
}

bool TvaEditorIO::show_search_result(bool found)
{
    if (found) {
        buffer_->centre_vertically();
        buffer_->centre_horizontally();
    }
    // The callers go to the buffer directly and not through with_text, so the refresh has to be
    // made here.
    refresh();
    return found;
}

void TvaEditorIO::insert_text(const QString& text)
{
    if (text.isEmpty())
        return;
    BlockText block = BlockText::from_plain_text(as_view(text.toLatin1()));
    // Control characters other than the tab become spaces. The parameter has to be unsigned: as a
    // signed char "ü", 252 in Latin-1, would be -4 and count as a control character.
    for (std::string& piece : block.pieces)
        std::ranges::replace_if(
            piece, [](unsigned char c) { return c < ' ' && c != '\t'; }, ' ');
    edit([&](TvaTextBuffer& buffer) { buffer.paste_block(block); });
}

void TvaEditorIO::append_line(const QByteArray& line)
{
    append_lines({line});
}

void TvaEditorIO::append_lines(const QByteArrayList& lines)
{
    with_text([&](TvaTextBuffer& text) {
        text.cursor_column(1);
        // The last line is looked up again for each insertion, because the text has grown by then.
        // The display is refreshed once for the whole list, which makes this cheaper than a call
        // of append_line for each line.
        for (const QByteArray& line : lines) {
            text.cursor_line(text.line_count());
            text.insert_lines(1, add_tab_filler(as_view(line), text.tab_width()));
        }
        text.cursor_line(text.line_count());
    });
}

void TvaEditorIO::clear()
{
    with_text(&TvaTextBuffer::clear);
}

void TvaEditorIO::copy()
{
    execute_command("copy-to-clipboard()");
}

void TvaEditorIO::cut()
{
    // In a read-only text block-delete is refused, and cut then does no more than copy.
    execute_command("copy-to-clipboard() block-delete()");
}

void TvaEditorIO::paste()
{
    execute_command("paste-from-clipboard()");
}

void TvaEditorIO::print_to_printer()
{
    with_text([this](TvaTextBuffer& text) { print_text(this, text); });
}
