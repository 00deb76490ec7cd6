#pragma once

#include "editor/text/line_marks.h"
#include "editor/text/syntax.h"
#include "editor/text/tabs.h"
#include "editor/text/text_display.h"
#include "editor/text/undo_log.h"

#include <memory>

/// The lines of a text with their marks and token lists. Line 1 is the Begin-of-File line, stored empty.
class LineStore {
public:
    explicit LineStore(int tab_width = default_tab_width, std::vector<std::string> file_lines = {});

    int count() const { return int(lines_.size()); }
    bool has_line(int line) const { return line >= 1 && line <= count(); }
    const std::string& text(int line) const { return at(line).text; }
    int tab_width() const { return tab_width_; }

    /// Makes the change, and leaves in `record` the one that takes it back.
    void apply(UndoRecord& record);

    const SyntaxLanguage* language() const { return language_; }
    void set_language(const SyntaxLanguage* language);
    /// Lines are tokenized when they are asked for, so an edit costs only what is on the screen.
    const TokenList& tokens(int line) const;

    DiffColour diff_colour(int line) const { return at(line).diff_colour; }
    void set_diff_colour(int line, DiffColour colour) { at(line).diff_colour = colour; }

    LineMarks bookmarks;
    LineMarks diff_anchors;

private:
    struct TextLine {
        std::string text;
        TokenList tokens;
        bool tokenized = false;
        SyntaxState start_state;
        SyntaxState end_state;
        DiffColour diff_colour = DiffColour::none;
    };
    using Lines = std::vector<std::unique_ptr<TextLine>>;

    static Lines make_lines(std::vector<std::string> texts);
    TextLine& at(int line) const { return *lines_[line - 1]; }
    void change(ReplaceText& record);
    void change(ReplaceLines& record);
    void change(ReorderLines& record);
    void change(SetTabWidth& record);
    void retokenize(int until_line) const;

    Lines lines_;
    int tab_width_;
    const SyntaxLanguage* language_ = nullptr;
    /// The token lists above this line are up to date.
    mutable int first_doubtful_line_ = 1;
};
