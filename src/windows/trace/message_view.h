#pragma once

#include "can/id_filter_list.h"
#include "windows/trace/trace_clipboard_text.h"
#include "windows/trace/trace_formatter.h"
#include "windows/trace/trace_rows.h"

#include <QAbstractScrollArea>

class TraceHeader;
class ZelCanIf;

/// The message list of a trace window: paints the visible rows under their header, and has the cursor and the keys.
/// It scrolls vertically by whole rows.
class ZelMessageView : public QAbstractScrollArea {
    Q_OBJECT

public:
    /// Starts with the first CAN or LIN interface.
    explicit ZelMessageView(QWidget* parent = nullptr);
    ~ZelMessageView() override;

    ZelCanIf* interface() const { return interface_; }
    /// A change clears the list.
    void set_interface(ZelCanIf* interface);
    /// Null while the interface has no database.
    const CANdbClusterList* databases() const;
    /// The interface's message type, or null.
    const ScriptMessageProtocol* protocol() const;
    /// Follows a change of the interface's message type.
    void update_extra_columns();

    TraceMessageStore& store() const { return rows_.store(); }
    const TraceRows& rows() const { return rows_; }
    TraceHeader& header() const { return *header_; }
    CanIdFilterList& std_ids() { return std_ids_; }
    CanIdFilterList& ext_ids() { return ext_ids_; }

    const TraceFormat& format() const { return format_; }
    void set_format(const TraceFormat& format);
    void set_scroll_mode(bool on);
    void set_display_filter(bool on);
    /// While online, keys and clicks select nothing.
    void set_online(bool online) { online_ = online; }

    /// Shows what has arrived since the last call.
    void fetch_new_messages();
    void clear();
    /// What is painted in a column of that row.
    QString cell_text(int64_t number, int column) const;
    /// In the form of the present mode.
    QString clipboard_text(TraceRowChoice choice) const;

    /// A row number; 0 for none.
    int64_t cursor_pos() const { return cursor_; }
    /// Takes the nearest row, and scrolls to it.
    void set_cursor_pos(int64_t number);
    /// The frame under the cursor. A running scroll list gives its newest, a table without a cursor its first.
    std::optional<CanFrame> current_message() const;
    /// Moves the cursor to the next row that holds the text, if there is one.
    void search(const QString& text, bool upward);
    /// False for a key that means nothing to the list.
    bool handle_key(const QKeyEvent& event);

    void toggle_selection_on_cursor_pos();
    void deselect_all();
    /// Has the filter lists block the identifiers of the selected rows.
    void add_selected_identifiers_to_filter();

signals:
    void show_context_menu(const QPoint& global_position);
    void selection_changed();
    void cursor_position_changed();
    void filters_changed();
    void configuration_changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TraceFormatter formatter() const;
    int width_in_characters(int column) const;
    int rows_per_page() const;
    int64_t row_at(int y) const;
    void paint_row(QPainter& painter, const TraceFormatter& formatter, int64_t number, const QRect& area);

    void update_geometrie();
    void scroll_to_bottom();
    void header_size_changed();
    void header_clicked(int section);

    TraceRows rows_;
    TraceFormat format_;
    ZelCanIf* interface_ = nullptr;
    QString protocol_name_; ///< of the message type whose columns the header has
    CanIdFilterList std_ids_{false};
    CanIdFilterList ext_ids_{true};
    int64_t cursor_ = 0;
    bool online_ = false;

    const QFont row_font_;
    const int character_width_;
    const int row_height_;
    TraceHeader* header_;
    QString cell_; ///< the text being painted
};
