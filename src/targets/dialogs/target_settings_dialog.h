#pragma once

#include <QDialog>

class FileField;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;

/// What the settings dialogs of the network targets share: the activation, the script file, help on F1 and the
/// Help button, and an OK button that waits for a readable script.
class ZelTargetSettingsDialog : public QDialog {
    Q_OBJECT

public:
    struct Common {
        QCheckBox* activate;
        QLineEdit* script_file;
        QAbstractButton* select_script;
        QAbstractButton* popup_script;
        QPushButton* help;
        QPushButton* ok;
        QPushButton* cancel;
    };

protected:
    explicit ZelTargetSettingsDialog(QWidget* parent) : QDialog(parent) {}

    /// `unreadable_text` refuses a chosen script "%1"; empty for the usual wording.
    void set_up_common(const Common& common, const QString& help_key, const QString& unreadable_text = {});
    /// Runs `status_changed` whenever the box is clicked.
    void follow(QCheckBox* box);
    /// Enables the fields of the connection; each also needs the activation.
    virtual void enable_connection(bool active) = 0;
    void status_changed();
    /// F1 asks for the dialog's help page, wherever the focus is.
    void keyPressEvent(QKeyEvent* event) override;

private:
    Common common_{};
    QString help_key_;
    FileField* script_field_ = nullptr;
};

/// A port as the dialogs show it.
QString port_text(int port);
/// An unsigned decimal number, 0 for any other text.
int port_of(const QString& text);
