// ZelSignalIf: the script file, its reload, and the signals that the script computes.

#include "interfaces/signal_if.h"

#include "base/timer_wheel.h"
#include "interfaces/log_format.h"
#include "interfaces/notification.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/signal_list.h"
#include "interfaces/signal_registration.h"
#include "interfaces/source_files.h"
#include "script/machine/pcode.h"

namespace {

/// A block that the stop has interrupted gives no value, but nothing is broken either.
int status_of_run(int result)
{
    // Only the interruption is translated, to 2, which `is_communication_failure` does not count
    // as a failure. Every other result passes unchanged.
    return result == PCode::interrupted ? communication_no_value_yet : result;
}

} // namespace

const QString& ZelSignalIf::script_file() const
{
    return script_host_->file();
}

void ZelSignalIf::set_script_file(const QString& path)
{
    script_host_->set_file(path);
}

bool ZelSignalIf::has_source_files() const
{
    return !script_file().isEmpty();
}

int ZelSignalIf::check_files_changed()
{
    if (script_file().isEmpty())
        return 0;

    // With no script loaded there is nothing to lose, so the file is tried again without a
    // question and without comparing times.
    if (!script_host_->is_loaded()) {
        log_info(tr("Reload script file '%1'.").arg(script_file()));
        return reload_changed_script();
    }

    const QDateTime time_on_disk = modification_time(script_file());
    // Equal times mean no change. If either time is invalid, for instance because the file has
    // vanished, the loaded script stays in use.
    if (!script_host_->file_time().isValid() || !time_on_disk.isValid() || time_on_disk <= script_host_->file_time())
        return 0;

    const QString question = tr("Script file '%1' has been altered on disk.\nDo you want to reload ?");
    const ZelReloadAnswer answer = ask_reload(question.arg(script_file()), tr("YES"));
    if (answer == ZelReloadAnswer::yes)
        return reload_changed_script();
    if (answer == ZelReloadAnswer::cancel)
        return check_cancelled;
    // After a "no" the time on disk counts as known. With a script loaded at 10:00 and a file
    // saved at 10:05, the question is not repeated until a save later than 10:05. A cancel leaves
    // the old time, so the next check asks again.
    script_host_->set_file_time(time_on_disk);
    return 0;
}

ZelReloadAnswer ZelSignalIf::ask_reload(const QString& question, const QString& yes_text) const
{
    return host_ && !host_->is_remote_controlled() ? host_->ask_reload(question, yes_text) : ZelReloadAnswer::yes;
}

// Reduces every failure to -1. A positive result of `reload_script` passed on as it is could be
// mistaken for `check_cancelled`, which is 1.
int ZelSignalIf::reload_changed_script()
{
    return reload_script() == 0 && script_host_->is_loaded() ? 0 : -1;
}

int ZelSignalIf::reload_files()
{
    return script_file().isEmpty() ? 0 : reload_script();
}

// Works by mark and sweep. All script signals first lose their definition, compiling defines again
// those that the new script contains, and `announce_reloaded_signals` deals with the rest. The
// function numbers are zeroed because they belong to the program that is being dropped.
int ZelSignalIf::reload_script()
{
    for (ZelSignal* signal : *signal_list_) {
        if (signal->has_flag(ZelSignal::from_script)) {
            signal->clear_flags(ZelSignal::defined);
            signal->set_function(0);
        }
    }
    script_host_->reset();
    release_script_objects();
    const int result = sclib_init();
    // Runs after a failed compilation as well, so that windows learn that their signals are no
    // longer defined.
    announce_reloaded_signals(ZelSignal::from_script);
    return result;
}

// Deletion comes first, so the second loop announces only signals that still exist. After a script
// reload, an undefined signal with use count 0 is deleted; with use count 2 it stays and is
// announced as orphaned.
void ZelSignalIf::announce_reloaded_signals(uint32_t origin)
{
    constexpr uint32_t unannounced = ZelSignal::created | ZelSignal::changed;

    signal_list_->remove_if([origin](const ZelSignal& signal) {
        const bool obsolete = signal.has_flag(origin) &&
                              !signal.has_flag(ZelSignal::defined | ZelSignal::placeholder) && signal.use_count() <= 0;
        if (obsolete)
            qCDebug(runtime_log, "Removing signal [%s] after reload", qUtf8Printable(signal.name()));
        return obsolete;
    });

    for (ZelSignal* signal : *signal_list_) {
        if (!signal->has_flag(origin))
            continue;
        // A defined signal is announced only if it is new or changed. An orphaned one is judged by
        // its use count alone, so it is announced again at every reload while something uses it.
        if (signal->is_defined() ? signal->has_flag(unannounced) : signal->use_count() > 0) {
            qCDebug(runtime_log, "Notify signal changed [%s] after reload%s", qUtf8Printable(signal->name()),
                    signal->is_defined() ? " - detected by flag" : "");
            // Cleared even when there is no one to notify, so the next reload does not treat the
            // signal as new again.
            if (signal->is_defined())
                signal->clear_flags(unannounced);
            if (notification_)
                notification_->notify_signal_changed(name(), signal->name());
        }
    }
}

// Changes the path only; the script is not compiled again here.
void ZelSignalIf::rebase_file_paths(const QString& old_directory, const QString& new_directory)
{
    set_script_file(rebase_path(script_file(), old_directory, new_directory));
}

int ZelSignalIf::sclib_init()
{
    return script_host_->compile();
}

int ZelSignalIf::run_init_hooks()
{
    script_host_->run_init_hooks();
    return 0;
}

int ZelSignalIf::run_start_hooks()
{
    // The thread also comes through here after a reconnect, and without this reset polling would
    // stay off. It precedes the hooks so that a failure reported while they run is kept.
    failure_code_ = communication_ok;
    script_host_->run_start_hooks();
    return 0;
}

int ZelSignalIf::run_stop_hooks()
{
    script_host_->run_stop_hooks();
    return 0;
}

int ZelSignalIf::process_script_triggers()
{
    script_host_->process_script_triggers();
    return 0;
}

// Runs the signal's script function and takes the number that it leaves as the value. Signals that
// do not come from the script are refused, so a type with signals of its own has to serve them in
// its override.
int ZelSignalIf::read_signal_value(ZelSignalRegistration& registration, ZelSignalValue& value)
{
    const ZelSignal* signal = registration.signal();
    if (!signal || !script_host_->has_program() || !signal->has_flag(ZelSignal::from_script))
        return -1;

    // The type of `number` selects between the floating-point and the integer variant. `value` is
    // filled in even when the run fails, so the caller must go by the status. Without a timer
    // wheel the time stamp is 0.
    const auto read = [&](auto number) {
        const int result = script_host_->run_with(signal->function(), number);
        value =
            ZelSignalValue(number, ZelTimestamp::from_milliseconds(timer_wheel_ ? timer_wheel_->current_time() : 0));
        return status_of_run(result);
    };
    return signal->value_type() == ZelSignalType::real ? read(0.0) : read(int32_t{0});
}

int ZelSignalIf::write_signal_value(ZelSignalRegistration& registration, const ZelSignalValue& value)
{
    const ZelSignal* signal = registration.signal();
    if (!signal || !script_host_->has_program())
        return -1;
    // The separate code distinguishes a signal that the script does not serve from a missing
    // signal or program, which gives -1.
    if (!signal->has_flag(ZelSignal::from_script))
        return -2;

    // The block reads the variable of the signal's type, whatever kind of number was written.
    const auto write = [&](auto number) { return status_of_run(script_host_->run_with(signal->function(), number)); };
    // Every type other than `real` is written as an integer, matching the choice that
    // `read_signal_value` makes.
    return signal->value_type() == ZelSignalType::real ? write(value.to_double()) : write(value.to_int());
}
