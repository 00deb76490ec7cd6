#pragma once

#include "interfaces/frame_subscriber.h"
#include "interfaces/runtime_host.h"
#include "interfaces/signal_if_type.h"
#include "platform/descriptor.h"

#include <QCoreApplication>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class MemoryImage;
class PnxConfig;
class ScriptHost;
class ZelPacketSource;
class ZelRtJob;
class ZelRtThread;
class ZelSignal;
class ZelSignalConsumer;
class ZelSignalIfCompiler;
class ZelSignalList;
class ZelSignalRegistration;
class ZelSignalRegistrations;
class ZelTimerWheel;
struct ZelSignalValue;

/// What an interface does when its connection breaks.
enum class ZelFailAction { stop_measurement = 0, log_only = 1, reconnect = 2 };

/// Results of reading and writing a signal value, and of opening a connection. Negative ones are failures.
enum ZelCommunicationStatus : int {
    communication_ok = 0,
    communication_no_value_ever = 1, ///< a poll gave no value and is not repeated
    communication_no_value_yet = 2,  ///< a poll gave no value and is repeated
    communication_timeout = -1,
    communication_protocol_error = -2,
    communication_internal_error = -3,
    communication_device_busy = -4,
    communication_access_denied = -5,
    communication_invalid_address = -6,
};

constexpr bool is_communication_failure(int status)
{
    return status < communication_ok || status > communication_no_value_yet;
}

/// One configured connection to a bus, a device or a target, with its signals, its script and its real-time thread.
///
/// The GUI thread makes, configures, starts, stops and deletes interfaces; an operation that other threads may call
/// says so. Operations that answer an `int` give 0 for success. `ZelMeasurement` calls the measurement steps in the
/// order in which they stand here. Stop an interface before deleting it.
class ZelSignalIf {
    Q_DECLARE_TR_FUNCTIONS(ZelSignalIf)

public:
    /// Takes the lowest free instance number of its type and joins the list of all interfaces.
    ZelSignalIf(QString type_name, ZelRuntimeHost* host, ZelSignalIfNotification* notification);
    virtual ~ZelSignalIf();

    // All interfaces

    /// Makes an interface of a registered type and announces it; null when that is not possible.
    static std::unique_ptr<ZelSignalIf> create(const QString& type_name, const PnxConfigGroup* group,
                                               ZelRuntimeHost* host, ZelSignalIfNotification* notification,
                                               const ZelSignalIfRegistry& registry = ZelSignalIfRegistry::global());
    /// In order of construction. The list changes only between measurements.
    static const std::vector<ZelSignalIf*>& interfaces();
    static constexpr int any_instance = -1;
    static ZelSignalIf* find_by_type(const QString& type_name, int instance_number = any_instance);
    static ZelSignalIf* find_by_name(const QString& name);
    static void write_all_configurations(PnxConfig& config);

    // Identity

    const QString& type_name() const { return type_name_; }
    void set_type_name(const QString& type_name) { type_name_ = type_name; }
    int instance_number() const { return instance_number_; }
    /// The unique key, "CAN1".
    QString name() const;
    /// What the user sees, "CAN 1" at first.
    const QString& display_name() const { return display_name_; }
    void set_display_name(const QString& display_name);
    /// Only active interfaces take part in a measurement.
    bool is_active() const { return active_; }
    void set_active(bool active) { active_ = active; }
    ZelRuntimeHost* host() const { return host_; }
    ZelSignalIfNotification* notification() const { return notification_; }

    // Configuration

    /// Calls `write_common_configuration` and adds the type's own keys to the group that it answers.
    virtual int write_configuration(PnxConfig& config) = 0;
    PnxConfigGroup& write_common_configuration(PnxConfig& config) const;
    int read_common_configuration(const PnxConfigGroup& group);
    /// Runs the settings dialog registered for the type; true when the user accepted it.
    virtual bool configure();
    /// Called before the settings dialog opens.
    virtual void resolve_channel() {}
    virtual void describe_html(QString& text) const;
    /// The messages of the interface's network databases, in their order.
    virtual QStringList message_names() const { return {}; }
    /// Has the shared signal selection dialog rebuilt; call it when the set of signals changed.
    void discard_signal_selection() const;

    // Source files

    const QString& script_file() const;
    void set_script_file(const QString& path);
    /// Takes another script file, says so, and compiles it.
    int load_script(const QString& path);
    /// The same for the file that a configuration names.
    void load_stored_script(const PnxConfigGroup& group);
    virtual bool has_source_files() const;
    static constexpr int check_cancelled = 1;
    /// Reloads what changed on disk, after asking. `check_cancelled` when the user cancels, negative on a failure.
    virtual int check_files_changed();
    /// Asks the user through the host; under remote control the answer is yes.
    ZelReloadAnswer ask_reload(const QString& question, const QString& yes_text) const;
    virtual int reload_files();
    virtual int reload_script();
    /// Keeps relative paths pointing at the same files when the configuration moves.
    virtual void rebase_file_paths(const QString& old_directory, const QString& new_directory);

    // Script

    /// The compiled script with its hooks, its triggers and its mutex.
    ScriptHost& script_host() const { return *script_host_; }
    /// Declares the type's own structures and functions, before the user's script is compiled.
    virtual int add_script_definitions() = 0;
    /// Serves a hook header that belongs to an interface type ("CanMessage", "UdpPacket"); non-zero refuses it.
    virtual int bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler) = 0;

    // Signals

    ZelSignalList& signal_list() const { return *signal_list_; }
    void set_signal_list(std::unique_ptr<ZelSignalList> list);
    /// A signal that the caller gives an owner and adds to the list. Of `flags` it takes `predefined`, `from_script`
    /// and `from_database`; the last makes it a `ZelDbSignal`.
    virtual std::unique_ptr<ZelSignal> create_signal(const QString& name, uint32_t flags);
    /// The signal of that name that a stored window shows, or else a placeholder for it, which the configuration keeps
    /// until the interface defines the signal again.
    ZelSignal& stored_signal(const QString& name);
    /// Subscribes a consumer until the measurement stops; -1 when its signal is missing or undefined.
    int register_signal_consumer(ZelSignalConsumer* consumer);
    /// The same for a consumer whose window may be closed earlier: the interface keeps it alive until the stop.
    int register_signal_consumer(std::shared_ptr<ZelSignalConsumer> consumer);
    /// Ends a reload of the signals with the flag `origin`: deletes those that are neither defined, in use nor
    /// placeholders, and announces the new, the changed and the orphaned ones.
    void announce_reloaded_signals(uint32_t origin);
    const ZelSignalRegistrations& registrations() const { return *registrations_; }
    /// Queues a value for the real-time thread; -1 unless the signal is a registered output. Any thread.
    int write_signal(const ZelSignal* signal, const ZelSignalValue& value);
    /// These run on the real-time thread and answer a `ZelCommunicationStatus`. The base serves script signals.
    virtual int read_signal_value(ZelSignalRegistration& registration, ZelSignalValue& value);
    virtual int write_signal_value(ZelSignalRegistration& registration, const ZelSignalValue& value);

    /// The host's copy of the ECU memory that the interface reaches, for the memory windows; null for none.
    virtual MemoryImage* memory_image() { return nullptr; }

    // Frames and packets, from any thread

    void add_frame_subscriber(ZelFrameSubscriber* subscriber) { frame_subscribers_.add(subscriber); }
    /// Waits for a dispatch in progress.
    void remove_frame_subscriber(ZelFrameSubscriber* subscriber) { frame_subscribers_.remove(subscriber); }
    /// Spares a receiving thread the preparation of a dispatch that nobody waits for.
    bool has_frame_subscribers() const { return !frame_subscribers_.is_empty(); }
    void dispatch_frame(std::span<const uint8_t> data, ZelTimestamp time, const ZelFrameRecord& record,
                        const ZelFrameKey& key);
    virtual int packet_channel_count() const { return 0; }
    virtual ZelPacketSource* packet_channel(int index);

    // Measurement steps

    /// The level, 0 to 998, at which the interface starts; lower levels start earlier and stop later.
    virtual int start_order() const { return 0; }
    /// False for an interface that uses `run_on_thread_of`, and so can never drive the timer wheel.
    virtual bool has_own_thread() const { return true; }
    /// True for an interface that talks through another one; it is neither pinned nor given the timebase tick.
    virtual bool is_dependent() const { return false; }
    virtual void set_timer_wheel(ZelTimerWheel* wheel, bool primary);
    /// Runs the script's "variables" and "init" hooks.
    virtual int run_init_hooks();
    /// Drops the triggers and jobs queued so far. What is queued later waits for the thread.
    void discard_queued_work();
    /// Opens the connection. Overrides call the base first.
    virtual int start_measurement();
    /// For the `start_measurement` of an interface without its own thread. Until the stop, the thread of `carrier`, an
    /// active interface that has one, runs this one's start and stop hooks, script triggers, writes, polls and jobs.
    /// It does not call this one's `rt_receive`. Stopping either interface ends that thread.
    void run_on_thread_of(ZelSignalIf& carrier);
    /// The second start step, when every interface has opened its connection.
    virtual int startup() { return 0; }
    virtual int start_thread();
    /// Ends the thread. Overrides call the base first and release nothing when it answers -1: the thread still runs
    /// then, and `stop` is called again later. It is also called for an interface that was never started.
    virtual int stop();
    /// The first half of `stop`: ends the thread and releases nothing. False when it does not end in time.
    bool stop_thread();
    /// How long each of the five attempts to end the thread waits; one second at first.
    void set_stop_wait(std::chrono::milliseconds wait);
    /// Ends all registrations and their polling, once every interface has stopped.
    void release_output_timers();

    /// Null before the first measurement.
    ZelTimerWheel* timer_wheel() const { return timer_wheel_; }
    /// The primary interface's thread drives the timer wheel.
    bool is_primary() const { return primary_; }

    // The real-time thread, from any thread

    bool is_thread_running() const;
    /// True from the stop request until the next start. A protocol that waits for an answer gives up then.
    bool is_stopping() const;
    /// Readable for as long as `is_stopping`, for a blocking wait to include.
    platform::Handle stop_handle() const;
    /// Makes the thread call `rt_receive` whenever the handle is readable. The caller keeps owning it.
    /// False when the thread has 33 of them already.
    bool add_notification_handle(platform::Handle handle);
    /// When this returns the thread no longer waits on the handle. `stop` removes all of them.
    void remove_notification_handle(platform::Handle handle);
    /// The longest time between two calls of `rt_receive`; one second at first.
    void set_wait_timeout(std::chrono::milliseconds timeout);
    /// Lets the next `count` waits time out after a millisecond.
    void set_fast_poll_count(int count);
    void queue_rt_job(ZelRtJob& job);
    /// Waits if the job is running on another thread.
    void remove_rt_job(ZelRtJob& job);
    void clear_rt_jobs();
    /// Has the thread close and reopen the connection.
    void request_reconnect();

    // Broken connections

    /// Stores a `ZelCommunicationStatus` and applies the fail action if it is a failure. Any thread.
    void communication_failed(int code);
    /// No signal is polled while this is not 0.
    int failure_code() const { return failure_code_; }
    ZelFailAction fail_action() const { return fail_action_; }
    void set_fail_action(ZelFailAction action) { fail_action_ = action; }
    int reconnect_time() const { return reconnect_time_; }
    /// Ignored unless above 0.
    void set_reconnect_time(int seconds);

    // The message window, from any thread. The printf forms add no line end and format at most 500 characters.

    void log_text(const QString& text) const;
    void log_info_named(const QString& text) const;
    void log_info(const QString& text) const;
    void log_warning(const QString& text) const;
    void log_error(const QString& text) const;
    void log_info_printf(const char* format, ...) const Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
    void log_warning_printf(const char* format, ...) const Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
    void log_error_printf(const char* format, ...) const Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);

protected:
    /// Compiles the script with the interface library.
    virtual int sclib_init();
    /// Forgets what refers to the compiled script, which is about to be replaced.
    virtual void release_script_objects() {}

    // Called on the real-time thread

    /// Start and stop the communication, at the thread's begin and end and around a reconnect.
    virtual int run_start_hooks();
    virtual int run_stop_hooks();
    /// The receive step: after every notification, tick and time-out.
    virtual int rt_receive() { return 0; }
    virtual int process_script_triggers();

private:
    friend class ZelRtThread;

    void log_warning_named(const QString& text) const;
    void log_error_named(const QString& text) const;
    int reload_changed_script();
    void read_placeholder(const PnxConfigGroup& entry);

    ZelRuntimeHost* host_;
    ZelSignalIfNotification* notification_;
    const ZelSignalIfRegistry* registry_ = &ZelSignalIfRegistry::global();
    QString type_name_;
    int instance_number_ = 1;
    QString display_name_;
    bool active_ = false;

    ZelFailAction fail_action_ = ZelFailAction::stop_measurement;
    int reconnect_time_ = 30;
    std::atomic<int> failure_code_ = communication_ok;

    ZelTimerWheel* timer_wheel_ = nullptr;
    bool primary_ = false;

    std::unique_ptr<ZelSignalList> signal_list_;
    std::unique_ptr<ZelRtThread> thread_;
    std::unique_ptr<ZelSignalRegistrations> registrations_;
    ZelFrameSubscriberList frame_subscribers_;
    std::unique_ptr<ScriptHost> script_host_;
};
