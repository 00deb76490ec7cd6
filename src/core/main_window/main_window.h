#pragma once

#include "core/sys_if.h"
#include "interfaces/runtime_host.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class PnxConfig;
class PnxConfigGroup;
class ZelApplicationEventWatcher;
class ZelConfigurationDocument;
class ZelDataWindow;
class ZelDataWindowSet;
class ZelGlobalAccelItem;
class ZelHelpClient;
class ZelInterfaceSet;
class ZelMainMenus;
class ZelMainToolBar;
class ZelMessageWindow;
class ZelPrefixLabel;
class ZelRecentList;
class ZelService;
class ZelStartCountdown;
class ZelWorkspaceStack;
struct ZelMainActions;

/// What the program's start hands to `ZelMain::setup`.
struct ZelSetup {
    QString configuration_file;
    QString translator_name{};
    bool translator_loaded = false;
    bool start = false;
    int start_delay = 0; ///< in seconds
};

/// The analyser's main window. It has a slot for each command and leaves the work to its collaborators; to the
/// interfaces and the data windows it is the host. GUI thread only, but for the log and `post_event`.
///
/// Commands that change interfaces, windows or the configuration do nothing while a measurement runs.
class ZelMain : public QMainWindow, public ZelRuntimeHost, public ZelSysHost {
    Q_OBJECT

public:
    /// All three outlive the window; `help` may be null.
    ZelMain(ZelRecentList& recent_files, ZelService& service, ZelHelpClient* help);
    ~ZelMain() override;

    /// The second half of the program's start, once the window is shown: loads the configuration or the defaults.
    void setup(const ZelSetup& setup);

    ZelConfigurationDocument& document() const { return *document_; }
    ZelInterfaceSet& interfaces() const { return *interfaces_; }
    ZelDataWindowSet& windows() const { return *windows_; }
    ZelWorkspaceStack& workspaces() const { return *workspaces_; }
    ZelMessageWindow& message_window() const { return *message_window_; }

    /// Runs `edit` unless a measurement runs. A start that is requested meanwhile waits until it has returned, so
    /// whatever opens a dialog and then changes the configuration goes through here.
    void while_idle(const std::function<void()>& edit) override;

    // Configuration

    QString get_configuration_filename() const;
    void new_configuration();
    /// Asks for the file when the name is empty.
    void load_configuration(const QString& file_name);
    void open_configuration() { load_configuration({}); }
    void reopen_config(int position);
    bool save_configuration();
    bool save_configuration_as();
    void configuration_changed();
    void describe_config();

    // Interfaces and measurement

    /// Creates or configures the interface that a menu id stands for.
    void show_config_dialog(int id);
    void create_default_interfaces();
    void show_module_list();
    void show_trigger_settings();
    void show_hardware_settings();
    void show_global_description_files();
    void compile();
    void start();
    void stop();
    bool is_running() const;
    void communication_failed(const QString& reason);

    // Data windows and workspaces

    ZelDataWindow* create_data_window(const QString& type_name, const PnxConfigGroup* group);
    /// Creates a window of the type, or raises the window, that a menu id stands for.
    ZelDataWindow* create_data_window(int id);
    /// Shows or puts away the message window or the data window that a menu id stands for.
    void minimize_data_window(int id);
    void standard_layout();
    void create_new_workspace();
    void rename_workspace(int id);
    void rename_current_workspace();
    void delete_current_workspace();

    // Messages

    void log_message(ZelLogLevel level, const QString& text) override;
    void log_message_info(const QString& text) { log_message(ZelLogLevel::info, text); }
    void log_message_warning(const QString& text) { log_message(ZelLogLevel::warning, text); }
    void log_message_error(const QString& text) { log_message(ZelLogLevel::error, text); }
    void clear_messages();

    // The program

    void display_options_dialog();
    void service_install();
    void service_remove();
    void service_start();
    void service_stop();
    void help_contents();
    void register_file_extension();
    void info();

    // ZelRuntimeHost

    void post_event(std::unique_ptr<QEvent> event) override;
    ZelReloadAnswer ask_reload(const QString& question, const QString& yes_text) override;
    bool is_remote_controlled() const override;
    std::vector<ZelHostWindow> data_windows() const override;
    QWidget* dialog_parent() override;
    std::vector<ZelFibexChannel> fibex_channels() const override;
    const PhWorkspace* description_workspace() const override;
    std::optional<int> load_fibex_reference(const QString& reference, CANdbCluster& cluster,
                                            CANdbLogSink& log) override;

    // ZelSysHost

    QMainWindow* main_window() override { return this; }
    QTabWidget* message_tabs() override;
    QMdiArea* workspace(int id) override;
    int current_workspace_id() const override;
    ZelSignalIfNotification& notification() override;
    ZelMeasurement& measurement() override { return *measurement_; }

signals:
    /// The user has closed the window, which ends the program.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void build_widgets(ZelHelpClient* help);
    void connect_workspaces();
    void connect_configuration();
    void connect_measurement();
    void show_state();

    void measurement_state_changed();
    void start_after_delay();
    void restart_after(unsigned seconds);
    void shutdown_windows(int mode);
    void show_widget(QObject* object);
    void report_compile_result(bool succeeded);

    ZelService& service_;
    ZelWorkspaceStack* workspaces_;
    ZelMessageWindow* message_window_;
    ZelMainToolBar* tool_bar_ = nullptr;
    ZelPrefixLabel* directory_label_ = nullptr;
    ZelPrefixLabel* file_label_ = nullptr;

    // Each of these uses the ones above it, and goes before them.
    std::unique_ptr<ZelMeasurement> measurement_;
    std::unique_ptr<ZelInterfaceSet> interfaces_;
    std::unique_ptr<ZelDataWindowSet> windows_;
    std::unique_ptr<ZelConfigurationDocument> document_;
    std::unique_ptr<ZelMainActions> actions_;
    std::unique_ptr<ZelMainMenus> menus_;
    std::unique_ptr<ZelStartCountdown> countdown_;
    std::unique_ptr<ZelGlobalAccelItem> escape_key_;
    std::unique_ptr<ZelApplicationEventWatcher> event_watcher_;

    int start_delay_ = 0;
    bool communication_failure_reported_ = false;
    bool editing_ = false;
    bool start_postponed_ = false;
    /// The start that the command line asks for, which nobody may be watching, and while it runs.
    bool start_unattended_ = false;
    bool answering_for_user_ = false;
};
