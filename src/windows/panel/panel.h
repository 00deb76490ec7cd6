#pragma once

#include "core/data_window/data_window.h"

#include <functional>
#include <memory>
#include <vector>

class ZelPanelEditor;
class ZelPanelItem;
class ZelPanelItemType;
class ZelPanelSignalBinding;
class ZelPanelWindow;
class ZelScriptActivationEntry;
class ZelScriptRuntime;

/// A window that the user fills with controls and displays. It owns the items and runs them during a measurement.
///
/// The layout lives in a panel file, or in the configuration while the panel has no file name.
class ZelPanel : public ZelDataWindow {
    Q_OBJECT

public:
    explicit ZelPanel(QWidget* parent);
    ~ZelPanel() override;

    /// Declares and binds the `panelItem` functions in an interface's script; answers the compiler's result.
    static int add_script_natives(ZelScriptRuntime& runtime);

    // Items

    /// In order of insertion.
    const std::vector<std::unique_ptr<ZelPanelItem>>& items() const { return items_; }
    /// For readers: a new item at the origin, which the reader places and shows. Null for an unknown type.
    ZelPanelItem* insert_new_item(const QString& type_name);
    ZelPanelItem& insert_new_item(const ZelPanelItemType& type);
    void delete_item(ZelPanelItem& item);

    /// The parent of the items' widgets.
    ZelPanelWindow& canvas() const { return *canvas_; }
    /// The selection and what the user can do with it.
    ZelPanelEditor& editor() const { return *editor_; }
    void show_property_dialog_for_selected_item();

    // State

    /// The Lock button is down while the panel is open for editing.
    bool is_locked() const;
    void set_locked(bool locked);
    bool is_editable() const { return !is_locked() && !is_running(); }
    bool is_grid_on() const;
    /// Whether the layout differs from the panel file.
    bool is_changed() const { return changed_; }
    /// A change moves an imported panel into the configuration, for its file is never written.
    void set_changed(bool changed);

    // File

    const QString& get_filename() const { return filename_; }
    void set_filename(const QString& name);
    /// False without a file, and for an imported one.
    bool can_save_to_file() const;
    /// These move the layout into the configuration, and into a file.
    void clear_filename();
    void store_in_file();
    /// Asks for a name unless `can_save_to_file`, and before it replaces a file that it could not read whole.
    /// After a failure the file and the panel are as they were.
    bool save_panel_to_file();
    /// Offers to save a changed panel, asks for a file and loads it.
    bool read_panel_from_file();
    /// Adds the items of a panel file or a ".cnp" file, which becomes the panel's file. An unreadable or damaged one is
    /// reported and gives false; the items read until then stay. A panel that had items counts as changed.
    bool read_panel_from_file(const QString& name);

    // Data window

    void write_configuration(PnxConfig& config) override;
    void read_configuration(const PnxConfigGroup& group) override;
    void rebase_file_paths(const QString& old_directory, const QString& new_directory) override;
    bool query_close() override;
    void startup() override;
    void stop() override;
    void state_changed() override;
    void update_signals() override;
    int remove_signal(const QString& interface_name, const QString& signal_name) override;
    void signal_changed(const QString& interface_name, const QString& signal_name) override;
    void remove_interface(const QString& interface_name) override;
    void add_interface(const QString& interface_name) override;
    void interface_configuration_changed(const QString& interface_name) override;

protected:
    bool accept_close() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void create_tool_bar();
    void update_caption();
    static QString file_caption(const QString& file_name);
    bool confirm_loss_of_items();

    /// Empty when the user cancels.
    QString choose_file_to_save();
    /// False when the user cancels or the save fails.
    bool offer_to_save_changes();
    bool add_items_of_file();
    void import_cnp(const QByteArray& content);

    void for_each_binding(const std::function<void(ZelPanelSignalBinding&)>& visit) const;
    void for_each_action(const std::function<void(ZelScriptActivationEntry&)>& visit) const;
    void register_signal_notifiers();
    /// Warns of every action that does not exist.
    void resolve_actions();

    ZelPanelWindow* canvas_ = nullptr;
    std::vector<std::unique_ptr<ZelPanelItem>> items_;
    std::unique_ptr<ZelPanelEditor> editor_;

    QToolButton* open_button_ = nullptr;
    QToolButton* save_button_ = nullptr;
    QToolButton* grid_button_ = nullptr;
    QToolButton* lock_button_ = nullptr;

    QString filename_;
    bool changed_ = false;
    /// The file was unreadable or damaged, so it may hold items that the panel lacks.
    bool file_partly_read_ = false;
};

/// Adds the window type "panel", and the script functions that reach its items.
void register_panel_window();
