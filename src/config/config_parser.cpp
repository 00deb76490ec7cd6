#include "config/config_parser.h"

#include "base/ascii.h"
#include "base/number_text.h"
#include "config/config_group.h"

#include <unordered_map>

namespace {

constexpr int end_of_text = -1;
constexpr std::size_t longest_name = 100;
constexpr std::size_t longest_number = 100;
constexpr std::size_t longest_word = 1000;
constexpr int deepest_list = 200;

bool is_one_of(int c, std::string_view characters)
{
    return c != end_of_text && characters.find(char(c)) != characters.npos;
}

bool is_name_character(int c)
{
    return is_letter_or_digit(c) || is_one_of(c, "_.");
}

bool is_number_character(int c)
{
    return is_digit(c) || is_one_of(c, "-+eE.");
}

bool is_word_character(int c)
{
    return is_letter_or_digit(c) || is_one_of(c, "!$%&*;:.\\/");
}

class Parser {
public:
    Parser(std::string_view text, PnxConfigGroup& sections) : rest_(text), sections_(sections) {}

    // file: { comment | section_header | entry }
    void file()
    {
        while (peek() != end_of_text) {
            skip_blanks();
            if (accept('#') || accept(';'))
                skip_line();
            else if (accept('['))
                section_header();
            else
                entry();
        }
    }

private:
    int peek() const { return rest_.empty() ? end_of_text : static_cast<unsigned char>(rest_.front()); }

    int take()
    {
        const int c = peek();
        rest_.remove_prefix(c == end_of_text ? 0 : 1);
        return c;
    }

    bool accept(char c) { return peek() == c && take() == c; }

    /// Takes a run of characters and keeps its start.
    template <class Belongs>
    std::string take_while(Belongs belongs, std::size_t longest)
    {
        const std::string_view start = rest_;
        while (peek() != end_of_text && belongs(peek()))
            take();
        return std::string(start.substr(0, std::min(start.size() - rest_.size(), longest)));
    }

    std::string take_until(char end, std::size_t longest)
    {
        return take_while([end](int c) { return c != end; }, longest);
    }

    void skip_blanks()
    {
        take_while([](int c) { return is_one_of(c, " \t\r"); }, 0);
    }

    void skip_line()
    {
        take_until('\n', 0);
        take();
    }

    // section_header: "[" name "]"
    void section_header()
    {
        const std::string name = take_until(']', longest_name);
        if (!accept(']'))
            return;
        section_ = sections_.add_group(name);
        section_values_ = {};
        skip_line();
    }

    // entry: name "=" value
    void entry()
    {
        const std::string name = take_while(is_name_character, longest_name);
        skip_blanks();
        if (take() != '=')
            return;
        if (section_) {
            PnxConfigValue*& stored = section_values_[name];
            if (!stored)
                stored = &section_->append({}, name);
            skip_blanks();
            *stored = value(0);
        }
        skip_line();
    }

    // value: numbers | list | text | words
    PnxConfigValue value(int depth)
    {
        if (is_digit(peek()) || peek() == '-' || (peek() == '.' && depth > 0))
            return numbers();
        if (accept('('))
            return list(depth + 1);
        if (accept('"'))
            return text();
        return words();
    }

    // numbers: number { "," number }
    PnxConfigValue numbers()
    {
        PnxConfigValue first = number();
        if (peek() != ',')
            return first;
        auto run = std::make_unique<PnxConfigGroup>();
        run->append(std::move(first));
        while (accept(','))
            run->append(number());
        return PnxConfigValue(std::move(run));
    }

    PnxConfigValue number()
    {
        skip_blanks();
        const std::string digits = take_while(is_number_character, longest_number);
        skip_blanks();
        if (digits.find_first_of("eE.") == digits.npos)
            return PnxConfigValue(leading_int(digits));
        // A value that is only read and written again keeps the digits it came with.
        return PnxConfigValue(leading_double(digits), PnxConfigValue::Digits::exact);
    }

    // words: word { "," word }
    PnxConfigValue words()
    {
        std::string first = take_while(is_word_character, longest_word);
        if (peek() != ',')
            return single_word(std::move(first));
        auto run = std::make_unique<PnxConfigGroup>();
        run->append(PnxConfigValue(std::move(first)));
        while (accept(','))
            run->append(PnxConfigValue(take_while(is_word_character, longest_word)));
        return PnxConfigValue(std::move(run));
    }

    static PnxConfigValue single_word(std::string word)
    {
        if (word == "true" || word == "ok" || word == "on" || word == "yes")
            return PnxConfigValue(true);
        if (word == "false" || word == "no" || word == "nack" || word == "off")
            return PnxConfigValue(false);
        return PnxConfigValue(std::move(word));
    }

    // text: '"' { character | "=" hex hex } ( '"' | line end )
    PnxConfigValue text()
    {
        std::string bytes;
        while (peek() != end_of_text && peek() != '\n' && !rest_.starts_with("\r\n") && !accept('"'))
            bytes += accept('=') ? escaped_byte() : char(take());
        return PnxConfigValue(std::move(bytes));
    }

    char escaped_byte()
    {
        int byte = 0;
        for (int i = 0; i < 2; ++i) {
            if (const int digit = hex_digit_value(take()); digit >= 0)
                byte = byte * 16 + digit;
        }
        return char(byte);
    }

    // list: "(" { [ "{" name "}" ] value } ")"
    PnxConfigValue list(int depth)
    {
        auto elements = std::make_unique<PnxConfigGroup>();
        std::string label;
        while (peek() != end_of_text && !accept(')')) {
            if (accept('{')) {
                label = take_until('}', longest_name);
                take();
            } else if (depth == deepest_list && accept('(')) {
                skip_list();
                label.clear();
            } else if (is_word_character(peek()) || is_one_of(peek(), "-\"(")) {
                PnxConfigValue element = value(depth);
                // A run such as "1,2" is a list of its own, passed over at the deepest level like any other list.
                if (depth < deepest_list || !element.to_group())
                    elements->append(std::move(element), label);
                label.clear();
            } else {
                take();
            }
        }
        return PnxConfigValue(std::move(elements));
    }

    /// Passes over a list that is nested too deeply, without descending into it.
    void skip_list()
    {
        for (std::size_t open = 1; open > 0 && peek() != end_of_text;) {
            const int c = take();
            if (c == '"')
                text();
            else if (c == '(')
                ++open;
            else if (c == ')')
                --open;
        }
    }

    std::string_view rest_;
    PnxConfigGroup& sections_;
    PnxConfigGroup* section_ = nullptr;
    std::unordered_map<std::string, PnxConfigValue*> section_values_; ///< a repeated key replaces its value
};

} // namespace

void parse_config_sections(std::string_view text, PnxConfigGroup& sections)
{
    constexpr std::string_view byte_order_mark = "\xef\xbb\xbf";
    if (text.starts_with(byte_order_mark))
        text.remove_prefix(byte_order_mark.size());
    Parser(text, sections).file();
}
