#pragma once

#include "diag/diag_if.h"

#include <QDialog>
#include <QIcon>

#include <memory>

class EntitySelectionModel;
class FileField;
class QAbstractButton;
class QLineEdit;
class QListWidgetItem;
class QTreeWidgetItem;
class ZelSignalSettingsTable;
namespace Ui {
class DialogDiagIfSettingsBase;
}

/// The settings of a diagnostics interface: its bus, files, variant, entities with their rasters, and protocol.
///
/// It shows the interface's description set and references until it needs its own: a changed list of description
/// files makes it read them into a set of its own, and the first change of the selection or of a raster or rate makes
/// it copy the references. Nothing reaches the interface before OK, the chosen variant included.
class ZelDialogDiagIfSettings : public QDialog {
    Q_OBJECT

public:
    /// Reads description files through the interface, which may be null.
    ZelDialogDiagIfSettings(QWidget* parent, ZelDiagIf* interface);
    ~ZelDialogDiagIfSettings() override;

    /// Runs the dialog for a diagnostics interface; true when that changed anything.
    static bool configure(ZelSignalIf& interface, QWidget* parent);

    /// Shows the settings, the interface's description set and its references; then the list of description files
    /// counts as unchanged.
    void show_settings(const ZelDiagIf::Settings& settings, const DiagDescriptionSet* set,
                       const PhList<PhEntityRef>* references);
    /// What the user chose: the description set and references only when the dialog has its own.
    ZelDiagIf::Settings settings();

    void set_activated(bool active);
    bool settings_form_is_activated() const;
    void set_channel_name(const QString& name);
    QString channel_name() const;
    void set_reconnect_time(int seconds);
    /// 10 for what is no number, at least 1.
    int reconnect_time() const;
    void set_fail_action(ZelFailAction action);
    ZelFailAction fail_action() const;

    /// A name already listed only becomes the current entry.
    void add_description_file(const QString& name);
    int settings_form_description_file_count() const;
    /// Empty past the end.
    QString settings_form_description_file(int index) const;
    void clear_db_file_list();
    void reset_db_file_list_changed() { db_file_list_changed_ = false; }
    bool db_file_list_changed() const { return db_file_list_changed_; }

    // The description set and the references

    /// The set shown in the lists: the dialog's own or the interface's; null without one.
    const DiagDescriptionSet* description_set() const;
    bool owns_description_set() const { return own_set_ != nullptr; }
    /// The variant whose entities and pages are shown.
    PhLayer* group() const { return group_; }
    /// The group's protocol, whose rasters the signal settings offer; null without one.
    const PhProtocol* protocol() const;
    /// The references with the selection applied; null without any.
    const PhList<PhEntityRef>* entity_ref_list();
    bool entity_ref_list_modified() const { return entity_ref_list_modified_; }

    void current_tab_changed(int index);
    void group_selection_changed();
    void entity_selection_changed();
    void filter_text_changed();
    void apply_filter_text();
    void show_all_entities();
    void show_selected_entities();

protected:
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct OutputField;

    void set_up_files();
    void set_up_output_field(QLineEdit* edit, QAbstractButton* select, QAbstractButton* menu, const char* caption,
                             const char* filter, QStringList extensions);
    void fill_channels();
    void status_changed();
    void open_symbol_file_dialog();
    void open_symbol_context_menu();
    void open_db_file_dialog();
    void open_db_context_menu(const QPoint& position, QListWidgetItem* current, bool with_edit);
    void set_db_file_list_changed();

    // The description set and the lists of its tabs
    void clear_ws();
    void create_own_ws();
    void create_own_ref_list();
    /// Lets go of the dialog's own references; the interface's are never the dialog's to free.
    void clear_ref_list();
    void attach_entities();
    void clear_lists();
    void fill_group_list();
    void add_group_children(QTreeWidgetItem* item, const PhLayer& layer);
    void fill_entity_list();
    void fill_memory_list();
    void apply_entity_selection();
    void set_entities_hidden(const std::function<bool(int row)>& hidden);

    // The signal settings
    void fill_signal_settings();
    void signal_raster_changed(int row);
    void signal_rate_changed(int row);
    void set_polling_rate(int rate);
    void set_selected_raster(const QString& raster);
    void apply_signal_settings();
    PhEntityRef* own_reference(int row);

    std::unique_ptr<Ui::DialogDiagIfSettingsBase> form_;
    ZelSignalSettingsTable* table_signal_settings_ = nullptr;
    EntitySelectionModel* entity_selection_ = nullptr;
    FileField* script_field_ = nullptr;
    ZelDiagIf* interface_;
    QIcon unresolved_icon_;
    QIcon entity_icon_;

    const DiagDescriptionSet* interface_set_ = nullptr;
    const DiagDescriptionSet* original_set_ = nullptr; ///< the interface's, also after the dialog read its own
    std::shared_ptr<DiagDescriptionSet> own_set_;
    PhRef<PhLayer> group_;
    const PhList<PhEntityRef>* interface_refs_ = nullptr;
    std::shared_ptr<PhList<PhEntityRef>> own_refs_;
    bool entity_ref_list_modified_ = false;
    bool entity_selection_dirty_ = false;
    bool db_file_list_changed_ = false;
    int current_page_ = 0;
    int filter_timer_ = 0;
};
