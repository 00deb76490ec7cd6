#pragma once

#include "script/compiler/constant.h"

#include <span>
#include <string_view>
#include <vector>

class ScriptCompiler;
class ScriptStruct;
class ScriptVariable;

namespace script {

/// Collects the bytes that `= { ... }` or `= "text"` puts into a variable.
///
/// What an inner pair of braces leaves out is zero, and so are the members of a struct that get no value. Elements
/// missing at the outermost level are not written at all.
class Initializer {
public:
    /// An `unsized` array takes any number of elements.
    Initializer(ScriptCompiler& host, const ScriptVariable& variable, bool unsized);

    /// `= "text"`
    void set_text(std::string_view text);

    void add_value(Constant value);
    void add_text_row(std::string_view text);
    /// Makes the named member the next one to be filled.
    void select_member(std::string_view name);
    void open_brace();
    void close_brace();

    std::span<const uint8_t> bytes() const { return bytes_; }
    uint32_t top_level_count() const { return levels_.front().count; }

private:
    /// What one pair of braces fills: the members of a struct, or else the elements or rows of an array.
    struct Level {
        const ScriptVariable* variable;
        const ScriptStruct* structure = nullptr;
        bool has_rows = false;
        uint32_t capacity = 0; // elements or rows
        uint32_t count = 0;    // of those filled; in a struct, the index of the next member
        uint64_t offset = 0;   // of the next element, or of the struct
        uint64_t end = 0;
    };

    static Level level_for(const ScriptVariable& variable, uint64_t offset);
    static Level struct_level(const ScriptVariable& variable, uint64_t offset);

    uint64_t take_elements(uint32_t count, uint64_t size);
    const ScriptVariable& take_member();
    void require_characters() const;
    void write_number(uint64_t offset, ScriptType type, Constant value);
    void write_text(uint64_t offset, std::string_view text, uint64_t room);
    void extend_to(uint64_t size);

    ScriptCompiler& host_;
    bool unsized_;
    std::vector<Level> levels_;
    std::vector<uint8_t> bytes_;
};

} // namespace script
