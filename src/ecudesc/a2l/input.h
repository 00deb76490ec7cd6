#pragma once

#include "ecudesc/a2l/keywords.h"
#include "ecudesc/a2l/tokenizer.h"
#include "ecudesc/model/enums.h"
#include "ecudesc/model/property.h"

#include <optional>
#include <set>
#include <string>

namespace a2l {

/// The item code of "/begin" followed by the keyword.
constexpr int block(int keyword)
{
    constexpr int above_all_keywords = 10000;
    return above_all_keywords + keyword;
}

constexpr bool is_block(int item)
{
    return item >= block(T_INVALID);
}

/// What a keyword stands for in a field.
template <class Value>
struct Choice {
    int keyword;
    Value value;
};

/// An item that is checked but not kept, and the number of tokens that follow its keyword.
struct Ignored {
    static constexpr int identifiers = -1; ///< any number of identifiers
    static constexpr int anything = -2;    ///< whatever stands in the block

    int item;
    int arguments;
};

/// The steps of which the block parsers are made. A block parser is called after its "/begin" and keyword, and reads up
/// to and including its "/end" and keyword. Errors in the syntax throw `A2lSyntaxError`.
class Input : public A2lTokenizer {
public:
    using A2lTokenizer::A2lTokenizer;

    /// The next item in a block: a token's code, `block` of the one after a "/begin", or 0 for the "/end". A block
    /// whose name is no keyword is passed over with a warning.
    int next_item();

    /// The same, and the "/end" must be followed by the block's keyword.
    int next_item(int block_keyword);

    /// Reads one token through the enumeration table.
    int next_enumerator();

    /// Takes the next token if it has this code.
    bool accept(int code);

    /// Without a message of its own, a wrong token is reported as unexpected.
    void expect(int code);
    void expect(int code, const char* message);
    PhString expect_identifier();
    PhString expect_string(const char* message = "String expected");
    PhString expect_identifier_or_string(const char* message);

    /// The keyword that follows an "/end", and both together.
    void close_block(int keyword);
    void expect_end(int keyword);

    /// The token read last, as UTF-8.
    PhString text() const { return token().text; }

    /// Reads a token of any kind.
    PhString read_text();

    /// Each reads a token; if that is no number, they warn and answer nothing. An integer keeps its low 32 bits and is
    /// a double's whole part. A number that is no 32-bit integer becomes a double.
    std::optional<int32_t> read_integer();
    PhRef<PhProperty> read_number();

    /// Each leaves its target as it is if the next token is no number.
    void read_integer(PhRef<PhProperty>& field);
    void read_integer(PhPropertyList& properties, std::string_view key);

    /// The token read last, which must be a number.
    PhRef<PhProperty> make_number_property() const;

    /// The number read last as an address, a mask or the like. Warns if that loses its upper bits.
    int32_t low_32_bits() const;

    PhByteOrder read_byte_order();

    /// What the token read last stands for.
    template <class Value, std::size_t size>
    std::optional<Value> meaning(const Choice<Value> (&choices)[size]) const
    {
        for (const auto& choice : choices) {
            if (choice.keyword == token().code)
                return choice.value;
        }
        return std::nullopt;
    }

    /// Reads a token; one that is no choice gives a warning and the zero value.
    template <class Value, std::size_t size>
    Value read_choice(const Choice<Value> (&choices)[size])
    {
        next_token();
        const auto value = meaning(choices);
        if (!value)
            unexpected_token_warning();
        return value.value_or(Value{});
    }

    template <class Value, std::size_t size>
    Value expect_choice(const Choice<Value> (&choices)[size])
    {
        next_token();
        const auto value = meaning(choices);
        if (!value)
            unexpected_token();
        return *value;
    }

    void skip(int token_count);
    void skip_all(int code);

    /// Passes over everything up to and including the next "/end".
    void skip_to_end();

    /// Passes over the rest of a block and the blocks within it.
    void skip_block(int keyword);

    /// Passes over the arguments of the item just read; an item that is not listed is unexpected.
    void ignore(int item, std::span<const Ignored> ignored);

    /// Ignores items up to the end of the block.
    void ignore_rest(int block_keyword, std::span<const Ignored> ignored);

    /// For messages that show a token as a number.
    int shown_code() const { return token().code == T_PUNCTUATION ? token().integer : token().code; }

    /// Each reports the token read last. The first one ends the parse.
    [[noreturn]] void unexpected_token() const { fail("%s", unexpected_token_text().c_str()); }
    void unexpected_token_warning() const { warning("%s", unexpected_token_text().c_str()); }
    std::string unexpected_token_text() const;

private:
    /// Reads a token, and warns if it is no number.
    bool next_is_number();

    /// Passes over the rest of a block up to and including its "/end".
    void skip_nested_blocks();

    /// The block's "/begin" and name have been read.
    void pass_over_unknown_block();

    std::set<std::string, std::less<>> unknown_blocks_; ///< the names of those passed over so far
};

/// Puts a keyword table in force while it lives.
class TableScope {
public:
    TableScope(Input& in, const A2lKeywordTable& table) : in_(in), former_(in.table()) { in.set_table(table); }
    ~TableScope() { in_.set_table(former_); }
    TableScope(const TableScope&) = delete;
    TableScope& operator=(const TableScope&) = delete;

private:
    Input& in_;
    const A2lKeywordTable& former_;
};

} // namespace a2l
