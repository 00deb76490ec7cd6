#pragma once

#include <QWidget>

#include <memory>
#include <vector>

class PnxConfig;
class PnxConfigGroup;
class QLabel;
class QMdiArea;
class QMenu;
class QSplitter;
class QTimer;
class QToolButton;
class ZelMeasurement;
class ZelSignalDisplayEntry;
class ZelSignalDisplayList;
class ZelSignalIfNotification;
class ZelSignalOutput;
class ZelToolBar;
class ZelWindowPlacement;

/// Tells menus about the set of data windows.
class ZelDataWindowNotification : public QObject {
    Q_OBJECT

public:
    static ZelDataWindowNotification& global();

signals:
    void window_list_changed();
};

/// The base of every window that shows or drives measurement data: its place in a workspace, tool bar, status line,
/// update timer, configuration group and "Log to File". GUI thread only.
///
/// A window type's constructor sets the help id and the update rate, fills the tool bar, calls
/// `create_standard_buttons` and `set_main_widget`. Windows are made by `open_data_window`.
class ZelDataWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int no_workspace = -1;
    /// More than anyone arranges on a screen, and what the program serves without strain. No more are opened.
    static constexpr std::size_t most_windows = 64;

    /// Takes the lowest free index of its type, and the icon registered for it.
    ZelDataWindow(const QString& type_name, QWidget* parent);
    ~ZelDataWindow() override;

    // All windows

    /// In order of construction. Take a copy to delete windows while walking it.
    static const std::vector<ZelDataWindow*>& windows();
    static ZelDataWindow* find_window(const QString& type_name, int index);

    // Identity

    const QString& type_name() const { return type_name_; }
    int index() const { return index_; }
    QString caption() const { return windowTitle(); }
    virtual void setCaption(const QString& text);
    /// Free text by which scripts find the window.
    const QString& identifier() const { return identifier_; }
    void set_identifier(const QString& identifier) { identifier_ = identifier; }
    const QString& help_id() const { return help_id_; }
    /// HTML for the description of the configuration.
    virtual QString describe() const;

    // Configuration

    /// Calls `write_base_configuration`; a type with keys of its own adds them to the group that this answers.
    virtual void write_configuration(PnxConfig& config);
    /// Calls `read_base_configuration`; a type with keys of its own reads them afterwards.
    virtual void read_configuration(const PnxConfigGroup& group);
    PnxConfigGroup& write_base_configuration(PnxConfig& config);
    void read_base_configuration(const PnxConfigGroup& group);
    /// Keeps relative paths pointing at the same files when the configuration moves.
    virtual void rebase_file_paths(const QString& /*old_directory*/, const QString& /*new_directory*/) {}
    bool is_startup_hidden() const { return startup_hidden_; }
    void set_startup_hidden(bool hidden) { startup_hidden_ = hidden; }

    // Place

    /// The frame, the workspace, the geometry and the maximised state.
    ZelWindowPlacement& placement() const { return *placement_; }
    /// `no_workspace` while detached.
    int workspace_id() const;
    bool is_detached() const;
    void detach_from_workspace();
    void attach_to_workspace();

    // Closing

    /// Asked of every window before a configuration or a workspace goes; false keeps it.
    virtual bool query_close() { return true; }
    /// False once the program, and not the user, is closing the window.
    virtual bool is_open() const { return open_; }
    /// Deletes the window before it returns, unless `accept_close` refuses.
    bool close_window();

    // Measurement

    /// Makes the window follow the measurement and the interfaces.
    void connect_to(ZelMeasurement& measurement, ZelSignalIfNotification& notification);
    /// Before the interfaces' threads run: register consumers and receivers here. Overrides call the base.
    virtual void startup();
    /// All threads run: starts the update timer.
    virtual void start();
    /// All threads have ended. Overrides call the base.
    virtual void stop();
    /// After construction, start, stop and pause: enable the controls here.
    virtual void state_changed() = 0;
    /// On every tick of the update timer, paused or not, and once more at the stop.
    virtual void update_signals() = 0;
    /// Makes memory ahead for the queues that the real-time threads fill, whose writers allocate none. `update_signals`
    /// does so as well; while the window runs without update timer, a timer of its own calls this instead.
    virtual void keep_room() {}
    bool is_running() const { return running_; }
    bool is_paused() const;
    /// In milliseconds; below 1 there is no update timer.
    int update_rate() const { return update_rate_; }
    void set_update_rate(int rate_ms);

    // Signals and interfaces, which go by their unique names ("CAN1"). The base keeps the display list up to date.

    virtual ZelSignalDisplayList* signal_display_list() { return nullptr; }
    /// Null without a display list or such an interface. An unknown signal gives an entry without signal.
    virtual ZelSignalDisplayEntry* insert_signal(const QString& interface_name, const QString& signal_name);
    /// The same for a signal that the window's configuration names: one that its interface does not define (yet)
    /// stays as a placeholder, so that saving keeps it.
    ZelSignalDisplayEntry* insert_stored_signal(const QString& interface_name, const QString& signal_name);
    /// Answers how many entries went.
    virtual int remove_signal(const QString& interface_name, const QString& signal_name);
    virtual void signal_changed(const QString& interface_name, const QString& signal_name);
    virtual void signal_reload_start(const QString& /*interface_name*/) {}
    virtual void signal_reload_finished(const QString& /*interface_name*/) {}
    /// The interface's network databases are deleted next: drop every pointer into them.
    virtual void database_reload_start(const QString& /*interface_name*/) {}
    virtual void database_reload_finished(const QString& /*interface_name*/) {}
    /// The interface is still in the list of all interfaces, and is deleted next.
    virtual void remove_interface(const QString& interface_name);
    virtual void add_interface(const QString& /*interface_name*/) {}
    virtual void interface_configuration_changed(const QString& /*interface_name*/) {}

    // Dialogs

    virtual void open_properties_dialog();
    virtual void open_signal_dialog();
    virtual void open_log_to_file_dialog();
    void signal_help_context();

    // The message window. These put the caption in front, and end the line unless the text does.

    void info(const QString& text);
    void warning(const QString& text);
    void error(const QString& text);

    virtual void hide_status_line(bool hidden);
    /// Null until `create_standard_buttons`.
    QToolButton* pause_button() const { return pause_button_; }
    /// Adds "Detach from Workspace" or "Attach to Workspace", whichever applies.
    void add_workspace_action(QMenu& menu);

signals:
    void configuration_changed();
    void activate_help_context(const QString& help_id);
    void signal_log_message_info(const QString& text);
    void signal_log_message_warning(const QString& text);
    void signal_log_message_error(const QString& text);

protected:
    void set_help_id(const QString& help_id) { help_id_ = help_id; }
    ZelToolBar& toolbar() const { return *toolbar_; }
    /// Offers "Log to File" for the display list. Call it before `create_standard_buttons`.
    void enable_file_output();
    /// Appends the buttons that all windows have; the window's own come first.
    void create_standard_buttons();
    void set_main_widget(QWidget* widget);
    /// Puts a further widget below the main one, with a handle between them.
    void add_bottom_dock(QWidget* widget);
    /// The second field of the status line.
    void set_status_text(const QString& text);

    /// Decides on every attempt to close the window, by the user or the program. Refuses while running.
    virtual bool accept_close() { return !running_; }

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build_layout();
    void register_window();
    void unregister_window();
    void signal_pause();
    void start_update_timer();
    void update_tick();
    void set_running(bool running);
    void report_output_failure();

    const QString type_name_;
    int index_ = 1;
    QString identifier_;
    QString help_id_;
    int update_rate_ = 0;
    bool open_ = true;
    bool running_ = false;
    bool started_ = false; ///< from `start` to `stop`
    bool startup_hidden_ = false;

    ZelToolBar* toolbar_ = nullptr;
    QSplitter* content_ = nullptr;
    QLabel* status_label_ = nullptr;
    QLabel* status_text_label_ = nullptr;
    QToolButton* pause_button_ = nullptr;
    QToolButton* log_button_ = nullptr;
    QTimer* update_timer_;
    QTimer* room_timer_; ///< runs while the window is started without update timer
    std::unique_ptr<ZelWindowPlacement> placement_;
    std::unique_ptr<ZelSignalOutput> output_; ///< null unless the window offers "Log to File"
};
