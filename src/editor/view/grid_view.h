#pragma once

#include "editor/view/cell_grid.h"
#include "editor/view/grid_fonts.h"

#include <QColor>

class QPainter;
class QWidget;

QColor diff_background(DiffColour colour);

/// Paints a character grid with its gutter and cursor on a widget:
///
///     | gutter | margin | cells ... |
class GridView {
public:
    GridView(QWidget& widget, GridFonts fonts) : widget_(widget), fonts_(std::move(fonts)) {}

    CellGrid& grid() { return grid_; }
    QSize cell_size() const { return {fonts_.cell_width, fonts_.cell_height}; }
    /// The pixels of an area of cells.
    QRect pixels_of(const QRect& cells) const;
    /// May lie outside the grid.
    QPoint cell_at(const QPoint& pixel) const;

    /// These two call for `fit`.
    void set_fonts(GridFonts fonts) { fonts_ = std::move(fonts); }
    void set_line_numbers(bool shown) { line_numbers_ = shown; }
    bool line_numbers() const { return line_numbers_; }
    /// Gives the grid the cells that fit into the space, which leaves it blank. False when it stays as it is.
    bool fit(const QSize& space);

    /// A cursor that moves is shown at once.
    void set_cursor(const QRect& cells);
    const QRect& cursor() const { return cursor_; }
    void set_cursor_shown(bool shown);
    bool cursor_shown() const { return cursor_shown_; }
    void set_insert_mode(bool insert);

    /// Has the widget paint what changed in the grid.
    void repaint_changes();
    void paint(QPainter& painter, const QRegion& region) const;

private:
    struct Look {
        const CellFont* font;
        QColor background;
        QColor foreground;
    };

    int gutter_width() const;
    int text_left() const { return gutter_width() + fonts_.cell_height / 2; }
    void repaint_cells(const QRect& cells);
    Look look_of(int column, int row) const;
    void paint_gutter(QPainter& painter, int row) const;
    void paint_cells(QPainter& painter, int row, int first_column, int last_column) const;
    void paint_glyphs(QPainter& painter, const QRect& run, const Look& look) const;
    void paint_cursor(QPainter& painter) const;

    QWidget& widget_;
    GridFonts fonts_;
    CellGrid grid_;
    QRect cursor_{0, 0, 1, 1};
    bool cursor_shown_ = true;
    bool insert_mode_ = true;
    bool line_numbers_ = false;
};
