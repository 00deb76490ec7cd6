#pragma once

#include "editor/text/text_buffer.h"
#include "editor/view/editor_prompts.h"

#include <QBasicTimer>
#include <QWidget>

#include <memory>

class EditorCommands;
class GridView;
class QScrollBar;
class TvaKeyMap;

/// The widget in which one text is shown and edited. It deletes itself when it is closed.
///
/// Without a text every operation does nothing. Line numbers are those of the buffer, which count the Begin-of-File
/// line, except in the signals and `jump_to_line`.
class TvaEditorIO : public QWidget, private TextDisplay {
    Q_OBJECT

public:
    explicit TvaEditorIO(QWidget* parent = nullptr);
    ~TvaEditorIO() override;

    /// An empty path gives an empty text without a file. 0, or -1 when there is a text already.
    int load_text(const QString& path = {}, int tab_width = default_tab_width);
    /// Null without a text. Whoever changes it directly calls `refresh`.
    TvaTextBuffer* buffer() const { return buffer_.get(); }
    /// Brings the picture, the scroll bars and the status signals up to date.
    void refresh();

    /// Runs commands such as "copy-to-clipboard() block-delete()", or types a single character. True when handled.
    bool execute_command(std::string_view commands);
    /// Runs the command bound to the key, or types its character. True when handled.
    bool execute_key(const QKeyEvent& event);

    QString path() const;
    /// Empty for plain text.
    QString language_name() const;
    QString file_mode_name() const;
    QByteArray cursor_line_text() const;
    /// These three answer -1 without a text.
    int cursor_column() const;
    int cursor_line() const;
    int line_count() const;
    /// The default width without a text.
    int tab_width() const;
    const LineMarks& bookmarks() const;
    const LineMarks& diff_anchors() const;
    BlockKind block_kind() const;
    bool is_modified() const;
    /// Also true for a widget that is view only or has no text.
    bool is_read_only() const;
    bool can_save() const;

    void set_cursor_column(int column);
    void set_cursor_line(int line);
    void set_bookmarks(const QList<int>& lines);
    void set_display_name(const QString& name);
    /// Refuses saving and all editing; `append_line` and `clear` still work.
    void set_view_only(bool view_only) { view_only_ = view_only; }
    void disable_undo();
    /// Holds for the next close only.
    void set_close_without_asking(bool enabled) { close_without_asking_ = enabled; }
    void set_check_file_on_focus(bool enabled) { check_file_on_focus_ = enabled; }

    bool display_tabs() const override { return display_tabs_; }
    bool display_line_numbers() const;
    bool display_crosshair() const;
    bool display_shaded_lines() const { return shaded_lines_; }
    bool persistent_selection() const { return persistent_selection_; }
    bool stream_selection() const { return stream_selection_; }

    int columns() const override;
    int rows() const override;
    /// The number of lines on which the cursor types.
    int cursor_length() const { return cursor_length_; }
    void set_cursor_length(int length);
    QScrollBar& horizontal_scroll_bar() const { return *horizontal_bar_; }
    QScrollBar& vertical_scroll_bar() const { return *vertical_bar_; }

    /// "Save Text '…' before closing ?"
    Answer ask_to_save();
    QSize sizeHint() const override;

public slots:
    void hscroll_set(int column);
    void vscroll_set(int line);
    void read_configuration();

    /// These two tell the user of a failure, and then answer -1.
    int save_text_as(const QString& path);
    int save_text();
    void change_name(const QString& path);
    /// Offers to reload a file that was altered, and reports a change of its write protection.
    void check_file_on_disk();
    void print_to_printer();

    void jump_to_line(int file_line);
    void insert_block_comment(bool line_comments);
    void remove_block_comment();
    void convert_selection_to_upper_case();
    void convert_selection_to_lower_case();
    void remove_tabs();
    void insert_tabs();
    void change_tabwidth(int width);
    void sort_lines(bool ascending);
    bool search_text(const QString& text, bool up, bool match_case, bool whole_words, bool in_selection, bool regexp);
    bool replace_text(const QString& text, const QString& replacement, bool match_case, bool whole_words,
                      bool in_selection, bool regexp);

    void set_file_type(const QString& name);
    void set_file_mode(const QString& name);
    void set_display_tabs(bool enabled);
    void set_display_line_numbers(bool enabled);
    void set_display_crosshair(bool enabled);
    void set_display_shaded_lines(bool enabled);
    void set_persistent_selection(bool enabled) { persistent_selection_ = enabled; }
    void set_stream_selection(bool enabled) { stream_selection_ = enabled; }

    void insert_text(const QString& text);
    /// These take bytes without line ends. The second refreshes only once.
    void append_line(const QByteArray& line);
    void append_lines(const QByteArrayList& lines);

    void clear();
    void copy();
    void cut();
    void paste();

signals:
    void text_status_changed(bool modified);
    void selection_type_changed();
    void window_activated(TvaEditorIO* editor);
    void double_click_on_cursor_line(int line, const QByteArray& text);
    void right_button_clicked(int x, int y);
    /// From the destructor.
    void window_closed(TvaEditorIO* editor);
    void filename_changed(const QString& path, bool modified);
    void cursor_x_pos_changed(int column);
    void cursor_y_pos_changed(int line);
    void line_count_changed(int count);
    void insert_mode_changed(const QString& mode);
    void message_display(const QString& text, int duration_ms);
    void message_clear() override;
    void goto_next_text();
    void goto_prev_text();

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    /// What the status signals last told.
    struct Status {
        QString path;
        bool modified = false;
        BlockKind block = BlockKind::none;
        TextPosition cursor{-1, -1};
        int line_count = -1;
    };

    void put_cell(int column, int row, char character, CellStyle style, bool shaded) override;
    void set_row_line_number(int row, int number) override;
    void set_row_bookmark(int row, bool bookmark) override;
    void set_row_diff_colour(int row, DiffColour colour) override;
    void message(TextMessage code, const QString& text) override;
    void cursor_moved(int column, int row) override;
    void set_insert_mode(bool insert) override;

    void lay_out();
    void redraw();
    void update_scroll_bars();
    void update_status();
    void scroll_to(TextPosition window);
    TextPosition position_at(const QPoint& point) const;
    void with_text(const std::function<void(TvaTextBuffer&)>& action);
    void edit(const std::function<void(TvaTextBuffer&)>& change);
    bool check_latin1(const QString& text);
    bool show_search_result(bool found);
    bool may_close();
    void report_writability();

    std::unique_ptr<TvaTextBuffer> buffer_;
    std::unique_ptr<GridView> view_;
    std::unique_ptr<EditorCommands> commands_;
    const TvaKeyMap* key_map_ = nullptr;
    QScrollBar* horizontal_bar_;
    QScrollBar* vertical_bar_;
    QWidget* horizontal_hair_;
    QWidget* vertical_hair_;
    QBasicTimer blink_timer_;
    Status reported_;

    int cursor_length_ = 1;
    int wheel_page_percent_ = 0;
    int wheel_line_count_ = 0;
    /// What a fine wheel has turned since the last whole notch.
    int wheel_angle_ = 0;
    bool display_tabs_ = false;
    bool shaded_lines_ = false;
    bool persistent_selection_ = false;
    bool stream_selection_ = false;
    bool view_only_ = false;
    bool close_without_asking_ = false;
    bool check_file_on_focus_ = true;
    bool checking_file_ = false;
    bool drag_started_ = false;
    bool setting_scroll_bars_ = false;
};
