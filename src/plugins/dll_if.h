#pragma once

#include "interfaces/scripting/env_var_source.h"
#include "interfaces/signal_if.h"
#include "plugins/zel_plugin.h"

#include <QPointer>

#include <array>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CanFrameReceiver;
class PnxConfigGroup;
class QPropertyList;
class ZelCanIf;
class ZelDllChannelReceiver;
class ZelDllIfMenuEntry;
class ZelDllTimer;
class ZelSysLog;
struct ZelDllContext;

/// A plug-in that takes part in a measurement as a node on up to ten CAN channels.
///
/// The plug-in is a shared object with the exports of `zel_plugin.h`. It receives the frames of the CAN interfaces
/// assigned to its simulation channels on their threads, and reaches the program through the host functions, which
/// land in the `plugin_` operations here after its context has been checked.
class ZelDllIf final : public ZelSignalIf {
    Q_DECLARE_TR_FUNCTIONS(ZelDllIf)

public:
    static constexpr int channel_count = 10;

    /// The entry for the registry of interface types.
    static ZelSignalIfType type();

    ZelDllIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification);
    ~ZelDllIf() override;

    const QString& dll_file() const { return dll_file_; }
    /// Loads the plug-in afresh; an empty name leaves the interface without one.
    void set_dll_file(const QString& file_name);
    void load_library();
    /// Closes the plug-in and drops what it made, but for its menus and signals.
    void unload_library();
    /// Null without a plug-in.
    ZelDllContext* context() const { return context_.get(); }
    /// The plug-in's properties; null without a plug-in.
    QPropertyList* properties() const;
    /// What the settings dialog changed: reloads the plug-in and then compiles the script, so that it sees what the
    /// plug-in defines.
    /// `edit_properties` writes the dialog's values into the properties of the new load.
    void apply_settings(bool active, const QString& dll_file, const QString& script_file,
                        const std::function<void(QPropertyList&)>& edit_properties);

    /// What the CAN interface of a simulation channel serves, on its thread.
    CanFrameReceiver& channel_receiver(int channel) const;
    /// The CAN interface of a simulation channel, or null.
    ZelCanIf* assigned_channel(int channel) const;
    const QString& channel_name(int channel) const { return channel_names_.at(channel); }
    void assign_can_channels();
    void menu_selected(int id);
    /// The wheel of the plug-in's timers, for any thread: the plug-in may start them from threads of its own while a
    /// measurement hands the wheel over.
    ZelTimerWheel* plugin_wheel() const { return wheel_.load(std::memory_order_acquire); }

    // ZelSignalIf

    /// Takes over a stored group; `make_interface` calls it for a new interface.
    void read_configuration(const PnxConfigGroup& group);
    int write_configuration(PnxConfig& config) override;
    void rebase_file_paths(const QString& old_directory, const QString& new_directory) override;
    void describe_html(QString& text) const override;
    int add_script_definitions() override { return 0; }
    /// Accepts every hook; none of them ever runs.
    int bind_hooks(std::string_view /*hook_name*/, ZelSignalIfCompiler* /*compiler*/) override { return 0; }
    int run_init_hooks() override;
    void set_timer_wheel(ZelTimerWheel* wheel, bool primary) override;
    int start_measurement() override;
    int stop() override;

    // What the host functions do, for a context of this interface. Most run on the GUI thread.

    int plugin_timer_create(ZelCallback callback, void* user);
    int plugin_timer_delete(int id);
    int plugin_timer_start(int id, unsigned interval, unsigned repeat);
    int plugin_timer_stop(int id);
    /// Any thread.
    int plugin_can_send(unsigned channel, unsigned flags, unsigned id, unsigned length, const void* data);
    int plugin_log_create(const QString& name);
    int plugin_log_add_column(int id, const QString& name, const QString& unit, int width);
    int plugin_log_exists(int id);
    int plugin_log_show(int id, bool shown);
    /// Any thread.
    int plugin_log_add_line(int id, const std::array<const char*, 8>& texts);
    int plugin_menu_create(const QString& title);
    int plugin_menu_add_item(const QString& title, const QString& text, int item);
    int plugin_envvar_define(const char* name, int type);
    int plugin_envvar_register_callback(int id, ZelCallback callback, void* user);
    int plugin_action_create(const char* name);
    int plugin_action_register_callback(int id, ZelCallback callback, void* user);
    int plugin_signal_define(const QString& name, int type);

private:
    friend class ZelDllChannelReceiver;
    friend class ZelDllTimer;

    void read_channel_names();
    void read_version_and_title();
    void attach_receivers();
    void detach_receivers();
    /// Disarms every timer and frees those deleted before, with the wheel locked, so that no expiry is running.
    void cancel_timers();
    void interface_removed(const QString& name);
    ZelDllTimer* find_timer(int id) const;
    /// With the wheel and the timer list locked; -2 without a wheel, -1 for an unknown timer.
    template <typename Action>
    int with_timer(int id, Action action);
    ZelSysLog* find_log(int id) const;

    QString dll_file_;
    std::unique_ptr<ZelDllContext> context_;
    /// Read by the receivers on the CAN threads; changed only while no frame can arrive.
    std::atomic<void (*)(int, unsigned, unsigned, int, const unsigned char*)> can_message_ = nullptr;
    /// The group "properties" that was read, kept for a plug-in that could not be loaded.
    std::unique_ptr<PnxConfigGroup> stored_properties_;

    std::array<QString, channel_count> channel_names_;
    std::array<std::atomic<ZelCanIf*>, channel_count> channels_{};
    std::array<std::unique_ptr<ZelDllChannelReceiver>, channel_count> receivers_;
    std::array<ZelCanIf*, channel_count> attached_{};
    bool assign_all_reported_ = false;

    std::atomic<ZelTimerWheel*> wheel_ = nullptr;
    /// Guards the timer list; taken after the timer wheel.
    mutable std::recursive_mutex timers_mutex_;
    std::vector<std::unique_ptr<ZelDllTimer>> timers_;
    /// Timers deleted from their own expiry, freed once no expiry runs.
    std::vector<std::unique_ptr<ZelDllTimer>> deleted_timers_;

    /// Guards the list of log tabs, whose lines any thread may add.
    mutable std::mutex logs_mutex_;
    std::vector<std::unique_ptr<ZelSysLog>> logs_;
    std::vector<std::unique_ptr<ZelDllIfMenuEntry>> menus_;
    int next_action_id_ = 1;
    const ZelEnvVarSource env_var_source_;
    std::unique_ptr<QObject> watcher_; ///< hears of deleted CAN interfaces
};
