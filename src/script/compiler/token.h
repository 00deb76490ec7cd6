#pragma once

#include <cstdint>
#include <string_view>

/// Token codes. A token of one character, such as '{' or '*', has that character's code.
enum ScriptToken : int {
    T_ERROR = -1, ///< a lexical error, already reported
    T_END = 0,
    T_EXTERN = 258,
    T_CONST,
    T_RETURN,
    T_VARARG,
    T_DOUBLE_CONST,
    T_INT_CONST,
    T_STRING_CONST,
    T_CHAR_CONST,
    T_IDENT,
    T_DOUBLE,
    T_INT,
    T_CHAR,
    T_BYTE,
    T_STRING,
    T_VOID,
    T_EQ,
    T_NE,
    T_GE,
    T_GT,
    T_LE,
    T_LT,
    T_LOGICAL_OR,
    T_LOGICAL_AND,
    T_LSHIFT,
    T_RSHIFT,
    T_INC,
    T_DEC,
    T_TYPEDEF,
    T_STRUCT,
    T_ENUM,
    T_FOR,
    T_WHILE,
    T_DO,
    T_SWITCH,
    T_CASE,
    T_DEFAULT,
    T_MESSAGE,
    T_THREAD,
    T_ADD_ASSIGN,
    T_MUL_ASSIGN,
    T_SUB_ASSIGN,
    T_DIV_ASSIGN,
    T_MOD_ASSIGN,
    T_OR_ASSIGN,
    T_XOR_ASSIGN,
    T_AND_ASSIGN,
    T_LSHIFT_ASSIGN,
    T_RSHIFT_ASSIGN,
    T_IF,
    T_BREAK,
    T_CONTINUE,
    T_VARIABLES,
    T_ENVVAR,
    T_ON,
    T_ELSE,
    T_INIT,
    T_STARTUP,
    T_START,
    T_STOP,
    T_INPUT,
    T_OUTPUT,
    T_SIGNAL,
    T_PRAGMA_INTERNAL,
    T_SIZEOF,
    T_ELCOUNT,
};

/// What a token carries besides its code.
struct ScriptParseValue {
    int32_t number = 0;    ///< T_INT_CONST; for T_CHAR_CONST its first character as a signed byte
    double real = 0.0;     ///< T_DOUBLE_CONST
    std::string_view text; ///< T_IDENT, T_STRING_CONST, T_CHAR_CONST; valid until the compile ends
};
