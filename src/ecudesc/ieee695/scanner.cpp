#include "ecudesc/ieee695/scanner.h"

#include <array>

namespace {

using Kind = Ieee695Token::Kind;

constexpr uint8_t first_long_integer = 0x80;
constexpr uint8_t first_undefined = 0x90;
constexpr uint8_t first_function = 0xa0;
constexpr uint8_t first_variable = 0xc0;
constexpr uint8_t first_command = 0xe0;
constexpr uint8_t number_mask = 0x1f;

using Names = std::array<const char*, number_mask + 1>;
constexpr Names function_names{"F",   "T",     "ABS",   "NEG",   "NOT",   "SUM",   "SUB",        "DIV",
                               "MUL", "MAX",   "MIN",   "MOD",   "LT",    "GT",    "EG",         "NE",
                               "AND", "OR",    "XOR",   "EXT",   "INS",   "ERR",   "IF",         "ELS",
                               "END", "ISDEF", nullptr, nullptr, nullptr, nullptr, "BRACE_OPEN", "BRACE_CLOSE"};
constexpr Names command_names{"MB", "ME",     "AS", "IR", "LR", "SB", "ST", "SA", "NI", "NX", "CO", "DT", "AD",
                              "LD", "CS_SUM", "CS", "NN", "AT", "TY", "RI", "WX", "LI", "LX", "RE", "F8", "F9"};

char letter_of(uint32_t variable)
{
    return char('A' + variable - 1);
}

} // namespace

bool Ieee695Token::is_variable(std::string_view letters) const
{
    return kind == Kind::variable && letters.find(letter_of(value)) != letters.npos;
}

std::string Ieee695Token::name() const
{
    if (kind == Kind::function && function_names[value])
        return std::string("TT_F_") + function_names[value];
    if (kind == Kind::command && command_names[value])
        return std::string("TT_C_") + command_names[value];
    if (kind == Kind::variable && letter_of(value) >= 'A' && letter_of(value) <= 'Z')
        return std::string("TT_I_") + letter_of(value);
    switch (kind) {
    case Kind::string: return "TT_STRING";
    case Kind::integer: return "TT_INTEGER";
    case Kind::omitted_integer: return "TT_INTEGER_OMITTED";
    default: return "???";
    }
}

Ieee695Token Ieee695Scanner::scan(Mode mode)
{
    if (rest_.empty())
        return {};
    const auto first = uint8_t(rest_.front());
    rest_.remove_prefix(1);
    if (first >= first_function) {
        const Kind kind = first >= first_command    ? Kind::command
                          : first >= first_variable ? Kind::variable
                                                    : Kind::function;
        return {kind, uint32_t(first & number_mask)};
    }
    if (first >= first_undefined)
        return {Kind::undefined};
    if (first == first_long_integer)
        return {Kind::omitted_integer};
    if (first < first_long_integer && mode == Mode::integer)
        return {Kind::integer, first};

    const std::size_t length = first % first_long_integer;
    const std::string_view bytes = rest_.substr(0, length);
    rest_.remove_prefix(bytes.size());
    if (bytes.size() < length)
        return {};
    if (first < first_long_integer)
        return {Kind::string, 0, bytes};
    uint32_t value = 0;
    for (const char byte : bytes)
        value = value << 8 | uint8_t(byte);
    return {Kind::integer, value};
}
