#pragma once

#include "editor/text/block.h"
#include "editor/text/block_math.h"
#include "editor/text/line_store.h"
#include "editor/text/text_display.h"
#include "editor/text/text_file.h"
#include "editor/text/text_search.h"
#include "editor/text/undo_log.h"

#include <functional>

enum class Direction { left, right, up, down };
enum class WindowEdge { left, right, bottom, top };
enum class InsertModeOp { read, insert, overwrite, toggle };

/// The highlighted result of the last search.
struct SearchMatch {
    TextPosition at;
    int length = 0;
};

/// One open text: its lines, cursor, window, marks, block, history and file.
///
/// Lines count from 1, the Begin-of-File line, which takes no edits; the user sees numbers that are one less. Columns
/// count from 1 and the cursor may stand behind the end of its line. Text is bytes, shown as Latin-1, with tabs in
/// their stored form (see tabs.h). Every edit is one undo step and does nothing while the text is read-only.
class TvaTextBuffer {
public:
    static constexpr int first_text_line = 2;

    /// A tab width outside 1 to 8 gives 8.
    explicit TvaTextBuffer(int tab_width = default_tab_width);
    TvaTextBuffer(const TvaTextBuffer&) = delete;
    TvaTextBuffer& operator=(const TvaTextBuffer&) = delete;

    // Drawing

    /// The display must outlive its use. A buffer also works without one.
    void attach_display(TextDisplay* display);
    /// Fills the display's grid if what it shows has changed, then reports the cursor with `cursor_moved`.
    void draw();
    /// Makes the next `draw` fill the grid.
    void invalidate_screen() { screen_valid_ = false; }
    void set_shaded_lines(bool shaded);
    /// Shown in the banners in place of the path.
    void set_display_name(const QString& name);
    const QString& display_name() const { return display_name_; }
    /// An unknown name means plain text.
    void set_language(const QString& name);
    /// Null for plain text.
    const SyntaxLanguage* language() const { return lines_.language(); }

    // Reading

    int line_count() const { return lines_.count(); }
    /// Empty for line 1 and lines that do not exist. Valid until the next edit or cursor movement.
    std::string_view line_text(int line) const;
    const TokenList& line_tokens(int line) const { return lines_.tokens(line); }
    std::string_view cursor_line_text() const { return line_text(cursor_.line); }
    /// A space outside the text.
    char char_at(int column, int line) const;
    /// The first column behind the cursor line's leading blanks and tabs.
    int indent_column() const;
    int tab_width() const { return lines_.tab_width(); }

    // Cursor and window. The setters answer the new value and ignore an argument below 1.

    TextPosition cursor() const { return cursor_; }
    int cursor_column() const { return cursor_.column; }
    int cursor_line() const { return cursor_.line; }
    int window_column() const { return window_.column; }
    int window_line() const { return window_.line; }
    int cursor_column(int column);
    int cursor_line(int line);
    /// With `follow` the cursor moves as far as the window.
    int window_column(int column, bool follow);
    int window_line(int line, bool follow);
    void move_cursor(Direction direction, int count);
    void scroll_window(Direction direction, int count, bool follow);
    /// The cursor's distance from an edge of the window; 1 on the edge itself.
    int window_distance(WindowEdge edge) const;
    /// Moves the window no further than it takes to show the cursor.
    void reveal_cursor();
    /// Remembers the window before the user scrolls away from the cursor.
    void save_view();
    /// Returns to the saved window if the cursor is out of sight. True when the window moved.
    bool restore_view();
    /// These scroll by half a window when the cursor is on its edge, and then answer true.
    bool centre_vertically();
    bool centre_horizontally();

    // Editing. The cursor stays where it is.

    /// The mode is shared by all texts. True in insert mode.
    bool insert_mode(InsertModeOp op = InsertModeOp::read);
    /// With `record_cursor_after`, undoing an overwrite leaves the cursor behind the restored text.
    void insert_at_cursor(std::string_view text, bool record_cursor_after = false);
    void delete_at_cursor(int count);
    /// Inserts lines below the cursor line, which may be line 1.
    void insert_lines(int count, std::string_view text = {});
    void delete_lines(int count);
    /// The new line takes the cursor line's indentation.
    void split_line();
    void join_line(bool collapse_blanks);
    /// The line being typed on keeps its trailing spaces until the cursor leaves it or this is called.
    void commit_edit_line();
    bool is_modified() const { return modified_; }

    // History

    /// The edits up to the matching `end_group` are one step, whose undo returns to the cursor and block of now.
    void begin_group();
    void end_group();
    /// These answer whether there was a step.
    bool undo();
    bool redo();
    bool can_undo() const { return !read_only_ && undo_log_.can_undo(); }
    bool can_redo() const { return !read_only_ && undo_log_.can_redo(); }
    void forget_redo() { undo_log_.forget_redo(); }
    void disable_undo() { undo_log_.disable(); }

    // Marks

    const LineMarks& bookmarks() const { return lines_.bookmarks; }
    const LineMarks& diff_anchors() const { return lines_.diff_anchors; }
    void toggle_bookmark();
    void add_bookmark(int line);
    void add_diff_anchor(int line);
    /// Colours lines from the cursor line down.
    void set_diff_colour(int count, DiffColour colour);
    DiffColour diff_colour(int line) const { return lines_.diff_colour(line); }
    void next_bookmark() { cursor_line(bookmarks().next_after(cursor_.line)); }
    void previous_bookmark() { cursor_line(bookmarks().previous_before(cursor_.line)); }
    void next_diff_anchor() { cursor_line(diff_anchors().next_after(cursor_.line)); }
    void previous_diff_anchor() { cursor_line(diff_anchors().previous_before(cursor_.line)); }

    // Marking a block

    const Block& block() const { return block_; }
    BlockKind block_kind() const { return block_.kind; }
    /// The block is cut to the lines of the text.
    void set_block(const Block& block);
    void unmark_block() { set_block({}); }
    /// These start a block at the cursor, or make the present one their kind and move its nearer end there.
    void mark_line_block();
    void mark_column_block();
    void select_word();
    /// Removes the block and anchors a selection at the cursor; nothing on line 1. Without `stream` it makes column
    /// and line blocks. `shift` tells that it lasts only while Shift is held.
    void begin_selection(bool stream, bool shift);
    /// During a selection, makes the block reach from the anchor to the cursor.
    void extend_block();
    /// The block stays.
    void end_selection() { selection_.reset(); }
    bool selection_in_progress() const { return selection_.has_value(); }
    bool shift_selection() const { return selection_ && selection_->shift; }

    // Working on the block

    /// The rows of a column block are padded to its width.
    std::optional<BlockText> extract_block();
    /// The block as other programs take it: lines joined by "\n", tabs without filler.
    std::string block_plain_text();
    /// The cursor goes behind a pasted stream, and stays for the other kinds.
    void paste_block(const BlockText& text, bool lines_after_cursor_line = false);
    /// These two insert at the cursor whatever the insert mode, and leave stream blocks alone.
    void copy_block();
    void move_block();

    void delete_block();
    void shift_block(int columns);
    void convert_case(bool upper);
    void insert_block_comment(bool line_comments);
    void remove_block_comment();
    /// These two work on the whole text when there is no block.
    void sort_lines(bool ascending);
    void convert_tabs(bool remove);
    /// The whole text, whatever the block.
    void convert_tabs_in_text(bool remove);
    /// 0, or -1 for a width outside 1 to 100.
    int change_tab_width(int width);
    /// These insert their result at the cursor.
    void block_sum(bool german);
    void fit_curve(CurveKind kind);

    // Searching. `flags` are of `SearchFlag`; the cursor goes to what is found.

    /// Without a text, the last one is searched again.
    bool search(unsigned flags, std::optional<std::string_view> text = std::nullopt);
    /// Replaces the first match at or behind the cursor, which goes behind the replacement.
    bool replace(unsigned flags, std::string_view text, std::string_view replacement);
    bool match_bracket();
    /// Matches the bracket under the cursor, or else searches for the word there and centres the window.
    bool search_cursor_text();
    const SearchMatch& search_match() const { return match_; }
    void clear_search_match();

    // The file. Results are 0, or -1 for a failure.

    /// A file that does not exist gives an empty text of that name.
    int load(const QString& path);
    /// A failure keeps the text.
    int reload();
    /// Refuses a read-only or binary text. A failure leaves the file and the history as they were.
    int save(const BackupPolicy& backup = {});
    /// Writes the text to any file and changes nothing here.
    int write_lines(const QString& path);
    void clear();
    /// Whether the text is read-only now depends on the new path.
    int set_path(const QString& path);
    const QString& path() const { return path_; }
    FileMode file_mode() const { return file_mode_; }
    QString file_mode_name() const { return name_of(file_mode_); }
    void set_file_mode(const QString& name);
    bool is_read_only() const { return read_only_; }
    void set_read_only(bool read_only) { read_only_ = read_only; }
    /// Each change on disk is reported once.
    bool file_changed();
    /// Also updates `is_read_only`.
    bool writability_changed();

private:
    struct Selection {
        TextPosition anchor;
        bool stream = false;
        bool shift = false;
    };

    int columns() const { return display_ ? display_->columns() : 0; }
    int rows() const { return display_ ? display_->rows() : 0; }
    int line_length(int line) const { return int(line_text(line).size()); }
    bool can_edit_cursor_line() const { return !read_only_ && cursor_.line >= first_text_line; }
    void report(TextMessage code, const QString& text = {}) const;
    void place_cursor(TextPosition position);
    void set_window(TextPosition position);
    void draw_row(int row);

    // The steps that all edits are made of, inside an undo group.
    void change(UndoRecord record);
    void replace_text(TextPosition at, int length, std::string_view text);
    void insert_text(TextPosition at, std::string_view text);
    void erase_text(TextPosition at, int count);
    void put_text(TextPosition at, std::string_view text, bool insert);
    void set_line_text(int line, std::string_view text);
    void trim_line(int line);
    void add_lines(int after_line, std::vector<std::string> lines);
    void remove_lines(int first_line, int count);

    void type_at_cursor(std::string_view text, bool insert);
    EditState edit_state() const { return {cursor_, window_, block_, modified_}; }
    void restore(const EditState& state, bool with_block);

    /// Also tells the user when there is no block.
    bool can_transfer_block();
    void paste_stream(const BlockText& text);
    void paste_lines(const std::vector<std::string>& lines, bool after_cursor_line);
    void paste_rows(TextPosition at, const std::vector<std::string>& rows, bool insert);
    void erase_rows(const Block& block);
    void move_line_block(std::vector<std::string> lines);
    void move_column_block(const std::vector<std::string>& rows);
    void delete_stream_block();
    void delete_line_block();
    void delete_column_block();

    Block whole_text() const;
    void convert_tabs_in(const Block& area, bool remove);
    void edit_lines(const Block& area, const std::function<void(int line, ColumnRange columns)>& edit);

    std::optional<SearchMatch> find(const SearchRequest& request) const;

    void take_text(FileText text, int tab_width);
    int read_file();
    std::string file_bytes() const;

    LineStore lines_;
    UndoLog undo_log_;
    TextDisplay* display_ = nullptr;

    TextPosition cursor_;
    TextPosition window_;
    std::optional<TextPosition> saved_window_;
    /// The line that was typed on and not yet committed.
    std::optional<int> edit_line_;
    Block block_;
    std::optional<Selection> selection_;
    SearchMatch match_;
    bool screen_valid_ = false;
    bool shaded_lines_ = false;

    QString path_;
    QString display_name_;
    FileMode file_mode_ = FileMode::none;
    FileStamp stamp_;
    bool modified_ = false;
    bool read_only_ = false;
    /// The file could not be read, so the text must never replace it.
    bool incomplete_ = false;
    bool backed_up_ = false;
};

/// Makes the edits during its life one undo step.
class UndoGroup {
public:
    explicit UndoGroup(TvaTextBuffer& buffer) : buffer_(buffer) { buffer_.begin_group(); }
    ~UndoGroup() { buffer_.end_group(); }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    TvaTextBuffer& buffer_;
};
