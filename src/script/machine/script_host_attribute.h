#pragma once

#include <cstdint>

class PCode;

/// What an instruction does with the value it reads.
enum class ScriptAccess { read, pre_decrement, pre_increment, post_decrement, post_increment };

/// Stands behind a variable, a struct member or a struct type whose accesses go through the host, such as a signal
/// inside a message. `PCode::add_attribute` gives the handle to put into the symbol.
///
/// `address` is the data address of the variable or member. `attribute` is the handle plus the flag bits that the
/// symbols added to it. The base ignores writes and reads 0.
class ScriptHostAttribute {
public:
    static constexpr uint32_t flag_mask = 3;
    static constexpr uint32_t physical_flag = 1;

    virtual ~ScriptHostAttribute() = default;

    /// Initialises a newly defined variable of a struct type that carries this attribute.
    virtual void action(PCode& /*machine*/, uint32_t /*address*/, uint32_t /*attribute*/) {}
    virtual void store_int(PCode& /*machine*/, uint32_t /*address*/, uint32_t /*attribute*/, int32_t /*value*/) {}
    virtual void store_double(PCode& /*machine*/, uint32_t /*address*/, uint32_t /*attribute*/, double /*value*/) {}
    virtual int32_t load_int(PCode& /*machine*/, uint32_t /*address*/, ScriptAccess /*access*/, uint32_t /*attribute*/)
    {
        return 0;
    }
    virtual double load_double(PCode& /*machine*/, uint32_t /*address*/, ScriptAccess /*access*/,
                               uint32_t /*attribute*/)
    {
        return 0.0;
    }
};
