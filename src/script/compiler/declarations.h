#pragma once

#include "script/compiler/initializer.h"
#include "script/compiler/operand.h"
#include "script/compiler/symbol.h"

#include <memory>
#include <optional>

namespace script {

class Emitter;
class Scopes;

/// Definitions of variables, constants, enumerations, struct types and environment variables, and the names of types.
class Declarations {
public:
    Declarations(ScriptCompiler& host, Emitter& emitter, Scopes& scopes)
        : host_(host), emitter_(emitter), scopes_(scopes)
    {
    }

    DataType struct_type(std::string_view name) const;
    /// The type that `message name` begins; reads ahead, and gives the name back if it is that of the variable.
    DataType message_type(std::string_view name);

    /// The type that the definition being read began with.
    const DataType& type() const { return type_; }
    void set_type(const DataType& type) { type_ = type; }
    /// The same, where only a function can follow.
    void set_return_type(const DataType& type);

    void define_variable(std::string_view name, uint32_t element_count = 0, uint32_t second_dimension = 0);
    const ScriptVariable& last_variable() const { return *last_variable_; }
    /// `name[]`, which is defined once its initializer has told its length.
    void begin_unsized_array(std::string_view name, uint32_t second_dimension);

    void begin_initializer();
    Initializer& initializer() { return *initializer_; }
    void end_initializer();

    Constant named_constant(std::string_view name) const;
    void define_constant(std::string_view name, Constant value);
    void begin_enum() { next_enumerator_ = 0; }
    void define_enumerator(std::string_view name, std::optional<Constant> value = std::nullopt);
    void define_envvar(int type_token, std::string_view name, bool is_extern);

    void begin_struct();
    void add_member(const DataType& type, std::string_view name, uint32_t element_count);
    const ScriptStruct* end_struct(std::string_view name);
    /// The struct becomes the type of the definition being read.
    void end_anonymous_struct();

private:
    std::string_view read_name_behind_channel();

    ScriptCompiler& host_;
    Emitter& emitter_;
    Scopes& scopes_;
    DataType type_;
    const ScriptVariable* last_variable_ = nullptr;
    std::optional<ScriptVariable> unsized_array_;
    std::optional<Initializer> initializer_;
    std::unique_ptr<ScriptStruct> open_struct_;
    int32_t next_enumerator_ = 0;
};

} // namespace script
