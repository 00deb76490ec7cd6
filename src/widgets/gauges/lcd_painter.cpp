// The segments of a cell:
//
//      --0--
//     1  8  2
//      --3--
//     4  9  5
//      --6--  7

#include "widgets/gauges/lcd_painter.h"

#include <QPainter>

#include <string_view>
#include <vector>

namespace {

// The order is fixed by the glyph table: a digit there is the position of a segment here, from '0'
// for top to '9' for lower_dot. Moving an enumerator would change the glyphs.
enum class Segment {
    top,
    upper_left,
    upper_right,
    middle,
    lower_left,
    lower_right,
    bottom,
    point,
    upper_dot,
    lower_dot
};

// Each entry lists characters that share one shape, followed by the digits of its lit segments.
// Upper and lower case are separate entries where their shapes differ, as with "h" and "H".
constexpr struct {
    std::u16string_view characters;
    std::string_view segments;
} glyphs[] = {
    {u"0O", "012456"}, {u"1", "25"},     {u"2", "02346"},   {u"3", "02356"},   {u"4", "1235"},   {u"5Ss", "01356"},
    {u"6", "013456"},  {u"7", "025"},    {u"8", "0123456"}, {u"9g", "012356"}, {u"-", "3"},      {u".", "7"},
    {u"Aa", "012345"}, {u"Bb", "13456"}, {u"Cc", "0146"},   {u"Dd", "23456"},  {u"Ee", "01346"}, {u"Ff", "0134"},
    {u"h", "1345"},    {u"H", "12345"},  {u"Ll", "146"},    {u"o", "3456"},    {u"Pp", "01234"}, {u"Rr", "34"},
    {u"u", "456"},     {u"U", "12456"},  {u"Yy", "12356"},  {u":", "89"},      {u"'", "0123"},
};

std::string_view segments_of(QChar character)
{
    // The first entry that contains the character wins. A blank has none, so the empty result
    // makes draw() paint nothing.
    for (const auto& glyph : glyphs) {
        if (glyph.characters.find(character.unicode()) != std::u16string_view::npos)
            return glyph.segments;
    }
    return {};
}

/// Antialiasing would only blur shorter segments.
constexpr int min_smooth_length = 15;

constexpr auto light = QPalette::Light;
constexpr auto dark = QPalette::Dark;

/// A corner of a closed outline, with the shade of the edge that leads to it.
struct Corner {
    // Coordinates are relative to the cell's top left corner, with y growing downwards.
    int x;
    int y;
    QPalette::ColorRole shade;
};
using Outline = std::vector<Corner>;

Outline dot_outline(int x, int y, int w)
{
    // The given point is the square's bottom left corner. Its top and left edges are light, the
    // others dark.
    return {{x + w, y, dark}, {x + w, y - w, dark}, {x, y - w, light}, {x, y, light}};
}

Outline middle_outline(int length, int w)
{
    // Halving an odd width loses a pixel, which the lower half gets back: length 15 gives w = 3,
    // top 14 and bottom 17, so the bar stays 3 thick. The lower corners then move in by 2 more to
    // match the deeper half.
    const int odd = w % 2;
    const int top = length - w / 2;
    const int bottom = length + w / 2 + odd;
    const int right = length - 1;
    return {{w, top, light},
            {right - w, top, light},
            {right, length, light},
            {right - w - 2 * odd, bottom, dark},
            {w + 2 * odd, bottom, dark},
            {0, length, dark}};
}

Outline outline_of(Segment segment, int length, bool small_point)
{
    // A segment is a fifth of its length thick, so below a length of 5 it shrinks to a line. Its
    // ends are slanted to let neighbours meet at the corners: length 15 makes the top run from 0
    // to 14 above and from 3 to 11 below.
    const int w = length / 5;
    const int right = length - 1;
    const int mid = length;
    const int base = 2 * length;
    const int colon_x = length / 2 - w / 2 + 1;

    switch (segment) {
    case Segment::top: return {{right, 0, light}, {right - w, w, dark}, {w, w, dark}, {0, 0, dark}};
    case Segment::upper_left: return {{w, 1 + w, light}, {w, mid - w / 2 - 1, dark}, {0, mid - 1, dark}, {0, 1, light}};
    case Segment::upper_right:
        return {
            {right, mid - 1, dark}, {right - w, mid - w / 2 - 1, dark}, {right - w, 1 + w, light}, {right, 1, light}};
    case Segment::middle: return middle_outline(length, w);
    case Segment::lower_left:
        return {{w, mid + 1 + w / 2, light}, {w, base - w - 1, dark}, {0, base - 1, dark}, {0, mid + 1, light}};
    case Segment::lower_right:
        return {{right, base - 1, dark},
                {right - w, base - w - 1, dark},
                {right - w, mid + 1 + w / 2, light},
                {right, mid + 1, light}};
    case Segment::bottom:
        return {{w, base - w, light}, {right - w, base - w, light}, {right, base, light}, {0, base, dark}};
    // A small point sits in the gap behind the cell: at length 20 it covers 22 to 26, and the next
    // cell starts at 28.
    case Segment::point: return dot_outline(small_point ? length + w / 2 : length / 2, base, w);
    case Segment::upper_dot: return dot_outline(colon_x, length / 2 + w, w);
    case Segment::lower_dot: return dot_outline(colon_x, 3 * length / 2 + w, w);
    }
    return {};
}

} // namespace

void LcdPainter::draw(QPoint origin, QChar character) const
{
    // Antialiased outlines run through the middle of the pixels, so that their straight edges stay sharp.
    const bool smooth = segment_length >= min_smooth_length || painter.device()->devicePixelRatioF() > 1;
    // The half pixel applies with antialiasing only; plain lines already fall on whole pixels.
    const QPointF offset = smooth ? origin + QPointF(0.5, 0.5) : origin;
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    for (const char number : segments_of(character)) {
        // The glyph's digit is converted straight to the enumerator at that position.
        const Outline outline = outline_of(static_cast<Segment>(number - '0'), segment_length, small_point);
        QPolygonF corners;
        for (const Corner& corner : outline)
            corners.append(offset + QPointF(corner.x, corner.y));

        if (fill) {
            painter.setPen(palette.color(QPalette::WindowText));
            painter.setBrush(palette.color(QPalette::WindowText));
            painter.drawPolygon(corners);
        }
        // The shaded edges come after the fill, which would otherwise cover them. Corner 0 is
        // reached from the last corner, which closes the outline.
        for (int i = 0; shadow && i < corners.size(); ++i) {
            painter.setPen(palette.color(outline[i].shade));
            painter.drawLine(i == 0 ? corners.last() : corners[i - 1], corners[i]);
        }
    }
}
