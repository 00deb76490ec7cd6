#pragma once

#include <QFont>
#include <QRawFont>

#include <array>

/// A font with the glyph of every Latin-1 character, for placing each on a cell of its own.
struct CellFont {
    explicit CellFont(const QFont& font);

    QRawFont raw;
    std::array<quint32, 256> glyphs{};
};

/// The fonts of an editing widget and the measures that follow from them.
struct GridFonts {
    GridFonts(const QString& family, int text_size, int number_size);

    QFont text;
    QFont numbers;
    CellFont normal;
    CellFont bold;
    CellFont italic;
    int cell_width;
    int cell_height;
    int ascent;
    int digit_width;
};
