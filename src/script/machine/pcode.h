#pragma once

#include "script/machine/code_buffer.h"
#include "script/machine/data_segment.h"

#include <functional>
#include <memory>
#include <string>

class Interpreter;
class ScriptCall;
class ScriptContext;
class ScriptHostAttribute;
class ScriptSymbolTable;

/// A function of the host that scripts call; see `ScriptCall`.
using ScriptNative = std::function<void(ScriptCall&)>;

struct ScriptNativeBinding {
    std::string_view name;
    ScriptNative native;
};

/// One compiled script program and the machine that runs it. It is built once, by any number of compiles, and then
/// run many times; its data persists from run to run. The host serialises all use of it.
class PCode : public CodeBuffer, public DataSegment {
public:
    /// The most instructions that one run may execute.
    static constexpr int cycle_limit = 250000;
    /// The most call frames, that of the hook included.
    static constexpr int frame_limit = 500;
    static constexpr int stack_capacity = 65536;
    /// The result of a run that was given up in the middle of a wait, which is no error.
    static constexpr int interrupted = 1;

    PCode();
    virtual ~PCode();

    /// Hands out the next function id, starting at 1.
    int new_function_id() { return ++function_count_; }
    void bind_function(int id, int code_position);
    void bind_native(int id, ScriptNative native, int parameter_count, bool variable_arguments = false);
    /// Binds the function declared under `name`; -1 if there is none.
    int try_bind_native_by_name(const ScriptSymbolTable& symbols, std::string_view name, ScriptNative native);
    /// The same, for a name that may be missing.
    void bind_native_by_name(const ScriptSymbolTable& symbols, std::string_view name, ScriptNative native);
    void bind_natives(const ScriptSymbolTable& symbols, std::span<const ScriptNativeBinding> bindings);
    void bind_natives(const ScriptSymbolTable& symbols, std::initializer_list<ScriptNativeBinding> bindings);

    /// Takes over the object and gives its handle, a multiple of 4, for the host attribute of a symbol.
    uint32_t add_attribute(std::unique_ptr<ScriptHostAttribute> attribute);

    /// Runs from `start` to the end instruction. Gives 0, -1 if an error ended the run, or `interrupted`. A native
    /// may start a further run, which nests like a call.
    int run(ScriptContext& context, int start);
    /// Readies the code for running, which the first run after a change does otherwise: call it once everything is
    /// bound, where the time and the memory that it takes do not matter.
    void prepare_run();
    /// Grants the running hook another `cycle_limit` instructions.
    void reset_cycle_counter();
    /// Inside a native or `report_error`: the position of the instruction being executed, and its source line.
    int current_position() const;
    int current_line() const { return line_at(current_position()); }

    /// Takes a run-time error; the text ends with a line end. The base writes it to standard output.
    virtual void report_error(const std::string& text);

private:
    friend class Interpreter;

    struct Function {
        ScriptNative native;
        int parameter_count = 0;
        bool variable_arguments = false;
        int code_position = no_position;
    };

    Function& function_entry(int id);
    ScriptHostAttribute* find_attribute(uint32_t handle) const;

    std::vector<Function> functions_;
    std::vector<std::unique_ptr<ScriptHostAttribute>> attributes_;
    int function_count_ = 0;
    std::unique_ptr<Interpreter> interpreter_;
};
