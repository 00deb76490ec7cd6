#pragma once

// An IEEE-695 object file is a row of tokens, told apart by their first byte:
//
//   00..7F  a small integer, or the length of a string: the record's grammar decides which
//   80      an omitted integer          81..8F  an integer of that many bytes, most significant first
//   A0..BF  a function                  C0..DF  a variable, C1 being A
//   E0..FF  a command, which starts a record

#include <cstdint>
#include <string>
#include <string_view>

// clang-format off
enum class Ieee695Function {
    f, t, abs, neg, bit_not, sum, sub, div, mul, max, min, mod, lt, gt, eg, ne, bit_and, bit_or, bit_xor,
    ext, ins, err, if_, els, end, isdef,
};

enum class Ieee695Command {
    mb, me, as, ir, lr, sb, st, sa, ni, nx, co, dt, ad, ld, cs_sum, cs, nn, at, ty, ri, wx, li, lx, re, f8, f9,
};
// clang-format on

struct Ieee695Token {
    enum class Kind { function, variable, command, string, integer, omitted_integer, undefined, end_of_file };

    Kind kind = Kind::end_of_file;
    uint32_t value = 0;    ///< the integer, or the number of the function, variable or command
    std::string_view text; ///< of a string

    bool is(Ieee695Command command) const { return kind == Kind::command && value == uint32_t(command); }
    /// Whether it is the variable of one of those letters.
    bool is_variable(std::string_view letters) const;
    /// "TT_C_AS" and the like.
    std::string name() const;
};

/// Takes tokens from the bytes of a file. One that is cut off counts as the end of the file.
class Ieee695Scanner {
public:
    enum class Mode { integer, string };

    explicit Ieee695Scanner(std::string_view bytes) : rest_(bytes) {}

    Ieee695Token scan(Mode mode);

private:
    std::string_view rest_;
};
