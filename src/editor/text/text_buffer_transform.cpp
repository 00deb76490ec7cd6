// Operations that rewrite the lines of a block where they are.

#include "editor/text/characters.h"
#include "editor/text/text_buffer.h"

#include <algorithm>
#include <numeric>

namespace {

struct CommentMarkers {
    std::string_view line = "//";
    std::string_view begin = "{*";
    std::string_view end = "*}";

    explicit CommentMarkers(const SyntaxLanguage* language)
    {
        if (language && !language->line_comment.empty())
            line = language->line_comment;
        if (language && !language->block_comment_start.empty() && !language->block_comment_end.empty()) {
            begin = language->block_comment_start;
            end = language->block_comment_end;
        }
    }
};

struct CommentRun {
    TokenClass kind;
    ColumnRange columns;
};

std::optional<CommentRun> first_comment(const TokenList& tokens)
{
    int column = 1;
    for (const Token& token : tokens) {
        if (token.kind == TOKEN_LINE_COMMENT || token.kind == TOKEN_BLOCK_COMMENT)
            return CommentRun{token.kind, {column, column + token.length}};
        column += token.length;
    }
    return std::nullopt;
}

/// Whether a comment is the block's own. Inserting comments leaves some markers just outside the block.
bool belongs_to_block(const CommentRun& run, BlockKind kind, ColumnRange covered, const CommentMarkers& markers)
{
    const int begin_length = int(markers.begin.size());
    const int lead = covered.first - run.columns.first;
    if (run.kind == TOKEN_LINE_COMMENT)
        return covered.contains(run.columns.first) || (kind == BlockKind::column && lead == begin_length);
    const int end_marker_column = run.columns.end - int(markers.end.size());
    const int shift = kind == BlockKind::stream ? begin_length : 0;
    return lead <= begin_length && run.columns.first <= covered.end && end_marker_column - shift <= covered.end;
}

bool starts_utf8_sequence(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0xc2 || lead > 0xf4)
        return false;
    const std::size_t following = lead < 0xe0 ? 1 : lead < 0xf0 ? 2 : 3;
    const auto is_continuation = [](char c) { return (c & 0xc0) == 0x80; };
    return text.size() > following && std::ranges::all_of(text.substr(1, following), is_continuation);
}

} // namespace

Block TvaTextBuffer::whole_text() const
{
    return {BlockKind::line, 1, first_text_line, 1, line_count() - 1};
}

/// One undo step. It runs upwards, so that each line is seen with the token list that it had before.
void TvaTextBuffer::edit_lines(const Block& area, const std::function<void(int, ColumnRange)>& edit)
{
    if (read_only_ || !area.exists())
        return;
    commit_edit_line();
    const UndoGroup group(*this);
    for (int line = area.last_line(); line >= area.first_line; --line)
        edit(line, area.columns_on(line));
}

void TvaTextBuffer::shift_block(int columns)
{
    if (block_.kind != BlockKind::line)
        return;
    commit_edit_line();
    for (int line = block_.first_line; columns < 0 && line <= block_.last_line(); ++line) {
        if (!is_blank(char_at(1, line)))
            return;
    }
    const std::string indentation(std::max(columns, 0), ' ');
    edit_lines(block_, [&](int line, ColumnRange) {
        if (line_length(line) > 0)
            replace_text({1, line}, columns < 0 ? 1 : 0, indentation);
    });
}

void TvaTextBuffer::convert_case(bool upper)
{
    edit_lines(block_, [&](int line, ColumnRange columns) {
        const std::string_view text = line_text(line);
        std::string converted(text);
        for (int i = columns.first - 1; i < std::min(columns.end - 1, int(text.size())); ++i) {
            if (!starts_utf8_sequence(text.substr(i)))
                converted[i] = upper ? to_upper_letter(text[i]) : to_lower_letter(text[i]);
        }
        set_line_text(line, converted);
    });
}

void TvaTextBuffer::insert_block_comment(bool line_comments)
{
    if (read_only_ || !block_.exists())
        return;
    commit_edit_line();
    const UndoGroup group(*this);
    const CommentMarkers markers(language());
    int longest = 0;
    for (int line = block_.first_line; line <= block_.last_line(); ++line)
        longest = std::max(longest, line_length(line));

    edit_lines(block_, [&](int line, ColumnRange columns) {
        if (block_.kind == BlockKind::stream && line > block_.first_line)
            columns.first = std::min(indentation_of(line_text(line)) + 1, columns.end);
        if (columns.end == ColumnRange::line_end)
            columns.end = std::max(longest + 1, columns.first);
        if (!line_comments)
            replace_text({columns.end, line}, 0, markers.end);
        replace_text({columns.first, line}, 0, line_comments ? markers.line : markers.begin);
    });
    if (block_.kind == BlockKind::column)
        block_.first_column += int(markers.begin.size());
}

void TvaTextBuffer::remove_block_comment()
{
    const CommentMarkers markers(language());
    edit_lines(block_, [&](int line, ColumnRange covered) {
        const auto run = first_comment(line_tokens(line));
        if (!run || !belongs_to_block(*run, block_.kind, covered, markers))
            return;
        std::string_view comment = run->columns.of(line_text(line));
        const std::string_view opening = run->kind == TOKEN_LINE_COMMENT ? markers.line : markers.begin;
        if (language()->match_marker(comment, opening))
            comment.remove_prefix(opening.size());
        if (run->kind == TOKEN_BLOCK_COMMENT && comment.ends_with(markers.end))
            comment.remove_suffix(markers.end.size());
        const int length = run->columns.end - run->columns.first;
        if (int(comment.size()) < length) {
            replace_text({run->columns.first, line}, length, comment);
            trim_line(line);
        }
    });
}

void TvaTextBuffer::sort_lines(bool ascending)
{
    if (read_only_)
        return;
    commit_edit_line();
    const Block area = block_.exists() ? block_ : whole_text();
    const ColumnRange key_columns{area.kind == BlockKind::column ? area.first_column : 1};
    const auto key_of = [&](int index) { return key_columns.of(line_text(area.first_line + index)); };

    std::vector<int> order(area.height);
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order,
                             [&](int a, int b) { return ascending ? key_of(a) < key_of(b) : key_of(b) < key_of(a); });
    if (std::ranges::is_sorted(order))
        return;

    ReorderLines record{area.first_line, std::vector<int>(area.height)};
    for (int place = 0; place < area.height; ++place)
        record.new_places[order[place]] = place;
    const UndoGroup group(*this);
    change(std::move(record));
}

void TvaTextBuffer::convert_tabs(bool remove)
{
    convert_tabs_in(block_.exists() ? block_ : whole_text(), remove);
}

void TvaTextBuffer::convert_tabs_in_text(bool remove)
{
    convert_tabs_in(whole_text(), remove);
}

void TvaTextBuffer::convert_tabs_in(const Block& area, bool remove)
{
    edit_lines(area, [&](int line, ColumnRange columns) {
        const std::string_view text = columns.of(line_text(line));
        std::string converted = remove ? std::string(text) : blanks_to_tabs(text, tab_width(), columns.first);
        if (remove)
            std::ranges::replace(converted, '\t', ' ');
        if (converted != text)
            replace_text({columns.first, line}, int(text.size()), converted);
    });
}

int TvaTextBuffer::change_tab_width(int width)
{
    if (width < 1 || width > max_tab_width)
        return -1;
    if (read_only_ || width == tab_width())
        return 0;
    commit_edit_line();
    const UndoGroup group(*this);
    for (int line = first_text_line; line <= line_count(); ++line)
        set_line_text(line, add_tab_filler(remove_tab_filler(line_text(line), tab_width()), width));
    change(SetTabWidth{width});
    return 0;
}

void TvaTextBuffer::block_sum(bool german)
{
    if (const auto text = extract_block())
        type_at_cursor(sum_text(text->pieces, german), true);
}

void TvaTextBuffer::fit_curve(CurveKind kind)
{
    const auto text = extract_block();
    if (const auto formula = text ? fitted_curve_text(text->pieces, kind) : std::nullopt)
        type_at_cursor(*formula, true);
}
