#pragma once

#include "script/machine/cell.h"
#include "script/machine/decoded_program.h"
#include "script/machine/pcode.h"

#include <optional>

/// Runs the code of one `PCode`: owns the operand stack and the call frames, and does all that happens outside the
/// dispatch loop.
class Interpreter {
public:
    explicit Interpreter(PCode& machine);

    int run(ScriptContext& context, int start);
    void reset_cycle_counter() { run_.cycles_left = PCode::cycle_limit; }
    int current_position() const { return run_.position; }
    /// Has the next run decode the code and look up the functions again.
    void forget_code() { decoded_revision_.reset(); }
    /// Decodes the code and looks up the functions now if they changed, and claims the script's memory, so that the
    /// next run starts at once.
    void prepare();

private:
    friend class Execution;

    struct Frame {
        uint32_t local_base = 0;
        uint32_t local_size = 0;
        const Instruction* return_to = nullptr; ///< null in the frame of a hook
        size_t stack_depth = 0;                 ///< the arguments end here
    };

    /// The innermost run, as the dispatch loop left it when it last called out.
    struct RunState {
        ScriptContext* context = nullptr;
        Frame* frame = nullptr;
        size_t stack_depth = 0;
        int cycles_left = 0;
        int position = 0;
    };

    bool start_run(ScriptContext& context, int start);
    void decode();
    /// The dispatch loop; gives the error that ended it, or null.
    const char* execute(const Instruction* start);

    // These give the error that ends the run, or null.
    const char* call_native(uint32_t id, bool sized);
    const char* access_host(const Instruction& instruction, uint32_t address, Cell& value);

    std::span<uint8_t> data() { return machine_.segment(); }

    PCode& machine_;
    std::optional<DecodedProgram> program_;
    std::optional<uint64_t> decoded_revision_;
    std::vector<const Instruction*> function_entries_; ///< by id; null unless it is a script function
    std::unique_ptr<Cell[]> stack_;
    std::vector<Frame> frames_;
    RunState run_;
};
