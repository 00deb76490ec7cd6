/*
 * Splits one line at a time into runs of a token class and a length. SyntaxState carries an open
 * block comment or a continued directive from line to line, so each line needs the state its
 * predecessor left. Tokenizer tries its rules at the present position; text that none of them
 * takes stays in the pending plain run, which is closed before the next special token or at the
 * end.
 */
#include "editor/text/syntax.h"

#include "editor/text/characters.h"

#include <algorithm>

namespace {

/// Cuts one line into runs. Each rule looks at the present position and answers whether it took something.
class Tokenizer {
public:
    Tokenizer(const SyntaxLanguage& language, std::string_view line, SyntaxState& state)
        : language_(language), line_(line), state_(state)
    {
    }

    TokenList run()
    {
        if (state_.in_directive)
            begin_directive();
        if (state_.in_block_comment)
            take_block_comment(0);
        while (position_ < line_.size() && tokens_.size() < SyntaxLanguage::max_tokens) {
            // The first rule that succeeds wins, so a comment marker is tried before quotes and
            // words.
            if (!(line_comment() || directive() || block_comment() || quoted() || word()))
                ++position_;
        }
        flush_plain_text();
        return std::move(tokens_);
    }

private:
    bool at_marker(std::size_t position, std::string_view marker) const
    {
        return language_.match_marker(line_.substr(position), marker);
    }

    bool line_comment()
    {
        if (!at_marker(position_, language_.line_comment))
            return false;
        take(TOKEN_LINE_COMMENT, line_.size());
        return true;
    }

    bool directive()
    {
        if (position_ != indentation_ || !at_marker(position_, language_.preprocessor))
            return false;
        // Blanks before the marker count as text even when the line above continued a directive
        // onto this one.
        plain_class_ = TOKEN_TEXT;
        flush_plain_text();
        begin_directive();
        position_ += language_.preprocessor.size();
        return true;
    }

    void begin_directive()
    {
        plain_class_ = TOKEN_PREPROCESSOR;
        // Blanks after the closing backslash are ignored; a blank line ends the directive.
        const auto last = line_.find_last_not_of(blank_characters);
        state_.in_directive = last != line_.npos && line_[last] == '\\';
    }

    bool block_comment()
    {
        if (!at_marker(position_, language_.block_comment_start))
            return false;
        take_block_comment(position_ + language_.block_comment_start.size());
        return true;
    }

    void take_block_comment(std::size_t end)
    {
        // The search starts behind the opening marker, so its characters cannot serve as part of
        // the closing one. Reaching the end of the line leaves the comment open for the next.
        while (end < line_.size() && !at_marker(end, language_.block_comment_end))
            ++end;
        state_.in_block_comment = end == line_.size();
        take(TOKEN_BLOCK_COMMENT, state_.in_block_comment ? end : end + language_.block_comment_end.size());
    }

    bool quoted()
    {
        const char quote = line_[position_];
        if (!language_.has_quotes || (quote != '"' && quote != '\''))
            return false;
        std::size_t end = position_ + 1;
        // A backslash takes the next character with it, which can step past the end of the line;
        // std::min below brings it back.
        while (end < line_.size() && line_[end] != quote)
            end += line_[end] == '\\' ? 2 : 1;
        take(quote == '"' ? TOKEN_STRING : TOKEN_CHAR, std::min(end + 1, line_.size()));
        return true;
    }

    bool word()
    {
        const KeywordSet& keywords = language_.keywords;
        if (!keywords.can_start_word(line_[position_]))
            return false;
        std::size_t end = position_ + 1;
        while (end < line_.size() && keywords.can_continue_word(line_[end]))
            ++end;
        // With the C keywords, print is first tried at r, since none of them starts with p. As p
        // is no separator, rint is not even looked up.
        const bool stands_alone = (position_ == 0 || keywords.is_separator(line_[position_ - 1])) &&
                                  (end == line_.size() || keywords.is_separator(line_[end]));
        if (stands_alone && keywords.contains(line_.substr(position_, end - position_)))
            take(TOKEN_KEYWORD, end);
        position_ = end;
        return true;
    }

    void take(TokenClass kind, std::size_t end)
    {
        // The pending text has to be closed while position_ still stands at the start of the
        // token.
        flush_plain_text();
        position_ = end;
        close_run(kind);
    }

    void flush_plain_text() { close_run(plain_class_); }

    void close_run(TokenClass kind)
    {
        if (position_ > run_start_)
            tokens_.push_back({kind, int(position_ - run_start_)});
        run_start_ = position_;
    }

    const SyntaxLanguage& language_;
    const std::string_view line_;
    const std::size_t indentation_ = indentation_of(line_);
    SyntaxState& state_;
    TokenList tokens_;
    TokenClass plain_class_ = TOKEN_TEXT;
    std::size_t run_start_ = 0;
    std::size_t position_ = 0;
};

} // namespace

bool SyntaxLanguage::match_marker(std::string_view text, std::string_view marker) const
{
    // Only the text is folded, so markers must be in lower case when fold_markers is set. An empty
    // marker never matches, which switches its rule off.
    const auto same = [this](char wanted, char c) { return wanted == (fold_markers ? to_lower_letter(c) : c); };
    return !marker.empty() && text.size() >= marker.size() &&
           std::equal(marker.begin(), marker.end(), text.begin(), same);
}

TokenList SyntaxLanguage::tokenize(std::string_view line, SyntaxState& state) const
{
    return Tokenizer(*this, line, state).run();
}
