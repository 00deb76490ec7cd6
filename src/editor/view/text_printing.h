#pragma once

#include <QFont>

class QPainter;
class QPrinter;
class QWidget;
class TvaTextBuffer;

struct PrintFonts {
    PrintFonts();

    QFont normal;
    QFont bold;
    QFont italic;
    QFont header;
};

/// Keeps the user's choice of printer and paper for as long as the application lives.
QPrinter& editor_printer();

/// Lets the user choose a printer, and prints the text on it.
void print_text(QWidget* parent, TvaTextBuffer& text);

/// Prints by the group "printer" of the settings. The painter covers the whole page, at 72 units to the inch.
/// A page too small for 5 lines or 10 columns stays empty.
void print_buffer(TvaTextBuffer& text, QPainter& painter, QPrinter& printer, const PrintFonts& fonts);
