/*
 * Lays a character grid out in pixels and paints it. Setters change the state and ask the widget
 * to update the cells concerned; the drawing itself happens later in `paint`, which goes row by
 * row through gutter, backgrounds and glyphs and puts the cursor on top. Both directions use the
 * same measures, `pixels_of` from cells to pixels and `cell_at` back, so a change to the layout
 * must keep the two in step. After new fonts or a switch of the line numbers, `fit` has to run
 * because the number of cells may differ.
 */
#include "editor/view/grid_view.h"

#include <QGlyphRun>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

constexpr int gutter_digits = 6;
constexpr int bookmark_size = 16;
constexpr int cursor_bar_width = 2;
/// How far an italic glyph may reach into the next cell.
constexpr int overhang = 2;
constexpr QColor shaded_background(250, 255, 250);

void paint_bookmark(QPainter& painter, const QRect& square)
{
    // Qt counts arc angles in sixteenths of a degree, and negative spans run clockwise. The arc
    // goes from the upper right to the lower left, so only the lower right half of the disc gets
    // an outline.
    constexpr int degrees = 16;
    const QRectF disc = QRectF(square).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::yellow);
    painter.drawEllipse(disc);
    painter.setPen(Qt::black);
    painter.drawArc(disc, 45 * degrees, -180 * degrees);
    painter.restore();
}

} // namespace

QColor diff_background(DiffColour colour)
{
    switch (colour) {
    case DiffColour::inserted: return {255, 205, 205};
    case DiffColour::deleted: return {255, 255, 180};
    case DiffColour::changed: return {220, 220, 220};
    case DiffColour::none: break;
    }
    return Qt::white;
}

int GridView::gutter_width() const
{
    // Never narrower than a cell is high, which leaves room for the bookmark. With digits 7 wide
    // and cells 15 high it is 42 with line numbers and 15 without.
    return std::max(line_numbers_ ? gutter_digits * fonts_.digit_width : 0, fonts_.cell_height);
}

QRect GridView::pixels_of(const QRect& cells) const
{
    // With a gutter of 42 and cells of 8 by 15, the text begins at 42 + 7 = 49 and column 3 at 49
    // + 24 = 73.
    return {text_left() + cells.x() * fonts_.cell_width, cells.y() * fonts_.cell_height,
            cells.width() * fonts_.cell_width, cells.height() * fonts_.cell_height};
}

QPoint GridView::cell_at(const QPoint& pixel) const
{
    // The division rounds towards zero, so the last pixels before the text still count as column
    // 0. With the text at 49 and cells 8 wide, x = 42 gives 0 and x = 41 gives -1.
    return {(pixel.x() - text_left()) / fonts_.cell_width, pixel.y() / fonts_.cell_height};
}

bool GridView::fit(const QSize& space)
{
    // The index of the cell at the far corner equals the number of whole cells before it: a width
    // of 449 with the text at 49 and cells 8 wide gives 400 / 8 = 50 columns.
    const QPoint end = cell_at({space.width(), space.height()});
    // A space too small for one whole cell leaves the grid at its former size.
    if (end.x() <= 0 || end.y() <= 0 || end == QPoint(grid_.columns(), grid_.rows()))
        return false;
    grid_.resize(end.x(), end.y());
    return true;
}

void GridView::set_cursor(const QRect& cells)
{
    if (cells == cursor_)
        return;
    // The old place is repainted as well, to remove the cursor there. Cutting with the grid's area
    // drops the parts of a cursor that lie outside.
    repaint_cells(std::exchange(cursor_, cells) & grid_.area());
    cursor_shown_ = true;
    repaint_cells(cursor_ & grid_.area());
}

void GridView::set_cursor_shown(bool shown)
{
    if (std::exchange(cursor_shown_, shown) != shown)
        repaint_cells(cursor_ & grid_.area());
}

void GridView::set_insert_mode(bool insert)
{
    if (std::exchange(insert_mode_, insert) != insert)
        repaint_cells(cursor_ & grid_.area());
}

void GridView::repaint_changes()
{
    for (const QRect& cells : grid_.take_changes())
        repaint_cells(cells);
}

void GridView::repaint_cells(const QRect& cells)
{
    if (cells.isEmpty())
        return;
    // Widened on both sides, so that what an italic glyph leaves in the next cell is repainted
    // with it.
    QRect pixels = pixels_of(cells).adjusted(-overhang, 0, overhang, 0);
    if (cells.left() == CellGrid::gutter_column)
        pixels.setLeft(0);
    // The background of the last column runs on past the grid, so the strip up to the widget's
    // edge belongs to it.
    if (cells.right() == grid_.columns() - 1)
        pixels.setRight(widget_.width());
    widget_.update(pixels);
}

GridView::Look GridView::look_of(int column, int row) const
{
    const CellGrid::Row& line = grid_.row(row);
    const CellGrid::Cell& cell = line.cells[column];
    // A diff colour takes precedence over shading.
    const bool shaded = cell.shaded && line.diff_colour == DiffColour::none;
    const QColor paper = shaded ? shaded_background : diff_background(line.diff_colour);
    switch (cell.style) {
    case CellStyle::block:
        // The active group is named explicitly, so a marked block keeps its colour when the window
        // loses the focus.
        return {&fonts_.normal, widget_.palette().color(QPalette::Active, QPalette::Highlight), Qt::white};
    case CellStyle::empty_widget: return {&fonts_.normal, Qt::gray, Qt::gray};
    case CellStyle::control_character: return {&fonts_.normal, Qt::red, Qt::white};
    case CellStyle::tab_sign: return {&fonts_.normal, paper, Qt::gray};
    case CellStyle::keyword: return {&fonts_.bold, paper, Qt::black};
    case CellStyle::string: return {&fonts_.normal, paper, Qt::blue};
    case CellStyle::character: return {&fonts_.normal, paper, Qt::darkBlue};
    case CellStyle::preprocessor: return {&fonts_.normal, paper, Qt::darkGreen};
    case CellStyle::comment: return {&fonts_.italic, paper, Qt::darkRed};
    case CellStyle::search_match: return {&fonts_.normal, Qt::black, Qt::white};
    case CellStyle::normal: break;
    }
    return {&fonts_.normal, paper, Qt::black};
}

void GridView::paint(QPainter& painter, const QRegion& region) const
{
    painter.fillRect(region.boundingRect(), Qt::white);
    // One more row, for the gutter beside the part of a row that is left below the grid.
    for (int row = 0; row <= grid_.rows(); ++row) {
        const QRect band(0, row * fonts_.cell_height, widget_.width(), fonts_.cell_height);
        // Rows that the region doesn't touch are skipped.
        const QRect exposed = (region & band).boundingRect();
        if (exposed.isEmpty())
            continue;
        if (exposed.left() < gutter_width())
            paint_gutter(painter, row);
        // If only the gutter is exposed, the last column comes out negative and `paint_cells` has
        // nothing to do: x = 10 with the text at 49 and cells 8 wide gives -4 + 1 = -3.
        if (row < grid_.rows()) {
            // The neighbours' glyphs may reach into the exposed cells.
            paint_cells(painter, row, std::clamp(cell_at(exposed.topLeft()).x() - 1, 0, grid_.columns() - 1),
                        std::min(cell_at(exposed.topRight()).x() + 1, grid_.columns() - 1));
        }
    }
    if (cursor_shown_)
        paint_cursor(painter);
}

void GridView::paint_gutter(QPainter& painter, int row) const
{
    const QRect band(0, row * fonts_.cell_height, gutter_width(), fonts_.cell_height);
    painter.fillRect(band, Qt::lightGray);
    painter.setPen(Qt::black);
    painter.drawLine(band.topRight(), band.bottomRight());
    if (row == grid_.rows())
        return;

    const CellGrid::Row& line = grid_.row(row);
    if (line.bookmark) {
        const int size = std::min(bookmark_size, band.height());
        paint_bookmark(painter, {band.width() - band.height(), band.top(), size, size});
    }
    if (line_numbers_ && line.line_number > 0) {
        const QString number = QString::number(line.line_number);
        // Right-aligned, half a digit from the border. In a gutter of 42 with digits 7 wide, 123
        // starts at 42 - 3 - 21 = 18; seven digits would start at -10 and are moved to 0.
        const int left = band.width() - fonts_.digit_width / 2 - fonts_.digit_width * number.size();
        painter.setFont(fonts_.numbers);
        // The ascent is that of the text font, which puts the number on the baseline of the text
        // even if its own font has another size.
        painter.drawText(std::max(left, 0), band.top() + fonts_.ascent, number);
    }
}

void GridView::paint_cells(QPainter& painter, int row, int first_column, int last_column) const
{
    const auto& cells = grid_.row(row).cells;
    std::vector<QRect> runs;
    for (int column = first_column; column <= last_column; ++column) {
        // The test for an empty list comes first, since there may be no cell before the first
        // column.
        if (runs.empty() || cells[column].style != cells[column - 1].style)
            runs.emplace_back(column, row, 1, 1);
        runs.back().setRight(column);
    }

    // Backgrounds are finished before the first glyph is drawn; otherwise the background of a run
    // would cut off a glyph reaching in from the run before.
    for (const QRect& run : runs) {
        QRect pixels = pixels_of(run);
        if (run.right() == grid_.columns() - 1)
            pixels.setWidth(pixels.width() + fonts_.cell_width);
        painter.fillRect(pixels, look_of(run.left(), row).background);
    }
    for (const QRect& run : runs)
        paint_glyphs(painter, run, look_of(run.left(), row));
}

/// Fonts advance by fractions of a pixel, so every glyph is placed on its cell.
void GridView::paint_glyphs(QPainter& painter, const QRect& run, const Look& look) const
{
    QVector<quint32> glyphs;
    QVector<QPointF> places;
    for (int column = run.left(); column <= run.right(); ++column) {
        // `char` may be signed: without the cast, 0xE4 could become -28 and index outside the
        // glyph table.
        const auto character = static_cast<unsigned char>(grid_.row(run.top()).cells[column].character);
        if (character == ' ')
            continue;
        glyphs.append(look.font->glyphs[character]);
        // Relative to the top left of the run; glyphs are placed by their baseline, hence the
        // ascent.
        places.append(QPointF((column - run.left()) * fonts_.cell_width, fonts_.ascent));
    }
    if (glyphs.isEmpty())
        return;
    QGlyphRun glyph_run;
    glyph_run.setRawFont(look.font->raw);
    glyph_run.setGlyphIndexes(glyphs);
    glyph_run.setPositions(places);
    painter.setPen(look.foreground);
    painter.drawGlyphRun(pixels_of(run).topLeft(), glyph_run);
}

void GridView::paint_cursor(QPainter& painter) const
{
    // For a cursor outside the grid this is empty, with its bottom above its top, and the loop
    // doesn't run.
    const QRect visible = cursor_ & grid_.area();
    for (int row = visible.top(); row <= visible.bottom(); ++row) {
        const QRect cell(visible.left(), row, 1, 1);
        Look look = look_of(cell.left(), row);
        // Black on white becomes white on black. A cell of style `empty_widget` is gray in both,
        // so the cursor doesn't show there.
        std::swap(look.background, look.foreground);
        QRect pixels = pixels_of(cell);
        if (insert_mode_)
            pixels.setWidth(cursor_bar_width);
        // In insert mode the clip confines the inverted glyph to the bar of 2 pixels; the rest of
        // the cell stays as `paint_cells` left it.
        painter.setClipRect(pixels);
        painter.fillRect(pixels, look.background);
        paint_glyphs(painter, cell, look);
    }
    painter.setClipping(false);
}
