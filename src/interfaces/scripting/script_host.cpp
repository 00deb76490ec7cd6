#include "interfaces/scripting/script_host.h"

#include "base/paths.h"
#include "interfaces/scripting/diag_seed_key_handler.h"
#include "interfaces/scripting/env_var_list.h"
#include "interfaces/scripting/script_file_input.h"
#include "interfaces/scripting/script_library.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/scripting/script_timer.h"
#include "interfaces/scripting/signal_if_compiler.h"
#include "interfaces/scripting/trigger_variables.h"
#include "interfaces/signal_if.h"

#include <QFileInfo>

#include <algorithm>
#include <bit>

namespace {

template <class Number>
std::span<uint8_t> bytes_of(Number& number)
{
    static_assert(std::endian::native == std::endian::little, "script memory is little-endian");
    return {reinterpret_cast<uint8_t*>(&number), sizeof number};
}

} // namespace

ScriptHost::ScriptHost(ZelSignalIf& owner, std::function<void()> wake)
    : owner_(owner), wake_(std::move(wake)), source_(&owner, "script"),
      runtime_(std::make_unique<ZelScriptRuntime>(owner)),
      trigger_remove_handler_(std::make_unique<TriggerRemoveHandler>(*this))
{
}

ScriptHost::~ScriptHost()
{
    global_env_vars().release_source(source_);
    remove_script_triggers(script_trigger_kind::all);
}

void ScriptHost::reset()
{
    const std::scoped_lock lock(mutex_);
    global_env_vars().release_source(source_);
    remove_script_triggers(script_trigger_kind::script_hooks);
    phase_hooks_ = {};
    has_program_ = false;
    runtime_ = std::make_unique<ZelScriptRuntime>(owner_);
}

int ScriptHost::compile()
{
    owner_.discard_signal_selection();
    const int result = file_.isEmpty() ? 0 : compile_file();
    loaded_ = result == 0;
    return result;
}

int ScriptHost::compile_file()
{
    const QFileInfo info(native_stored_path(file_));
    if (!info.isFile() || !info.isReadable()) {
        owner_.log_error(tr("Unable to open script file '%1'").arg(file_));
        return -1;
    }
    file_time_ = info.lastModified();

    const int library_result = add_interface_library(*runtime_);
    owner_.add_script_definitions();
    add_script_extensions(*runtime_);
    runtime_->program().emit_byte(OP_END);

    ScriptFileInput input(file_.toStdString());
    ZelSignalIfCompiler compiler(*runtime_);
    compiler.input = &input;
    const int result = compiler.parse();
    runtime_->program().emit_byte(OP_END);
    if (result != 0)
        owner_.log_error_printf("Failed to compile script file (r=%d)\n", result);

    has_program_ = result == 0 && library_result == 0;
    return result != 0 ? result : library_result;
}

void ScriptHost::add_phase_hook(HookPhase phase)
{
    phase_hooks_.at(static_cast<size_t>(phase)).push_back(runtime_->program().code_position());
}

void ScriptHost::run_hooks(HookPhase phase)
{
    for (const int entry : phase_hooks_.at(static_cast<size_t>(phase)))
        run(entry);
}

void ScriptHost::run_init_hooks()
{
    run_hooks(HookPhase::variables);
    run_hooks(HookPhase::init);
}

void ScriptHost::run_start_hooks()
{
    const std::scoped_lock lock(mutex_);
    // The hooks of the frames and triggers that follow find the code ready, and allocate nothing for it.
    if (has_program_)
        runtime_->program().prepare_run();
    run_hooks(HookPhase::start);
}

void ScriptHost::run_stop_hooks()
{
    const std::scoped_lock lock(mutex_);
    runtime_->program().set_serving_stop_request(owner_.is_stopping());
    run_hooks(HookPhase::stop);
    runtime_->program().set_serving_stop_request(false);
}

void ScriptHost::clear_data_segment()
{
    const std::scoped_lock lock(mutex_);
    runtime_->program().clear_data_segment();
}

int ScriptHost::run(int entry)
{
    const std::scoped_lock lock(mutex_);
    return run_mutex_held(entry);
}

int ScriptHost::run_mutex_held(int entry)
{
    if (!has_program_)
        return -1;
    ZelScriptProgram& program = runtime_->program();
    return entry > 0 ? program.run(program, entry) : 0;
}

int ScriptHost::run_with(int entry, int32_t& value)
{
    return run_with(entry, runtime_->hook_values.integer, bytes_of(value));
}

int ScriptHost::run_with(int entry, double& value)
{
    return run_with(entry, runtime_->hook_values.real, bytes_of(value));
}

int ScriptHost::run_with(int entry, uint32_t data_address, std::span<uint8_t> record)
{
    const std::scoped_lock lock(mutex_);
    if (!has_program_ || !runtime_->program().data_write_bytes(data_address, record))
        return -1;
    const int result = run_mutex_held(entry);
    std::ranges::copy(runtime_->program().data_bytes(data_address, record.size()), record.begin());
    return result;
}

ScriptTrigger& ScriptHost::add_script_trigger(uint32_t kind, std::string name, uint32_t address)
{
    const std::scoped_lock lock(mutex_);
    return triggers_.add(std::make_unique<ScriptTrigger>(*this, kind, std::move(name), address));
}

void ScriptHost::remove_script_triggers(uint32_t mask)
{
    const std::scoped_lock lock(mutex_);
    for (const auto& variable : global_env_vars().variables())
        variable->remove_hooks(*this, mask);
    if (mask & script_trigger_kind::timer)
        cancel_all_timers();
    triggers_.remove(mask);
}

void ScriptHost::queue_script_trigger(ScriptTrigger& trigger)
{
    if (triggers_.enqueue(trigger))
        wake_();
}

void ScriptHost::cancel_script_timer(ScriptTrigger& trigger)
{
    if (trigger.timer() && owner_.timer_wheel())
        owner_.timer_wheel()->cancel_timer(*trigger.timer());
    triggers_.withdraw(trigger);
}

// Only armed timers touch the wheel, which an interface that is deleted at the program's end may have outlived.
void ScriptHost::cancel_all_timers()
{
    for (const auto& trigger : triggers_.all()) {
        if (trigger->timer() && trigger->timer()->is_armed())
            cancel_script_timer(*trigger);
    }
}

// Serves only what waits now: hooks that keep queueing each other must not keep the thread from its other work, or
// from stopping.
void ScriptHost::process_script_triggers()
{
    for (size_t count = triggers_.pending_count(); count > 0; --count) {
        const std::scoped_lock lock(mutex_);
        if (ScriptTrigger* trigger = triggers_.take_pending())
            run_trigger(*trigger);
    }
    if (triggers_.pending_count() > 0)
        wake_();
}

void ScriptHost::run_trigger(ScriptTrigger& trigger)
{
    if ((trigger.kind() & script_trigger_kind::script_hooks) == 0) {
        trigger.call_back();
    } else if (trigger.deliver_record(runtime_->program())) {
        run(trigger.function());
    } else {
        int32_t argument = trigger.argument();
        run_with(trigger.function(), argument);
    }
}

void ScriptHost::clear_pending_triggers()
{
    triggers_.clear_pending();
}

void ScriptHost::set_seed_key_handler(std::unique_ptr<DiagSeedKeyHandler> handler)
{
    const std::scoped_lock lock(mutex_);
    seed_key_handler_ = std::move(handler);
}

void ScriptHost::measurement_stopped()
{
    cancel_all_timers();
    clear_pending_triggers();
    set_seed_key_handler(nullptr);
}
