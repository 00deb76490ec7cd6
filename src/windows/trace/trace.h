#pragma once

#include "core/data_window/data_window.h"

class QComboBox;
class TraceLogging;
class ZelSignalTableDock;
class ZelMessageView;
class ZelSearchControls;

/// Lists the frames of one CAN or LIN interface, and logs them to a file.
class ZelTrace : public ZelDataWindow {
    Q_OBJECT

public:
    explicit ZelTrace(QWidget* parent);
    ~ZelTrace() override;

    ZelMessageView& view() const { return *view_; }

    void setCaption(const QString& text) override;
    QString describe() const override;
    void write_configuration(PnxConfig& config) override;
    void read_configuration(const PnxConfigGroup& group) override;

    void startup() override;
    void stop() override;
    void state_changed() override;
    void update_signals() override;
    void keep_room() override;

    void add_interface(const QString& interface_name) override;
    void remove_interface(const QString& interface_name) override;
    void interface_configuration_changed(const QString& interface_name) override;
    void database_reload_start(const QString& interface_name) override;
    void database_reload_finished(const QString& interface_name) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill_toolbar();
    void add_mode_buttons();
    void create_signal_dock();
    void apply_format_buttons();

    bool shows_interface(const QString& interface_name) const;
    /// `leaving` names an interface that is about to be deleted.
    void update_can_source_list(const QString& leaving = {});
    void combo_selection_changed(int index);
    void release_interface();

    void show_filter_dialog();
    void setup_filters();

    void setup_signal_table();
    void update_signal_table();
    void show_signal_table(bool visible);

    void show_context_menu(const QPoint& position);
    void add_channel_menu(QMenu& menu);
    void add_selection_entries(QMenu& menu);
    void add_mode_entries(QMenu& menu);
    void add_column_menu(QMenu& menu);
    void copy_selected_messages_to_clipboard();
    void copy_all_messages_to_clipboard();

    ZelMessageView* view_;
    std::unique_ptr<TraceLogging> logging_;
    bool timing_analysis_ = false; ///< report the cycle times at the stop

    QComboBox* channel_combo_ = nullptr; ///< an item's data is the interface's unique name
    QToolButton* filter_button_ = nullptr;
    QToolButton* candb_button_ = nullptr;
    QToolButton* table_button_ = nullptr;
    QToolButton* mode_button_ = nullptr;
    QToolButton* delta_button_ = nullptr;
    QToolButton* display_filter_button_ = nullptr;
    ZelSearchControls* search_controls_ = nullptr;

    ZelSignalTableDock* signal_dock_ = nullptr;
};

/// Adds the window type "Trace".
void register_trace_window();
