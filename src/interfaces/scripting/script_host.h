#pragma once

#include "interfaces/scripting/env_var_source.h"
#include "interfaces/scripting/script_trigger.h"
#include "interfaces/scripting/script_trigger_table.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class DiagSeedKeyHandler;
class TriggerRemoveHandler;
class ZelScriptRuntime;
class ZelSignalIf;

/// The hooks that run at fixed points of a measurement.
enum class HookPhase { variables, init, start, stop };

/// The script of one interface: its file, the compiled program, its hooks and the triggers that wait for the
/// real-time thread.
///
/// Compiling happens on the GUI thread while no measurement runs. Every run of byte code holds the script mutex.
class ScriptHost {
    Q_DECLARE_TR_FUNCTIONS(ScriptHost)

public:
    /// `wake` makes the real-time thread call `process_script_triggers`; it is called from any thread.
    /// The owner is not used before the first compile, so it may still be under construction.
    ScriptHost(ZelSignalIf& owner, std::function<void()> wake);
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    ZelSignalIf& owner() const { return owner_; }
    /// The tag under which the script uses environment variables.
    const ZelEnvVarSource& source() const { return source_; }
    /// The program, its symbols and what else is replaced by a compile.
    ZelScriptRuntime& runtime() const { return *runtime_; }

    const QString& file() const { return file_; }
    void set_file(const QString& path) { file_ = path; }
    /// The file's modification time at the last compile; invalid when it has not been read.
    const QDateTime& file_time() const { return file_time_; }
    void set_file_time(const QDateTime& time) { file_time_ = time; }
    /// False after a failed compile and after `mark_stale`: the script must be compiled before the next start.
    bool is_loaded() const { return loaded_; }
    void mark_stale() { loaded_ = false; }

    /// Forgets the program with its hooks, script triggers and environment variables.
    void reset();
    /// Compiles the libraries, the owner's definitions and the script file into the runtime that `reset` left.
    /// Answers 0 (also without a file), -1 for an unreadable file, else the compiler's result.
    int compile();
    /// Whether a script has been compiled without errors since the last `reset`; no other one is ever run.
    bool has_program() const { return has_program_; }

    /// Appends the code that is compiled next to the hooks of a phase.
    void add_phase_hook(HookPhase phase);
    /// Runs the hooks of a phase in source order.
    void run_hooks(HookPhase phase);
    /// Runs the "variables" hooks, then the "init" hooks.
    void run_init_hooks();
    /// Readies the code, so that the runs of the measurement start at once, and runs the "start" hooks.
    void run_start_hooks();
    /// Runs the "stop" hooks. They belong to the stop, so its request does not cut their pauses short.
    void run_stop_hooks();
    /// Sets every variable of the script to zero.
    void clear_data_segment();

    /// Held around every run. Take it as well to prepare or inspect the script's variables around a run.
    std::recursive_mutex& mutex() { return mutex_; }
    /// Runs the code at a position; 0, -1 after a run-time error or without a program, or `PCode::interrupted`.
    int run(int entry);
    /// Runs with `value` in "this_value_i", and hands back what the code left there.
    int run_with(int entry, int32_t& value);
    /// The same with "this_value_d".
    int run_with(int entry, double& value);
    /// The same with a record that is copied to a data address and back.
    int run_with(int entry, uint32_t data_address, std::span<uint8_t> record);
    /// `run` for a caller that holds the script mutex already, as a frame's hooks do, which also fill and read the
    /// script's record of the frame in place.
    int run_mutex_held(int entry);

    /// Triggers are added and removed while no measurement runs, or by a thread that holds the script mutex.
    ScriptTrigger& add_script_trigger(uint32_t kind, std::string name, uint32_t address);
    ScriptTrigger* find_script_trigger(uint32_t address, uint32_t kind) const { return triggers_.find(address, kind); }
    /// Deletes every trigger whose kind shares a bit with the mask; none of them runs afterwards.
    void remove_script_triggers(uint32_t mask);
    /// In order of creation.
    const std::vector<std::unique_ptr<ScriptTrigger>>& script_triggers() const { return triggers_.all(); }

    /// Any thread. A trigger that waits already keeps its place.
    void queue_script_trigger(ScriptTrigger& trigger);
    /// Disarms a timer trigger and withdraws an expiry that has not been served yet.
    void cancel_script_timer(ScriptTrigger& trigger);
    /// The real-time thread's side of the queue.
    void process_script_triggers();
    void clear_pending_triggers();

    /// The handler loaded last, or null. Ask anew for every use, with the script mutex held or on the real-time
    /// thread: the script may replace it.
    DiagSeedKeyHandler* seed_key_handler() const { return seed_key_handler_.get(); }
    void set_seed_key_handler(std::unique_ptr<DiagSeedKeyHandler> handler);

    /// For the owner's `stop`, once its thread has ended: disarms the timers and drops the waiting triggers and the
    /// seed-and-key handler.
    void measurement_stopped();

private:
    int compile_file();
    void cancel_all_timers();
    void run_trigger(ScriptTrigger& trigger);

    static constexpr size_t phase_count = 4;

    ZelSignalIf& owner_;
    const std::function<void()> wake_;
    const ZelEnvVarSource source_;

    QString file_;
    QDateTime file_time_;
    std::atomic<bool> loaded_ = true;
    bool has_program_ = false;

    std::recursive_mutex mutex_;
    std::unique_ptr<ZelScriptRuntime> runtime_;
    std::array<std::vector<int>, phase_count> phase_hooks_;
    ScriptTriggerTable triggers_;
    std::unique_ptr<DiagSeedKeyHandler> seed_key_handler_;
    std::unique_ptr<TriggerRemoveHandler> trigger_remove_handler_;
};
