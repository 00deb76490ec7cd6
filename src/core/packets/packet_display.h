#pragma once

#include "core/packets/packet_lines.h"

#include <QAbstractScrollArea>

class PnxConfigGroup;
class QMenu;
class ZelPacketHeader;
class ZelSignalIf;

/// Shows packets as lines under a column header, with a cursor and a selection. It paints only the visible lines.
class ZelPacketDisplay : public QAbstractScrollArea {
    Q_OBJECT

public:
    using Line = ZelPacketLines::Line;
    enum class Direction { up = -1, down = 1 };

    explicit ZelPacketDisplay(QWidget* parent = nullptr);
    ~ZelPacketDisplay() override;

    // Where the packets come from

    /// Takes the interface, which may be null, and its first packet channel if it has one.
    void set_source(ZelSignalIf* interface);
    ZelSignalIf* interface() const { return interface_; }
    /// Another format than the present one clears the display and rebuilds its columns.
    void set_format(const ZelPacketFormat& format);
    /// The source's packets arrive between these two.
    void attach();
    void detach();
    /// For a producer without a source; one thread at a time.
    ZelPacketListener& store() { return lines_.listener(); }
    /// Shows the packets that have arrived since the last call.
    void update_from_store();
    void clear();
    const ZelPacketLines& lines() const { return lines_; }

    // Appearance

    int font_size() const;
    void set_font_size(int points);
    /// The time column then shows the time since the line above.
    void set_time_difference(bool on);
    /// Shows only the lines that are selected now.
    void set_display_filter(bool on);
    /// Locks the selection.
    void set_running(bool running) { running_ = running; }

    // Cursor and selection

    /// 0 for none.
    Line cursor_line() const { return cursor_line_; }
    /// Goes to that line, or the nearest one on show, and scrolls it into view.
    void set_cursor_pos(Line line);
    void toggle_selection_on_cursor_pos();
    void deselect_all();
    /// Moves the cursor to the next line that holds the text, in whatever case; false when there is none.
    bool search(const QString& text, Direction direction);
    /// True for the keys that move the cursor or select.
    bool handle_key(const QKeyEvent& event);

    void copy_selected_messages_to_clipboard() const;
    void copy_all_messages_to_clipboard() const;
    /// Adds the submenu "Font Size", and the entries for the clipboard and the selection.
    void add_menu_entries(QMenu& menu);

    void write_settings(PnxConfigGroup& group) const;
    /// Takes the stored interface as the source. Call it before `read_settings`, or not at all.
    void read_source(const PnxConfigGroup& group);
    void read_settings(const PnxConfigGroup& group);

signals:
    void show_context_menu(const QPoint& global_position);
    void selection_changed();
    void cursor_position_changed();
    /// The user changed a setting that `write_settings` stores.
    void configuration_changed();

protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int rows_per_page() const;
    void apply_font(const QFont& font);
    void update_geometrie();
    void set_cursor_row(int row);
    void paint_row(QPainter& painter, int row, int top) const;
    /// What the time of a line is counted from.
    uint32_t time_origin(Line previous) const;
    QString cell_text(const ZelPacket& packet, uint32_t time_origin, int section, int width) const;
    /// The whole value at a point of the viewport when its column is too narrow for it; else empty.
    QString cut_value_at(const QPoint& position) const;
    QString line_text(Line line, Line previous) const;
    void copy_to_clipboard(bool selected_only) const;

    ZelPacketLines lines_;
    ZelPacketHeader* header_;
    ZelSignalIf* interface_ = nullptr;
    ZelPacketSource* source_ = nullptr;
    bool attached_ = false;

    QFont font_;
    int line_height_ = 1;
    int character_width_ = 1;
    Line cursor_line_ = 0;
    bool time_difference_ = false;
    bool running_ = false;
};
