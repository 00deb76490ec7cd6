#pragma once

#include "widgets/hex_layout.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QRawFont>

#include <memory>
#include <optional>

class MemoryPage;

/// Shows the bytes of a memory page as hex words and characters, and overwrites them as the user types.
///
/// The view keeps no copy: every paint reads the page again, so `viewport()->update()` shows what others wrote.
class QHexEdit : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(QByteArray data READ data WRITE set_data)

public:
    /// Both addresses are included.
    struct Selection {
        uint32_t first = 0;
        uint32_t last = 0;

        bool operator==(const Selection&) const = default;
    };

    explicit QHexEdit(QWidget* parent = nullptr, const QString& name = {});

    /// Null detaches the page. The cursor goes to the start; the selection stays.
    void set_page(std::shared_ptr<MemoryPage> page);
    const std::shared_ptr<MemoryPage>& page() const { return page_; }

    /// Changes how many lines are shown, until the next set_page(). The cursor still covers the whole page.
    void set_line_count(int count);
    int line_count() const { return line_count_; }

    QByteArray data() const;
    /// Copies the bytes to the start of the page, as far as they fit.
    void set_data(const QByteArray& bytes);

    uint32_t cursor_address() const;
    std::optional<Selection> selection() const { return selection_; }
    /// Where a text column of a line lies in the viewport.
    QRect cell_rect(qint64 line, int column, int column_count = 1) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

public slots:
    /// Moves by a number of bytes, at most to the ends of the page.
    void move_cursor_by_address(int delta);
    /// Moves by a number of hex digits.
    void move_cursor_by_charpos(int delta);
    void selection_clear();
    void selection_set(unsigned int first, unsigned int last);
    void selection_ensure_visible();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Cursor {
        /// Bytes from the start of the page.
        qint64 offset = 0;
        /// The digit of the word, 0 being the most significant.
        int digit = 0;
        bool on_characters = false;
    };

    qint64 byte_count() const;
    bool has_bytes() const { return byte_count() > 0; }
    int visible_lines() const;
    void update_layout();
    void update_scroll_bars();
    void scroll_to_lines(qint64 first, qint64 last);

    qint64 cursor_line() const { return cursor_.offset / layout_.bytes_per_line(); }
    int cursor_hex_column() const;
    int cursor_character_column() const;
    /// Limits the cursor to the page and scrolls to it.
    void set_cursor(Cursor cursor);
    void put_cursor_at(QPoint position);
    void update_cursor_cells();

    void type_digit(QChar character);
    void type_character(QChar character);

    QString line_text(qint64 line) const;
    void draw_columns(QPainter& painter, qint64 line, const QString& text, int column, int count) const;
    void draw_line(QPainter& painter, qint64 line) const;
    void draw_cursor(QPainter& painter) const;

    std::shared_ptr<MemoryPage> page_;
    HexLayout layout_;
    int line_count_ = 0;
    Cursor cursor_;
    std::optional<Selection> selection_;
    /// The address at which the running mouse drag began.
    std::optional<uint32_t> drag_anchor_;

    QRawFont glyphs_;
    QSize cell_size_;
    int ascent_ = 0;
    QBasicTimer blink_timer_;
    bool cursor_hidden_ = false;
};
