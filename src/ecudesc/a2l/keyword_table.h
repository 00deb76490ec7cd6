#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

/// The token codes that are the same under every keyword table. All others are the codes of keywords.
enum A2lToken : int {
    T_INVALID = -1, ///< a malformed number, or a string that the end of the file cuts off
    T_BEGIN = 1,
    T_END = 2,
    T_INTEGER = 300,
    T_DOUBLE,
    T_STRING,
    T_IDENTIFIER,
    T_EOF,
    T_PUNCTUATION, ///< any other character
};

/// An entry in a list of keywords, which is numbered like an enumeration: an entry without a code follows the one
/// before it.
struct A2lKeyword {
    static constexpr int synonym = -1; ///< in place of a code: the same as that of the entry before

    constexpr A2lKeyword(const char* word) : text(word) {}
    constexpr A2lKeyword(int code, const char* word) : text(word), explicit_code(code) {}

    constexpr int code_after(int previous) const
    {
        if (explicit_code == synonym)
            return previous;
        return explicit_code != 0 ? explicit_code : previous + 1;
    }

    std::string_view text;
    int explicit_code = 0;
};

/// A word that is not in the list does not build.
consteval int a2l_keyword_code(std::span<const A2lKeyword> keywords, std::string_view text)
{
    int code = 0;
    for (const A2lKeyword& keyword : keywords) {
        code = keyword.code_after(code);
        if (keyword.text.size() == text.size() && keyword.text == text)
            return code;
    }
    throw std::invalid_argument("not a keyword of this table");
}

/// Tells the tokenizer the code of a word. Case matters.
class A2lKeywordTable {
public:
    explicit A2lKeywordTable(std::span<const A2lKeyword> keywords);

    /// 0 for a word that is no keyword.
    int find(std::string_view text) const;

    std::string text_of(int code) const;

private:
    std::span<const A2lKeyword> keywords_;
    std::unordered_map<std::string_view, int> codes_;
};
