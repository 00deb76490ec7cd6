#pragma once

#include <QDialog>

#include <memory>

class FileField;
class QPropertyList;
class ZelSignalIf;
struct ZelDllContext;
namespace Ui {
class DialogDllIfSettingsBase;
}

/// The settings of a plug-in interface. A plug-in that the user chooses is loaded into a preview of its own, which
/// shows its properties and never touches the plug-in that the interface runs.
class ZelDialogDllIfSettings : public QDialog {
    Q_OBJECT

public:
    explicit ZelDialogDllIfSettings(QWidget* parent);
    /// Closes the preview.
    ~ZelDialogDllIfSettings() override;

    void set_activated(bool active);
    bool is_activated() const;
    void set_script_file(const QString& name);
    QString script_file() const;
    void set_dll_file(const QString& name);
    QString dll_file() const;
    void set_properties(const QPropertyList* properties);
    /// Writes the table's values into the list by name; `*changed` tells whether any differed.
    void get_properties(QPropertyList* properties, bool* changed);

    /// Null while nothing is previewed.
    ZelDllContext* preview() const { return preview_.get(); }
    /// Closes the preview's plug-in and drops it; the table keeps what it showed.
    void close_preview();

    /// Runs the dialog for a plug-in interface and applies it; true when it was accepted.
    static bool configure(ZelSignalIf& interface, QWidget* parent);

private:
    void status_changed();
    void preview_file(const QString& name);
    void dll_cleared();

    std::unique_ptr<Ui::DialogDllIfSettingsBase> form_;
    FileField* dll_field_;
    FileField* script_field_;
    std::unique_ptr<ZelDllContext> preview_;
};
