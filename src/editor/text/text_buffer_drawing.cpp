// Filling the display's grid.

#include "editor/text/text_buffer.h"

namespace {

constexpr char tab_sign = '\xbb';

struct Cell {
    char character;
    CellStyle style;
};

CellStyle style_of(TokenClass kind)
{
    switch (kind) {
    case TOKEN_KEYWORD: return CellStyle::keyword;
    case TOKEN_STRING: return CellStyle::string;
    case TOKEN_CHAR: return CellStyle::character;
    case TOKEN_PREPROCESSOR: return CellStyle::preprocessor;
    case TOKEN_LINE_COMMENT:
    case TOKEN_BLOCK_COMMENT: return CellStyle::comment;
    case TOKEN_TEXT: break;
    }
    return CellStyle::normal;
}

/// Tells the token classes of a line's columns, asked from left to right.
class TokenWalker {
public:
    explicit TokenWalker(const TokenList& tokens) : rest_(tokens) {}

    TokenClass class_at(int column)
    {
        while (!rest_.empty() && column >= first_column_ + rest_.front().length) {
            first_column_ += rest_.front().length;
            rest_ = rest_.subspan(1);
        }
        return rest_.empty() ? TOKEN_TEXT : rest_.front().kind;
    }

private:
    std::span<const Token> rest_;
    int first_column_ = 1;
};

Cell visible_form(Cell cell, bool show_tabs)
{
    if (cell.character == '\t' && show_tabs)
        return {tab_sign, cell.style == CellStyle::block ? CellStyle::block : CellStyle::tab_sign};
    if (cell.character == '\t')
        return {' ', cell.style};
    if (static_cast<unsigned char>(cell.character) < ' ')
        return {char(cell.character + '@'), CellStyle::control_character};
    return cell;
}

std::string banner(std::string_view rule, std::string_view title, const QString& name)
{
    std::string text = std::string(rule).append(" ").append(title);
    if (!name.isEmpty())
        text += " [" + name.toLatin1().toStdString() + "]";
    return text.append(" ").append(rule);
}

} // namespace

void TvaTextBuffer::attach_display(TextDisplay* display)
{
    display_ = display;
    invalidate_screen();
    reveal_cursor();
}

void TvaTextBuffer::set_shaded_lines(bool shaded)
{
    shaded_lines_ = shaded;
    invalidate_screen();
}

void TvaTextBuffer::set_display_name(const QString& name)
{
    display_name_ = name;
    invalidate_screen();
}

void TvaTextBuffer::set_language(const QString& name)
{
    lines_.set_language(syntax_by_name(name));
    invalidate_screen();
}

void TvaTextBuffer::draw()
{
    if (rows() <= 0 || columns() <= 0)
        return;
    if (!screen_valid_) {
        for (int row = 0; row < rows(); ++row)
            draw_row(row);
        screen_valid_ = true;
    }
    display_->cursor_moved(window_distance(WindowEdge::left), window_distance(WindowEdge::top));
}

void TvaTextBuffer::draw_row(int row)
{
    const int line = window_.line + row;
    const bool is_text = line >= first_text_line && line <= line_count();
    display_->set_row_line_number(row, is_text ? line - 1 : 0);
    display_->set_row_bookmark(row, is_text && bookmarks().contains(line));
    display_->set_row_diff_colour(row, is_text ? diff_colour(line) : DiffColour::none);

    const QString& name = display_name_.isEmpty() ? path_ : display_name_;
    std::string banner_text;
    if (line == 1)
        banner_text = banner("==========", "Begin Of File", name);
    else if (line == line_count() + 1)
        banner_text = banner("===========", "End Of File", name);
    const std::string_view text = is_text ? line_text(line) : banner_text;

    const ColumnRange marked = block_.columns_on(line);
    const ColumnRange matched{match_.at.column, match_.at.column + (match_.at.line == line ? match_.length : 0)};
    const bool shaded = shaded_lines_ && line <= line_count() && line % 2 == 1;
    const bool show_tabs = display_->display_tabs();
    TokenWalker tokens(line_tokens(line));
    for (int cell_index = 0, count = columns(); cell_index < count; ++cell_index) {
        const int column = window_.column + cell_index;
        Cell cell{column <= int(text.size()) ? text[column - 1] : ' ', style_of(tokens.class_at(column))};
        if (matched.contains(column))
            cell.style = CellStyle::search_match;
        else if (marked.contains(column))
            cell.style = CellStyle::block;
        cell = visible_form(cell, show_tabs);
        display_->put_cell(cell_index, row, cell.character, cell.style, shaded);
    }
}
