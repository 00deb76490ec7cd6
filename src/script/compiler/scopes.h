#pragma once

#include "script/compiler/symbol_table.h"

#include <optional>

class ScriptCompiler;

namespace script {

class Emitter;

/// The open blocks: which names are visible, and where their variables live.
///
/// Variables of a function lie in its call frame, all others in the data segment. A block gives its space back at its
/// end, for the next block to use; variables outside any block keep theirs.
class Scopes {
public:
    struct Storage {
        uint32_t address;
        bool local;
    };

    /// The level of a function's parameters and outermost variables, and of a hook's.
    static constexpr int body_level = 1;

    Scopes(ScriptCompiler& host, Emitter& emitter) : host_(host), emitter_(emitter) {}

    int level() const { return static_cast<int>(saved_levels_.size()); }
    void enter_block();
    void leave_block();
    /// Closes what a failed compile left open.
    void leave_all();

    /// The head of the function whose body is being compiled, or null.
    const ScriptFunction* function() const { return function_ ? &*function_ : nullptr; }
    void enter_function(const ScriptFunction& head);
    /// Answers the size of the function's frame.
    uint32_t leave_function();

    const ScriptSymbol* find_symbol(std::string_view name) const;
    const ScriptSymbol* find_value_symbol(std::string_view name) const;
    /// The same; the compile fails if there is none.
    const ScriptSymbol& value_symbol(std::string_view name) const;
    const ScriptStruct* find_struct(std::string_view name) const;

    /// Gives the variable its storage and enters it at the current level.
    const ScriptVariable& define_variable(const ScriptVariable& variable);
    const ScriptVariable& define_parameter(const ScriptParameter& parameter);
    void define_constant(const ScriptConstant& constant);
    const ScriptStruct* define_struct(std::unique_ptr<ScriptStruct> type);

    /// Space that lasts as long as a variable defined here would.
    Storage allocate(uint64_t size);

private:
    template <class Predicate>
    const ScriptSymbol* find_innermost(std::string_view name, Predicate wanted) const;
    void check_unused(const std::string& name) const;
    std::optional<uint32_t> allocate_in_frame(uint64_t size);
    std::optional<uint32_t> allocate_in_segment(uint64_t size);

    ScriptCompiler& host_;
    Emitter& emitter_;
    std::vector<uint32_t> saved_levels_; // the frame size or data level at the start of each open block
    std::optional<ScriptFunction> function_;
    uint32_t frame_size_ = 0;
    uint32_t largest_frame_size_ = 0;
};

} // namespace script
