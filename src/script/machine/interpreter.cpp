/*
 * Starts and ends runs and does the work that the dispatch loop hands out. run saves the state of
 * the run around it, start_run decodes changed code and lays a frame above the outer one, and
 * execute then follows the decoded instructions. call_native and access_host give null or an error
 * text, as execute does, and run turns that into its result. They share run_, whose frame is null
 * while nothing runs.
 */
#include "script/machine/interpreter.h"

#include "script/machine/machine_errors.h"
#include "script/machine/script_call.h"
#include "script/machine/script_host_attribute.h"

#include <QScopeGuard>

namespace {

ScriptAccess access_of(Opcode opcode)
{
    switch (opcode) {
    case OP_PRE_INC_INT_HOST:
    case OP_PRE_INC_DOUBLE_HOST: return ScriptAccess::pre_increment;
    case OP_PRE_DEC_INT_HOST:
    case OP_PRE_DEC_DOUBLE_HOST: return ScriptAccess::pre_decrement;
    case OP_POST_INC_INT_HOST:
    case OP_POST_INC_DOUBLE_HOST: return ScriptAccess::post_increment;
    case OP_POST_DEC_INT_HOST:
    case OP_POST_DEC_DOUBLE_HOST: return ScriptAccess::post_decrement;
    // Stores and OP_HOST_ACTION land here too, but access_host does not use the result for them.
    default: return ScriptAccess::read;
    }
}

} // namespace

Interpreter::Interpreter(PCode& machine)
    : machine_(machine), stack_(std::make_unique<Cell[]>(PCode::stack_capacity)), frames_(PCode::frame_limit)
{
}

int Interpreter::run(ScriptContext& context, int start)
{
    // Puts run_ back on every way out, exceptions included, so an outer run keeps its own
    // position, context, stack depth and cycles.
    const auto restore = qScopeGuard([this, outer = run_] { run_ = outer; });
    const char* error = nullptr;
    try {
        // start_run has to come first, since it may replace the program_ in which the position is
        // looked up.
        error = start_run(context, start) ? execute(program_->at(start)) : machine_error::frame_limit;
    } catch (const std::bad_alloc&) {
        error = machine_error::out_of_memory;
    }
    if (!error)
        return 0;
    // Compares the text, because equal literals in two translation units may have different
    // addresses.
    if (error == std::string_view(machine_error::interrupted))
        return PCode::interrupted;
    // run_ is restored only on return, so current_position still gives the place of the error
    // during the report.
    machine_.report_error(error);
    return -1;
}

// A run inside a native continues above the frames and the stack of the run that called it.
bool Interpreter::start_run(ScriptContext& context, int start)
{
    Frame* const outer = run_.frame;
    // Leaves before run_ changes, so the report names the position of the calling run.
    if (outer == &frames_.back())
        return false;

    run_.position = start;
    // Only an outermost run decodes, because the frames of an outer run may hold pointers into
    // program_.
    if (!outer && decoded_revision_ != machine_.code_revision())
        decode();
    run_.context = &context;
    // run_.stack_depth stays as it is, which puts a nested run above its caller's cells. Its
    // locals start where the outer ones end: base 1000 and size 24 give 1024.
    run_.frame = outer ? outer + 1 : frames_.data();
    *run_.frame = {.local_base = outer ? outer->local_base + outer->local_size : machine_.data_high_water()};
    reset_cycle_counter();
    return true;
}

void Interpreter::prepare()
{
    // A run inside a native uses the code as it was decoded for the run that called it.
    if (run_.frame)
        return;
    if (decoded_revision_ != machine_.code_revision())
        decode();
    data(); // the memory of the script is claimed at its first use
}

void Interpreter::decode()
{
    program_.emplace(machine_.code());
    function_entries_.clear();
    for (const PCode::Function& function : machine_.functions_) {
        const bool in_script = function.code_position != PCode::no_position;
        function_entries_.push_back(in_script ? program_->at(function.code_position) : nullptr);
    }
    // Set last, so that a decode cut short by an exception is repeated by the next run.
    decoded_revision_ = machine_.code_revision();
}

const char* Interpreter::call_native(uint32_t id, bool sized)
{
    if (id >= machine_.functions_.size() || !machine_.functions_[id].native)
        return machine_error::unbound_function;
    const PCode::Function& function = machine_.functions_[id];

    std::span cells(stack_.get(), run_.stack_depth);
    auto argument_count = static_cast<size_t>(function.parameter_count);
    // The top cell then holds the actual count, which replaces parameter_count. The function id
    // must be off the stack by now.
    if (function.variable_arguments && !cells.empty()) {
        argument_count = cell_value<uint32_t>(cells.back());
        cells = cells.first(cells.size() - 1);
    }
    // Equality fails too, because the result cell lies below the arguments: three arguments need
    // four cells.
    if (argument_count >= cells.size())
        return machine_error::stack_limits;

    ScriptCall call(machine_, *run_.context, cells.last(argument_count + 1), sized);
    function.native(call);
    return call.ending_error();
}

const char* Interpreter::access_host(const Instruction& instruction, uint32_t address, Cell& value)
{
    const uint32_t handle = instruction.opcode == op_load_host_variable ? instruction.second : instruction.first;
    ScriptHostAttribute* const attribute = machine_.find_attribute(handle);
    if (!attribute)
        return machine_error::unknown_attribute;

    const ScriptAccess access = access_of(instruction.opcode);
    switch (instruction.opcode) {
    case OP_HOST_ACTION: attribute->action(machine_, address, handle); break;
    case OP_STORE_INT_HOST: attribute->store_int(machine_, address, handle, cell_value<int32_t>(value)); break;
    case OP_STORE_DOUBLE_HOST: attribute->store_double(machine_, address, handle, cell_value<double>(value)); break;
    // An increment is a single load call whose access value tells the attribute which change is
    // wanted; no store call follows.
    case OP_LOAD_DOUBLE_HOST:
    case OP_PRE_INC_DOUBLE_HOST:
    case OP_PRE_DEC_DOUBLE_HOST:
    case OP_POST_INC_DOUBLE_HOST:
    case OP_POST_DEC_DOUBLE_HOST: value = make_cell(attribute->load_double(machine_, address, access, handle)); break;
    default: value = make_cell(attribute->load_int(machine_, address, access, handle));
    }
    return nullptr;
}
