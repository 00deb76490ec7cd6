#pragma once

#include "script/compiler/token.h"
#include "script/compiler/type.h"

#include <string>
#include <string_view>

class PCode;
class ScriptInput;
class ScriptStruct;
class ScriptSymbol;
class ScriptSymbolTable;
class ScriptVariable;
struct ScriptCompilation;

/// Compiles script text into byte code, in one pass.
///
/// A host attaches a machine, a symbol table and a source and calls parse(). Compiles append to the machine and the
/// table, so that libraries and headers can precede the user's script. A host derives from this class to receive the
/// messages and to learn of hooks and declarations while they are compiled.
class ScriptCompiler {
public:
    /// Results of parse().
    enum Result : int {
        success = 0,
        syntax_error = 1,
        stack_overflow = 2,
        failed = -1,
        cannot_open = -2,
        not_set_up = -3,
    };

    ScriptCompiler() = default;
    ScriptCompiler(const ScriptCompiler&) = delete;
    ScriptCompiler& operator=(const ScriptCompiler&) = delete;
    virtual ~ScriptCompiler() = default;

    // Attached by the host, which keeps owning them.
    PCode* program = nullptr;
    ScriptSymbolTable* symbols = nullptr;
    ScriptInput* input = nullptr;

    bool checked_arrays = false; ///< addresses carry the size of their object, and indexes are checked against it
    bool optimize = false;       ///< short encodings

    /// Compiles the attached source. Succeeds only if no error was reported.
    int parse();
    /// Compiles a text from memory and leaves the attached source as it is.
    int parse_text(std::string_view text);

    /// The line being compiled, within its own file.
    int line() const { return line_; }

    /// Shows the error through error() and makes the running compile fail.
    void report_error(const std::string& text);

    /// Shows a message. The defaults write to standard output, errors only the first time.
    virtual void error(const std::string& text);
    virtual void warning(const std::string& text);

    // --- For hosts that read the rest of a hook's header, inside the callbacks below.

    /// The next token's code (a ScriptToken or a character) and value.
    int next_token(ScriptParseValue& value);
    /// Makes next_token() answer this token again; one token deep.
    void unget_token(const ScriptParseValue& value, int token);
    virtual void unget_char(int character);

    // --- For hosts that add symbols, before a compile or inside a callback. Struct types and constants go straight
    // --- into the symbol table.

    /// The innermost symbol of that name, or null.
    const ScriptSymbol* find_symbol(std::string_view name) const;
    /// The innermost variable or constant of that name, or null.
    const ScriptSymbol* find_value_symbol(std::string_view name) const;

    /// Defines a variable as a script's own definition would at this point; between hooks that is a global with
    /// storage of its own. Null after a reported error.
    const ScriptVariable* define_variable(std::string_view name, ScriptType type,
                                          const ScriptStruct* struct_type = nullptr, uint32_t element_count = 0,
                                          uint32_t second_dimension = 0);

    /// Names existing global storage for the length of the hook's block that follows: the hook's `this`.
    const ScriptVariable* define_hook_variable(std::string_view name, uint32_t address, ScriptType type,
                                               const ScriptStruct* struct_type = nullptr);

    // --- Callbacks. A hook's code starts at program->code_position() as it is during the call.

    /// A hook's name has been read and its block follows; 0 accepts the hook.
    virtual int hook_detected(std::string_view name);

    /// The range, then the attributes, then the name of a signal declaration or handler. Anything but 0 from
    /// set_attributes() or declare_io() ends the compile.
    virtual int set_range(double minimum, double maximum);
    virtual int set_attributes(int rate_ms, std::string_view type, std::string_view mode);
    virtual int declare_io(std::string_view name, bool is_input, bool is_output, bool has_block);

    /// Answers the id of an environment variable, which becomes the value of the constant of that name.
    /// `type_token` is T_INT, T_DOUBLE or T_STRING.
    virtual int declare_envvar(int type_token, std::string_view name, bool is_extern);

    /// Around the loads and stores of values with a host attribute; the defaults change nothing.
    virtual int adjust_load(ScriptType& type, uint32_t& attribute);
    virtual ScriptType loaded_type(ScriptType type, uint32_t attribute);
    virtual int adjust_store(ScriptType& value_type, ScriptType& target_type, uint32_t& attribute);
    /// A variable of a struct type with this host attribute is being defined.
    virtual int attribute_struct_defined(uint32_t attribute);

private:
    int run_parser();

    ScriptCompilation* compilation_ = nullptr; // while parse() runs
    int line_ = 1;
    int error_count_ = 0;
    bool error_shown_ = false;
};
