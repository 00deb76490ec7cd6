#pragma once

#include "core/data_window/data_window.h"
#include "diag/windows/interface_choice.h"
#include "ecudesc/model/structure.h"

class DiagValueItem;
class MemoryImage;
class PhEntity;
class QComboBox;
class QHexEdit;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTextBrowser;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class ZelDiagIf;

/// Shows what one diagnostics interface knows of its ECU: services, chosen values with their raw bytes, memory
/// pages, flash containers and the pages to upload.
class ZelDiagWindow : public ZelDataWindow {
    Q_OBJECT

public:
    explicit ZelDiagWindow(QWidget* parent);
    ~ZelDiagWindow() override;

    void write_configuration(PnxConfig& config) override;
    void read_configuration(const PnxConfigGroup& group) override;

    void open_signal_dialog() override;
    void startup() override;
    void state_changed() override;
    void update_signals() override;
    ZelSignalDisplayEntry* insert_signal(const QString& interface_name, const QString& signal_name) override;
    void signal_changed(const QString& interface_name, const QString& signal_name) override;
    void add_interface(const QString& interface_name) override;
    void remove_interface(const QString& interface_name) override;
    void interface_configuration_changed(const QString& interface_name) override;

    // The interface
    ZelDiagIf* dif() const { return dif_; }
    void set_dif(ZelDiagIf* interface);
    void combo_selection_changed(int index);
    /// `leaving` is an interface that is about to go and is left out.
    void update_source_list(const QString& leaving = {});
    void show_sd_diag_configuration();

    // Values
    void remove_selected_values();
    void move_selected_values_up();
    void move_selected_values_down();
    /// Asks whether to copy only the selected rows when some are.
    void copy_values_to_clipboard_asking();
    void copy_values_to_clipboard(bool only_selected);

    // Services
    void build_services_view();
    void service_selection_changed(QTreeWidgetItem* row);
    void parameter_selection_changed(int row, int column);
    void update_parameter_description();

    // Memory, files and upload
    void update_memory_pages();
    void select_page(const QString& name);
    void build_entities_view();
    void entity_selection_changed(QTreeWidgetItem* row);
    void add_files();
    void add_file(const QString& name);
    void load_file(const QString& name);
    void reload_files();
    void remove_selected_files();
    QTreeWidgetItem* find_file_row(const QString& name) const;
    void update_upload_list();
    void upload_set_page_property(const QString& page_name, bool active, const QString& file_name);
    void upload_change_filename();
    void upload_start();
    void upload_cancel();
    /// Transfers are not built: the button is there, and does nothing.
    void upload_save_to_file() {}

    /// The widgets, for tests and help.
    struct Form {
        QTabWidget* tabs;
        QSplitter* splitter_services;
        QSplitter* splitter_parameters;
        QTreeWidget* lv_services;
        QTableWidget* table_parameters;
        QTextBrowser* tb_definition;
        QLineEdit* le_request_data;
        QPushButton* pb_execute_service;
        QTextEdit* te_dtcs;
        QPushButton* pb_read_dtcs;
        QPushButton* pb_clear_dtcs;
        QTreeWidget* lv_files;
        QPushButton* pb_add_file;
        QPushButton* pb_delete_file;
        QPushButton* pb_interface_configuration;
        QPushButton* pb_reload_files;
        QTreeWidget* lv_values;
        QPushButton* pb_add_value;
        QPushButton* pb_delete_value;
        QPushButton* pb_copy_values_to_clipboard;
        QPushButton* pb_move_values_up;
        QPushButton* pb_move_values_down;
        QPushButton* pb_update_values;
        QComboBox* cb_mem_page;
        QHexEdit* he_mem_buffer;
        QTreeWidget* lv_entities;
        QTreeWidget* lv_upload_pages;
        QPushButton* pb_change_upload_filename;
        QPushButton* pb_save_upload;
        QPushButton* pb_start_upload;
        QPushButton* pb_cancel_upload;
    };
    const Form& form() const { return form_; }
    QComboBox& interface_combo() const { return *interface_combo_; }
    std::vector<DiagValueItem*> value_rows() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QWidget* build_form();
    QWidget* build_services_tab();
    QWidget* build_dtc_tab();
    QWidget* build_files_tab();
    QWidget* build_values_tab();
    QWidget* build_memory_tab();
    QWidget* build_upload_tab();
    void connect_form();

    MemoryImage* image() const;
    void clear_values();
    void delete_value_rows(const std::function<bool(const DiagValueItem&)>& doomed);
    void reorder_values(const std::vector<int>& order);
    void update_upload_row(QTreeWidgetItem& row, const class NamedMemoryPage& page);
    void show_structure(const PhStructure* structure);
    void open_on_first_tab_with_content();

    QComboBox* interface_combo_;
    InterfaceChoice choice_;
    Form form_{};
    ZelDiagIf* dif_ = nullptr;
    PhRef<PhService> selected_service_;
    PhRef<PhStructure> selected_request_;
    PhRef<PhStructure> selected_response_;
    PhRef<PhParameter> selected_parameter_;
};

/// Adds the window type "DiagWindow".
void register_diag_window();
