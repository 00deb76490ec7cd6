/*
 * Prints a text buffer on the pages of a QPrinter. print_text() sets up the shared printer and a
 * painter, and print_buffer() lets a PagePrinter cut each line into runs of one font and draw them
 * row by row. The drawing position is shared state: begin_row() moves baseline_ down and starts
 * pages, while draw() moves offset_ to the right. A row must therefore have begun before anything
 * is drawn in it. Positions and widths are in units of the printer's resolution, which has to be
 * set before the painter starts.
 */
#include "editor/view/text_printing.h"

#include "base/utf8.h"
#include "editor/text/characters.h"
#include "editor/text/text_buffer.h"
#include "editor/view/editor_prompts.h"
#include "editor/view/editor_settings.h"
#include "platform/system_info.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

constexpr int units_per_inch = 72;
constexpr int least_lines = 5;
constexpr int least_columns = 10;

std::unique_ptr<QPrinter> shared_printer;

// Negative margins become 0, and the upper limit keeps the multiplication by 100 within an int.
// The integer division rounds down: 20 mm give 2000 / 35 = 57 units, 15 mm give 42.
int units_of(int millimetres)
{
    constexpr int beyond_any_page = 100'000;
    return std::clamp(millimetres, 0, beyond_any_page) * 100 / 35;
}

struct PrintSettings {
    explicit PrintSettings(const PnxConfigGroup& group)
        : margins(units_of(group.read_int("left_margin", 20)), units_of(group.read_int("top_margin", 15)),
                  units_of(group.read_int("right_margin", 20)), units_of(group.read_int("bottom_margin", 15))),
          page_header(group.read_bool("print_page_header", true)), highlight(group.read_bool("syntax_hl", true)),
          line_numbers(group.read_bool("print_line_numbers", true)), wrap(group.read_bool("wrap_long_lines", false)),
          indent_wrapped(group.read_bool("indent_wrapped_lines", true)),
          break_at_blank(group.read_bool("try_line_break_at_whitespace", true))
    {
    }

    QMargins margins;
    bool page_header;
    bool highlight;
    bool line_numbers;
    bool wrap;
    bool indent_wrapped;
    bool break_at_blank;
};

/// Tabs and other control characters take up their column, and no more.
QString printable(std::string_view text)
{
    // Characters are replaced one for one, so the number of characters, which the token lengths
    // are measured against, stays the same.
    QString characters = from_latin1(text);
    std::ranges::replace_if(
        characters, [](QChar c) { return c.category() == QChar::Other_Control; }, QChar(' '));
    return characters;
}

/// The length of the text up to and with the last blank in its last third; its whole length when there is none.
int length_to_last_blank(QStringView text)
{
    // With 30 characters the limit is 20: a last blank at index 22 gives a length of 23, one at
    // index 10 is too early and gives 30. For one or two characters the limit drops to 0, so that
    // a blank at the very start counts too. An empty text gives 0.
    const int two_thirds = int(text.size()) * 2 / 3;
    const int blank = int(text.lastIndexOf(' '));
    return blank >= (two_thirds < 2 ? 0 : two_thirds) ? blank + 1 : int(text.size());
}

/// Puts the lines of a text on pages.
class PagePrinter {
    Q_DECLARE_TR_FUNCTIONS(PagePrinter)

public:
    PagePrinter(const TvaTextBuffer& text, QPainter& painter, QPrinter& printer, const PrintFonts& fonts);

    void print();

private:
    // Measures for the printer, not for the screen, so that the widths agree with what the painter
    // draws.
    QFontMetricsF metrics_of(const QFont& font) const { return QFontMetricsF(font, &printer_); }
    const QFont& font_of(TokenClass kind) const;
    int fitting_length(QStringView run, const QFont& font) const;
    void print_line(int line);
    bool print_run(QStringView run, const QFont& font, int wrap_offset);
    void draw(const QString& characters, const QFont& font);
    void begin_row();
    void decorate_page();

    const TvaTextBuffer& text_;
    QPainter& painter_;
    QPrinter& printer_;
    const PrintFonts& fonts_;
    const PrintSettings settings_{settings_group("printer")};
    const QString time_ = QDateTime::currentDateTime().toString(Qt::TextDate);
    const QString user_ = platform::get_user_name();

    // Initialised through metrics_of(), which uses printer_, so printer_ has to stay declared
    // before this member and the next.
    int character_width_;
    int line_height_;
    // Stays 0 when line numbers are switched off, so the geometry needs no second case.
    int number_width_ = 0;
    /// Right of the numbers; whole lines and columns.
    QRect text_area_;

    int page_ = 0;
    // Zero at the start, which makes the first call of begin_row() open page 1.
    int rows_left_ = 0;
    int baseline_ = 0;
    /// From the left of the text area to where the next run begins.
    double offset_ = 0;
};

PagePrinter::PagePrinter(const TvaTextBuffer& text, QPainter& painter, QPrinter& printer, const PrintFonts& fonts)
    : text_(text), painter_(painter), printer_(printer), fonts_(fonts),
      character_width_(std::max(qRound(metrics_of(fonts.normal).horizontalAdvance('M')), 1)),
      line_height_(std::max(qRound(metrics_of(fonts.normal).height()), 1))
{
    // One column more than the digits of the line count, as a gap before the text: 1000 lines take
    // 5 columns.
    if (settings_.line_numbers)
        number_width_ = (QString::number(text.line_count()).size() + 1) * character_width_;
    // The number column is taken from the left of the printable area, then the rest is rounded
    // down to whole cells. With characters 6 units wide, a width of 481 becomes 480. Both cell
    // sizes are at least 1, so the divisions are defined.
    text_area_ = (painter.viewport() - settings_.margins).adjusted(number_width_, 0, 0, 0);
    text_area_.setWidth(text_area_.width() / character_width_ * character_width_);
    text_area_.setHeight(text_area_.height() / line_height_ * line_height_);
}

void PagePrinter::print()
{
    // Margins larger than the page give a negative size and end here too. The check also
    // guarantees begin_row() at least one row per page; with none, rows_left_ would fall below
    // zero and not meet its test for 0 again.
    if (text_area_.height() < least_lines * line_height_ || text_area_.width() < least_columns * character_width_)
        return;
    for (int line = TvaTextBuffer::first_text_line; line <= text_.line_count(); ++line)
        print_line(line);
}

const QFont& PagePrinter::font_of(TokenClass kind) const
{
    if (kind == TOKEN_KEYWORD)
        return fonts_.bold;
    return kind == TOKEN_LINE_COMMENT || kind == TOKEN_BLOCK_COMMENT ? fonts_.italic : fonts_.normal;
}

void PagePrinter::print_line(int line)
{
    begin_row();
    if (settings_.line_numbers) {
        // The printed number is one less than the line's index in the buffer.
        const QString number = QString::number(line - 1);
        // Offsets count from the left of the text area, so a negative one reaches into the number
        // column. Numbers are right-aligned and end one character width before the text.
        offset_ = -metrics_of(fonts_.normal).horizontalAdvance(number) - character_width_;
        draw(number, fonts_.normal);
    }
    // draw() has moved the offset along with the number, so it is set back to the start of the
    // text.
    offset_ = 0;

    const int indent = settings_.indent_wrapped ? indentation_of(text_.line_text(line)) : 0;
    // Limited to half the width, so that the continuation of a deeply indented line still has
    // room. At 6 units per character and a width of 480, an indentation of 8 gives 48, one of 60
    // gives 240 instead of 360.
    const int wrap_offset = std::min(indent * character_width_, text_area_.width() / 2);
    const QString characters = printable(text_.line_text(line));
    TokenList runs = settings_.highlight ? text_.line_tokens(line) : TokenList();
    // A closing run as long as the whole line picks up whatever the tokens leave over, and is the
    // only run without highlighting. The loop trims it: if tokens cover 12 of 30 characters, it
    // shrinks to 18.
    runs.push_back({TOKEN_TEXT, characters.size()});
    QStringView rest = characters;
    for (const Token& run : runs) {
        const int length = std::min(run.length, int(rest.size()));
        if (!print_run(rest.left(length), font_of(run.kind), wrap_offset))
            return;
        rest = rest.mid(length);
    }
}

int PagePrinter::fitting_length(QStringView run, const QFont& font) const
{
    const QFontMetricsF metrics = metrics_of(font);
    double end = offset_;
    for (int length = 0; length < run.size(); ++length) {
        end += metrics.horizontalAdvance(run[length]);
        // A character that ends exactly at the right edge no longer fits. At offset 0, a width of
        // 480 and 6 units per character, the 80th character reaches 480, so the result is 79. The
        // result is 0 when earlier runs have already filled the row.
        if (end >= text_area_.width())
            return length;
    }
    return int(run.size());
}

/// False when the line was cut off.
bool PagePrinter::print_run(QStringView run, const QFont& font, int wrap_offset)
{
    for (int length = fitting_length(run, font); length < run.size(); length = fitting_length(run, font)) {
        // Without wrapping, the last fitting character gives way to the dots, and the false result
        // makes print_line() skip the remaining runs.
        if (!settings_.wrap) {
            if (length > 0)
                draw(run.left(length - 1).toString() + "...", font);
            return false;
        }
        // A length of 0 stays 0 here: nothing is drawn, and the whole run moves to the next row.
        if (settings_.break_at_blank)
            length = length_to_last_blank(run.left(length));
        draw(run.left(length).toString(), font);
        run = run.mid(length);
        begin_row();
        offset_ = wrap_offset;
    }
    draw(run.toString(), font);
    return true;
}

void PagePrinter::draw(const QString& characters, const QFont& font)
{
    painter_.setFont(font);
    painter_.drawText(QPointF(text_area_.left() + offset_, baseline_), characters);
    // Lets the next run follow directly, even when it has another font.
    offset_ += metrics_of(font).horizontalAdvance(characters);
}

/// A page begins only when there is a row to put on it.
void PagePrinter::begin_row()
{
    baseline_ += line_height_;
    if (rows_left_ == 0) {
        // A painter starts on the first page by itself, so a new page is requested only from the
        // second on.
        if (++page_ > 1)
            printer_.newPage();
        rows_left_ = text_area_.height() / line_height_;
        // drawText() places text by its baseline, hence the ascent below the top edge. This
        // replaces the step down made above.
        baseline_ = text_area_.top() + qRound(metrics_of(fonts_.normal).ascent());
        if (settings_.page_header)
            decorate_page();
    }
    --rows_left_;
}

void PagePrinter::decorate_page()
{
    const QRectF body = text_area_.adjusted(-number_width_, 0, 0, 0);
    for (const double y : {body.top() - line_height_ / 2, body.bottom() + line_height_ / 2})
        painter_.drawLine(QLineF(body.left(), y, body.right(), y));
    // The grey column is filled before the row's number is drawn, since it would cover the number
    // otherwise.
    if (settings_.line_numbers)
        painter_.fillRect(QRectF(body.topLeft(), QSizeF(number_width_ - character_width_ / 2, body.height())),
                          Qt::lightGray);

    const QFontMetricsF metrics = metrics_of(fonts_.header);
    const double header_baseline = body.top() - line_height_;
    const QString page = tr("Page %1").arg(page_);
    // The header font needs no resetting, because draw() sets its own font each time.
    painter_.setFont(fonts_.header);
    painter_.drawText(QPointF(body.left(), header_baseline), time_);
    painter_.drawText(QPointF(body.center().x() - metrics.horizontalAdvance(page) / 2, header_baseline), page);
    painter_.drawText(QPointF(body.right() - metrics.horizontalAdvance(user_), header_baseline), user_);
    painter_.drawText(QPointF(body.left(), body.bottom() + line_height_ + metrics.ascent()),
                      tr("File: %1").arg(text_.path()));
}

} // namespace

PrintFonts::PrintFonts() : normal("Courier", 10, QFont::Normal), header("Times", 12, QFont::Normal)
{
    normal.setStyleHint(QFont::Monospace);
    header.setStyleHint(QFont::Serif);
    // Copied after the style hint is set, so that both variants inherit it.
    bold = italic = normal;
    bold.setBold(true);
    italic.setItalic(true);
}

QPrinter& editor_printer()
{
    if (!shared_printer) {
        shared_printer = std::make_unique<QPrinter>();
        // Deletes the printer while the application object is being destroyed. As a plain static
        // it would outlive that object.
        qAddPostRoutine([] { shared_printer.reset(); });
    }
    return *shared_printer;
}

void print_text(QWidget* parent, TvaTextBuffer& text)
{
    QPrinter& printer = editor_printer();
    if (!editor_prompts().set_up_printer(parent, printer) || text.line_count() < TvaTextBuffer::first_text_line)
        return;
    printer.setDocName(text.path());
    // Puts the painter's origin at the corner of the paper, so the margins from the settings count
    // from the paper's edge.
    printer.setFullPage(true);
    printer.setResolution(units_per_inch);

    QPainter painter(&printer);
    if (painter.isActive())
        print_buffer(text, painter, printer, {});
    // Covers a painter that could not start, one that became inactive while printing, and a
    // failure to finish. Cancelling the setup returns earlier, without a message.
    if (!painter.isActive() || !painter.end())
        warn_user(parent, PagePrinter::tr("Error"), PagePrinter::tr("Unable to print `%1` !").arg(text.path()));
}

void print_buffer(TvaTextBuffer& text, QPainter& painter, QPrinter& printer, const PrintFonts& fonts)
{
    // Comes before PagePrinter is built, because its constructor already reads the line count.
    text.commit_edit_line();
    PagePrinter(text, painter, printer, fonts).print();
}
