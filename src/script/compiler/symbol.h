#pragma once

#include "script/compiler/type.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

class ScriptStruct;

/// Anything a script can name: a variable, a constant, a function or a struct type.
class ScriptSymbol {
public:
    enum class Kind { variable, constant, function, structure };

    virtual ~ScriptSymbol() = default;
    virtual Kind kind() const = 0;

    /// This symbol as a T (ScriptVariable, ScriptConstant, ...), or null when it is of another kind.
    template <class T>
    const T* as() const
    {
        return kind() == T::static_kind ? static_cast<const T*>(this) : nullptr;
    }

    std::string name;    ///< must not change once the symbol is in a table
    int scope_level = 0; ///< 0 for global symbols, higher for nested blocks
    /// When not 0, reading and writing a variable or member goes through the machine's attribute callbacks, and a
    /// variable of a struct type is handed to the attribute action where it is defined.
    uint32_t attribute = 0;

protected:
    explicit ScriptSymbol(std::string_view symbol_name) : name(symbol_name) {}
    ScriptSymbol(const ScriptSymbol&) = default;
    ScriptSymbol& operator=(const ScriptSymbol&) = default;
};

/// A variable, a function parameter or a struct member.
class ScriptVariable : public ScriptSymbol {
public:
    static constexpr Kind static_kind = Kind::variable;

    ScriptVariable(std::string_view name, ScriptType type, const ScriptStruct* struct_type = nullptr,
                   uint32_t element_count = 0, uint32_t second_dimension = 0);
    Kind kind() const override { return static_kind; }

    uint32_t element_size() const;
    /// Bytes of one step of the first index: a row of a two-dimensional array, else an element.
    uint64_t row_size() const;
    /// Bytes of the object. Saturates far above any size that can be reserved.
    uint64_t data_size() const;
    /// Bytes of the variable's own storage, which for a reference is just an address.
    uint64_t size() const;
    /// ScriptType::Array for an array, else the base type.
    ScriptType element_type() const { return element_count > 0 ? ScriptType::Array : type; }
    int dimension_count() const;

    ScriptType type;                 ///< the base type
    const ScriptStruct* struct_type; ///< for ScriptType::Struct
    uint32_t element_count;          ///< 0 for a scalar
    uint32_t second_dimension;       ///< 0 for none
    uint32_t address = 0;            ///< offset in the data segment, in the call frame, or in the struct
    bool local = false;              ///< lives in a call frame
    bool reference = false;          ///< its storage holds the address of the object
};

/// A named int or double.
class ScriptConstant : public ScriptSymbol {
public:
    static constexpr Kind static_kind = Kind::constant;

    ScriptConstant(std::string_view name, int32_t value) : ScriptSymbol(name), type(ScriptType::Int), value(value) {}
    ScriptConstant(std::string_view name, double value) : ScriptSymbol(name), type(ScriptType::Double), value(value) {}
    Kind kind() const override { return static_kind; }

    int32_t int_value() const { return static_cast<int32_t>(value); } ///< only for ScriptType::Int

    ScriptType type;
    double value; ///< holds every int exactly
};

struct ScriptParameter {
    std::string name;
    ScriptType type = ScriptType::Undefined;
    const ScriptStruct* struct_type = nullptr;
    bool reference = false; ///< `type &name`, and every struct
    bool array = false;     ///< `type name[]`
};

/// A script function or a native.
class ScriptFunction : public ScriptSymbol {
public:
    static constexpr Kind static_kind = Kind::function;

    explicit ScriptFunction(std::string_view name = {}) : ScriptSymbol(name) {}
    Kind kind() const override { return static_kind; }

    /// The position of the named parameter, or -1.
    int param_index(std::string_view parameter_name) const;

    uint32_t id = 0; ///< index in the machine's function table
    ScriptType return_type = ScriptType::Void;
    std::vector<ScriptParameter> parameters;
    bool variable_arguments = false;
};

/// A struct type. Members are packed without alignment. The add operations answer 0, or -1 when the name is taken
/// or the struct would outgrow the data segment.
class ScriptStruct : public ScriptSymbol {
public:
    static constexpr Kind static_kind = Kind::structure;

    explicit ScriptStruct(std::string_view name = {}) : ScriptSymbol(name) {}
    Kind kind() const override { return static_kind; }

    /// Appends a member; an element count above 0 makes it an array.
    int add_member(std::string_view member_name, ScriptType type, uint32_t element_count = 0);
    int add_struct_member(std::string_view member_name, const ScriptStruct* type, uint32_t element_count = 0);
    /// Adds a member at offset 0 that takes no space.
    int add_overlay_member(std::string_view member_name, ScriptType type, uint32_t member_attribute);
    /// Adds a member at the present end of the struct that takes no space.
    int add_overlay_struct_member(std::string_view member_name, const ScriptStruct* type, uint32_t member_attribute);
    /// Adds a second name for an existing member; -1 when there is no such member.
    int add_timestamp_alias(std::string_view member_name, std::string_view alias_name);

    const ScriptVariable* member(std::string_view member_name) const;
    /// Null past the last member.
    const ScriptVariable* member_at(size_t index) const;
    uint32_t size() const { return size_; }

private:
    int append(ScriptVariable added);
    int overlay(ScriptVariable added, uint32_t offset, uint32_t member_attribute);

    std::deque<ScriptVariable> members_; // a deque, so that members keep their addresses
    uint32_t size_ = 0;
};
