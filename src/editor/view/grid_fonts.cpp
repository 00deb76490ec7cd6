/*
 * Turns a font family and two sizes into the fonts and cell measures of a character grid. The text
 * font sets the size of a cell, and the bold and italic variants are fitted to it.
 */
#include "editor/view/grid_fonts.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

constexpr int smallest_variant_size = 4;
constexpr int largest_variant_size = 20;
constexpr int largest_size = 500;

QFont monospace_font(const QString& family, int size)
{
    QFont font(family, std::clamp(size, 1, largest_size), QFont::Normal);
    font.setStyleHint(QFont::Monospace);
    return font;
}

int width_of(char character, const QFont& font)
{
    // At least 1, because `GridView::cell_at` divides by the cell width.
    return std::max(QFontMetrics(font).horizontalAdvance(QLatin1Char(character)), 1);
}

/// A variant of the text font in a size at which it is as wide; failing that, the text font.
QFont variant_of(const QFont& text, void (QFont::*set_trait)(bool))
{
    QFont variant = text;
    (variant.*set_trait)(true);
    // The text size is tried first, then 20 down to 4. After a failure at 4, `size` is 3 and the
    // text font is returned without the trait.
    for (int size = largest_variant_size; width_of('M', variant) != width_of('M', text); --size) {
        if (size < smallest_variant_size)
            return text;
        variant.setPointSize(size);
    }
    return variant;
}

} // namespace

CellFont::CellFont(const QFont& font) : raw(QRawFont::fromFont(font))
{
    for (std::size_t code = 0; code < glyphs.size(); ++code)
        glyphs[code] = raw.glyphIndexesForString(QChar(int(code))).value(0);
}

// The header declares `text` and `numbers` first, so they are ready when the other members are
// built from them.
GridFonts::GridFonts(const QString& family, int text_size, int number_size)
    : text(monospace_font(family, text_size)), numbers(monospace_font(family, number_size)), normal(text),
      bold(variant_of(text, &QFont::setBold)), italic(variant_of(text, &QFont::setItalic)),
      cell_width(width_of('m', text)), cell_height(std::max(QFontMetrics(text).height(), 1)),
      ascent(QFontMetrics(text).ascent()), digit_width(width_of('0', numbers))
{
}
