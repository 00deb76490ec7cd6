/*
 * Holds a text as separately allocated lines and changes it through undo records, each of which is
 * turned into its own inverse while it is applied, so applying it again at once restores the text.
 * Tokenizing is lazy: a change to the text only lowers first_doubtful_line_, and tokens() works
 * forward from there to the line asked for. The end state of one line is the start state of the
 * next, so lines have to be brought up to date in order.
 */
#include "editor/text/line_store.h"

#include <algorithm>
#include <utility>

LineStore::LineStore(int tab_width, std::vector<std::string> file_lines)
    : lines_(make_lines(std::move(file_lines))), tab_width_(tab_width)
{
    lines_.insert(lines_.begin(), std::make_unique<TextLine>());
}

LineStore::Lines LineStore::make_lines(std::vector<std::string> texts)
{
    Lines lines;
    // One more place, so that inserting the Begin-of-File line needs no reallocation.
    lines.reserve(texts.size() + 1);
    for (std::string& text : texts)
        lines.push_back(std::make_unique<TextLine>(std::move(text)));
    return lines;
}

void LineStore::apply(UndoRecord& record)
{
    std::visit([this](auto& kind) { change(kind); }, record);
}

// Columns count from 1. Replacing 2 characters at column 3 of abcdef by x gives abxef and leaves a
// record with length 1 and text cd.
void LineStore::change(ReplaceText& record)
{
    TextLine& line = at(record.at.line);
    std::string removed = line.text.substr(record.at.column - 1, record.length);
    line.text.replace(record.at.column - 1, record.length, record.text);
    record.length = int(record.text.size());
    record.text = std::move(removed);

    line.tokenized = false;
    first_doubtful_line_ = std::min(first_doubtful_line_, record.at.line);
}

void LineStore::change(ReplaceLines& record)
{
    const int inserted = int(record.lines.size());
    Lines new_lines = make_lines(std::exchange(record.lines, {}));
    // The old texts have to be moved out before the erase destroys their lines.
    for (int i = 0; i < record.count; ++i)
        record.lines.push_back(std::move(at(record.first_line + i).text));

    const auto first = lines_.begin() + (record.first_line - 1);
    const auto gap = lines_.erase(first, first + record.count);
    lines_.insert(gap, std::move_iterator(new_lines.begin()), std::move_iterator(new_lines.end()));

    for (LineMarks* marks : {&bookmarks, &diff_anchors})
        marks->follow_replacement(record.first_line, record.count, inserted);
    record.count = inserted;
    first_doubtful_line_ = std::min(first_doubtful_line_, record.first_line);
}

// The inverse permutation goes back into the record: new_places 2, 0, 1 become 1, 2, 0.
void LineStore::change(ReorderLines& record)
{
    const auto first = lines_.begin() + (record.first_line - 1);
    const int count = int(record.new_places.size());
    Lines reordered(count);
    std::vector<int> former_places(count);
    for (int i = 0; i < count; ++i) {
        reordered[record.new_places[i]] = std::move(first[i]);
        former_places[record.new_places[i]] = i;
    }
    std::ranges::move(reordered, first);

    for (LineMarks* marks : {&bookmarks, &diff_anchors})
        marks->follow_reordering(record.first_line, record.new_places);
    record.new_places = std::move(former_places);
    first_doubtful_line_ = std::min(first_doubtful_line_, record.first_line);
}

void LineStore::change(SetTabWidth& record)
{
    std::swap(tab_width_, record.width);
}

void LineStore::set_language(const SyntaxLanguage* language)
{
    language_ = language;
    for (const auto& line : lines_)
        line->tokenized = false;
    first_doubtful_line_ = 1;
}

const TokenList& LineStore::tokens(int line) const
{
    static const TokenList plain;
    if (!language_ || !has_line(line))
        return plain;
    retokenize(line);
    return at(line).tokens;
}

void LineStore::retokenize(int until_line) const
{
    for (; first_doubtful_line_ <= until_line; ++first_doubtful_line_) {
        const SyntaxState state = first_doubtful_line_ > 1 ? at(first_doubtful_line_ - 1).end_state : SyntaxState();
        TextLine& line = at(first_doubtful_line_);
        // An unedited line whose start state is still the same keeps its tokens and end state;
        // only a differing state carries the work further down.
        if (line.tokenized && line.start_state == state)
            continue;
        line.start_state = line.end_state = state;
        line.tokens = language_->tokenize(line.text, line.end_state);
        line.tokenized = true;
    }
}
