#pragma once

#include "windows/tune/tune_entry.h"

#include <QAbstractScrollArea>
#include <QIcon>

class ZelDataWindow;

/// The rows of a tune window, name left and value right, with a cursor and a selection. Edits go to the current row.
class ZelSignalView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit ZelSignalView(ZelDataWindow* window);

    ZelTuneSignalList& signal_list() { return signal_list_; }
    /// In viewport coordinates.
    QRect row_rect(int row) const;
    /// Some value is edited and waits for `update_outputs`.
    bool is_modified() const;

    /// Repaints the rows for which another value has arrived.
    void update_inputs();
    /// Writes all edited values.
    void update_outputs();
    void value_changed(const QString& text);
    void value_inc() { step_value(1); }
    void value_dec() { step_value(-1); }
    /// Repaints all rows and renews the value field.
    void refresh();
    /// Acts on Up, Down and Space; false for any other key.
    bool handle_key(int key);

signals:
    void configuration_changed();
    /// What the value field is to show, which is no edit.
    void edit_value(const QString& text);
    void edit_allowed(bool allowed);
    /// `is_modified` may have changed.
    void values_changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* /*event*/) override {}
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int row_height() const;
    int row_at(int y) const;
    void update_scroll_range();
    void paint_row(QPainter& painter, const ZelTuneEntry& entry, const QRect& area) const;
    void paint_texts(QPainter& painter, const ZelTuneEntry& entry, const QRect& area) const;

    void signal_list_changed();
    void step_value(int distance);
    void move_cursor(int distance);
    void toggle_current_selection();
    void set_display_base(int base);

    ZelDataWindow* const window_;
    ZelTuneSignalList signal_list_;
    const QIcon unavailable_icon_;
};
