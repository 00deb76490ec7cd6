/*
 * Turns the token stream into the steps that block parsers are written with: fetching items,
 * demanding or trying tokens, reading numbers and passing over what the model does not keep. They
 * all work on the token read last, so a caller must use its text, code or value before the next
 * read. Problems that leave the stream in step are warnings; a broken structure ends the parse
 * through fail or unexpected_token.
 */
#include "ecudesc/a2l/input.h"

#include "base/number_text.h"

#include <algorithm>
#include <cmath>

namespace a2l {

namespace {

// The format gives the two "ENDIAN" words the opposite of their usual meaning.
constexpr Choice<PhByteOrder> byte_orders[] = {
    {"MSB_FIRST"_enum, PhByteOrder::big_endian},
    {"LITTLE_ENDIAN"_enum, PhByteOrder::big_endian},
    {"MSB_LAST"_enum, PhByteOrder::little_endian},
    {"BIG_ENDIAN"_enum, PhByteOrder::little_endian},
};

} // namespace

// Zero ends the callers' while loops. The end of the file comes back as T_EOF, which is not zero,
// so a caller must refuse items it does not know or it would keep looping.
int Input::next_item()
{
    while (true) {
        switch (next_token()) {
        case T_END: return 0;
        case T_BEGIN:
            // A word that the table in force does not know arrives as T_IDENTIFIER, so that table
            // decides which blocks are unknown. A known keyword with code 57 gives item 10057.
            if (next_token() != T_IDENTIFIER)
                return block(token().code);
            pass_over_unknown_block();
            break;
        default: return token().code;
        }
    }
}

int Input::next_item(int block_keyword)
{
    const int item = next_item();
    if (item == 0)
        close_block(block_keyword);
    return item;
}

int Input::next_enumerator()
{
    const TableScope scope(*this, enumeration_table);
    return next_token();
}

bool Input::accept(int code)
{
    if (next_token() == code)
        return true;
    put_back();
    return false;
}

void Input::expect(int code)
{
    if (next_token() != code)
        unexpected_token();
}

void Input::expect(int code, const char* message)
{
    if (next_token() != code)
        fail("%s", message);
}

PhString Input::expect_identifier()
{
    expect(T_IDENTIFIER, "Identifier expected");
    return text();
}

PhString Input::expect_string(const char* message)
{
    expect(T_STRING, message);
    return text();
}

PhString Input::expect_identifier_or_string(const char* message)
{
    return accept(T_IDENTIFIER) ? text() : expect_string(message);
}

PhString Input::read_text()
{
    next_token();
    return text();
}

void Input::close_block(int keyword)
{
    // The message looks the keyword up in the table in force, which must therefore be the one the
    // code came from.
    if (next_token() != keyword)
        fail("Keyword '%s' expected after /end", table().text_of(keyword).c_str());
}

void Input::expect_end(int keyword)
{
    expect(T_END);
    close_block(keyword);
}

bool Input::next_is_number()
{
    // The token is used up even if it is no number, so the fields after it stay in step.
    next_token();
    if (!token().is_number())
        unexpected_token_warning();
    return token().is_number();
}

int32_t Input::low_32_bits() const
{
    const double whole = std::trunc(token().number);
    // Signed and unsigned readings both count as fitting: 4294967295 is held as -1, which is the
    // same number as uint32_t. 4294967296 matches neither and warns. The fraction is cut off
    // first, so 3.7 gives 3 without a warning.
    if (whole != token().integer && whole != uint32_t(token().integer))
        warning("Value %s does not fit into 32 bits", text().c_str());
    return token().integer;
}

std::optional<int32_t> Input::read_integer()
{
    return next_is_number() ? std::optional(low_32_bits()) : std::nullopt;
}

PhRef<PhProperty> Input::read_number()
{
    return next_is_number() ? make_number_property() : nullptr;
}

void Input::read_integer(PhRef<PhProperty>& field)
{
    if (const auto value = read_integer())
        field = ph_int(*value);
}

void Input::read_integer(PhPropertyList& properties, std::string_view key)
{
    if (const auto value = read_integer())
        properties.set_int(key, *value);
}

PhRef<PhProperty> Input::make_number_property() const
{
    // 4294967295 is held as the integer -1, which differs from its number, so it becomes a double
    // and keeps its value. A token written as a double stays one, even if it is whole.
    const bool fits = token().code == T_INTEGER && token().integer == token().number;
    return fits ? ph_int(token().integer) : ph_double(token().number);
}

PhByteOrder Input::read_byte_order()
{
    const TableScope scope(*this, enumeration_table);
    return read_choice(byte_orders);
}

void Input::skip(int token_count)
{
    // Tokens of any kind count, even an "/end", so too high a count runs out of the block.
    for (int index = 0; index < token_count; ++index)
        next_token();
}

void Input::skip_all(int code)
{
    while (accept(code))
        continue;
}

void Input::skip_to_end()
{
    while (next_token() != T_END) {
        // Without this check a missing "/end" would leave the loop no way out.
        if (token().code == T_EOF)
            unexpected_token();
    }
}

void Input::skip_nested_blocks()
{
    // The block's own "/begin" has been read, hence 1. An inner block takes the depth to 2 and
    // back, and the next "/end" gives 0. Inner closing keywords are not compared.
    for (int depth = 1; depth > 0;) {
        switch (next_token()) {
        case T_BEGIN: ++depth; break;
        case T_END: --depth; break;
        case T_EOF: unexpected_token();
        }
    }
}

void Input::skip_block(int keyword)
{
    skip_nested_blocks();
    if (next_token() != keyword)
        fail("Keyword '%s' expected after /end (IGN)", table().text_of(keyword).c_str());
}

// Later versions of the format and some tools add blocks of their own. Their nesting is all that is needed to pass
// over them; what they hold is missing from the model, which the first of each name tells.
void Input::pass_over_unknown_block()
{
    // A copy, because the token changes while the block is passed over. The closing name is
    // compared as text, since all unknown words share the code T_IDENTIFIER.
    const std::string name(token().text);
    if (unknown_blocks_.insert(name).second)
        warning("'%s' blocks are not read", text().c_str());
    skip_nested_blocks();
    if (next_token() != T_IDENTIFIER || token().text != name)
        fail("Keyword '%s' expected after /end (IGN)", PhString(name).c_str());
}

void Input::ignore(int item, std::span<const Ignored> ignored)
{
    const auto entry = std::ranges::find(ignored, item, &Ignored::item);
    if (entry == ignored.end())
        unexpected_token();
    // The bare keyword, without the offset that block adds to the item. It must be saved before
    // the arguments replace the token.
    const int keyword = token().code;
    if (entry->arguments == Ignored::anything) {
        skip_block(keyword);
    } else if (entry->arguments == Ignored::identifiers) {
        skip_all(T_IDENTIFIER);
        if (is_block(item))
            expect_end(keyword);
    } else {
        // A block with more or fewer tokens than listed fails at the "/end" expected below.
        skip(entry->arguments);
        if (is_block(item)) {
            expect(T_END);
            expect(keyword);
        }
    }
}

void Input::ignore_rest(int block_keyword, std::span<const Ignored> ignored)
{
    while (const int item = next_item(block_keyword))
        ignore(item, ignored);
}

std::string Input::unexpected_token_text() const
{
    const std::string start = "Unexpected token ";
    switch (token().code) {
    case T_EOF: return start + "EOF";
    case T_STRING: return start + '"' + text().str() + '"';
    case T_IDENTIFIER: return start + "'" + text().str() + "'";
    case T_INTEGER: return start + std::to_string(token().integer);
    case T_DOUBLE: return start + fixed_text(token().number);
    // These have no useful text and show a number instead, such as "t=-1" for T_INVALID.
    case T_INVALID:
    case T_PUNCTUATION: return start + "t=" + std::to_string(shown_code());
    default: return start + "'" + text().str() + "' found";
    }
}

} // namespace a2l
