// Loading, saving and watching the file.

#include "base/regular_file.h"
#include "base/utf8.h"
#include "editor/text/text_buffer.h"
#include "platform/document_file.h"

#include <QFileInfo>

void TvaTextBuffer::take_text(FileText text, int tab_width)
{
    const SyntaxLanguage* former_language = language();
    lines_ = LineStore(tab_width, std::move(text.lines));
    lines_.set_language(former_language);
    file_mode_ = text.mode;
    undo_log_.reset();
    cursor_ = window_ = {};
    saved_window_.reset();
    edit_line_.reset();
    selection_.reset();
    block_ = {};
    match_ = {};
    modified_ = read_only_ = incomplete_ = backed_up_ = false;
    invalidate_screen();
}

void TvaTextBuffer::clear()
{
    take_text({.mode = file_mode_}, default_tab_width);
}

int TvaTextBuffer::read_file()
{
    report(TextMessage::loading, path_);
    // Taken first, so that a change during the reading is noticed later.
    const FileStamp stamp = FileStamp::of(path_);
    const auto bytes = read_regular_file(path_);
    if (!bytes) {
        report(stamp.exists() ? TextMessage::read_error : TextMessage::file_not_found, path_);
        return -1;
    }
    take_text(FileText::parse(as_view(*bytes), tab_width()), tab_width());
    lines_.set_language(syntax_by_extension(QFileInfo(path_).suffix()));
    stamp_ = stamp;
    read_only_ = !platform::is_writable(path_);
    if (display_)
        display_->message_clear();
    return 0;
}

int TvaTextBuffer::load(const QString& path)
{
    if (set_path(path) != 0)
        return -1;
    if (read_file() == 0)
        return 0;
    take_text({}, tab_width());
    lines_.set_language(syntax_by_extension(QFileInfo(path).completeSuffix()));
    read_only_ = incomplete_ = stamp_.exists();
    return incomplete_ ? -1 : 0;
}

int TvaTextBuffer::reload()
{
    const EditState former = edit_state();
    const int former_line_count = line_count();
    const std::vector<int> former_bookmarks = bookmarks().lines();
    if (read_file() != 0)
        return -1;
    if (line_count() == former_line_count || std::min(former.cursor.line, former.window.line) < line_count()) {
        set_window(former.window);
        place_cursor(former.cursor);
    }
    for (const int line : former_bookmarks)
        add_bookmark(line);
    return 0;
}

int TvaTextBuffer::save(const BackupPolicy& backup)
{
    if (read_only_)
        report(TextMessage::write_protected, path_);
    if (read_only_ || file_mode_ == FileMode::binary)
        return -1;
    if (path_.isEmpty()) {
        report(TextMessage::no_file_name);
        return -1;
    }

    report(TextMessage::saving, path_);
    platform::survive_file_size_limit();
    backed_up_ = backed_up_ || backup.back_up(path_);
    if (!backed_up_)
        report(TextMessage::write_failed, path_);
    const bool saved = backed_up_ && write_lines(path_) == 0;
    if (saved) {
        for (int line = first_text_line; line <= line_count(); ++line)
            trim_line(line);
        undo_log_.reset();
        modified_ = false;
    }
    stamp_ = FileStamp::of(path_);
    if (display_)
        display_->message_clear();
    return saved ? 0 : -1;
}

std::string TvaTextBuffer::file_bytes() const
{
    const std::string_view line_end = file_mode_ == FileMode::dos_lines ? "\r\n" : "\n";
    std::string bytes;
    for (int line = first_text_line; line <= line_count(); ++line) {
        bytes += remove_tab_filler(without_trailing_spaces(line_text(line), tab_width()), tab_width());
        bytes += line_end;
    }
    return bytes;
}

int TvaTextBuffer::write_lines(const QString& path)
{
    commit_edit_line();
    platform::survive_file_size_limit();
    if (platform::save_document(path, file_bytes()))
        return 0;
    report(TextMessage::write_failed, path);
    return -1;
}

int TvaTextBuffer::set_path(const QString& path)
{
    if (path.isEmpty()) {
        report(TextMessage::no_file_name);
        return -1;
    }
    if (path != path_)
        incomplete_ = backed_up_ = false;
    path_ = path;
    stamp_ = FileStamp::of(path);
    read_only_ = incomplete_ || (stamp_.exists() && !platform::is_writable(path));
    invalidate_screen();
    return 0;
}

void TvaTextBuffer::set_file_mode(const QString& name)
{
    if (const FileMode mode = file_mode_by_name(name); mode != FileMode::none)
        file_mode_ = mode;
}

bool TvaTextBuffer::file_changed()
{
    const FileStamp stamp = FileStamp::of(path_);
    return stamp.exists() && std::exchange(stamp_, stamp) != stamp;
}

bool TvaTextBuffer::writability_changed()
{
    if (incomplete_ || !QFileInfo::exists(path_))
        return false;
    const bool read_only = !platform::is_writable(path_);
    return std::exchange(read_only_, read_only) != read_only;
}
