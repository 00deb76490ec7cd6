#pragma once

#include <QDialog>

class FileField;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;

/// An unsigned decimal number, 0 for any other text.
int port_of(const QString& text);

/// Shows a sample period of microseconds in whole milliseconds, and takes 1 to 10000 of them.
void show_sample_period(QLineEdit* field, int64_t microseconds);
/// The period that the field holds, in microseconds. A text left as shown keeps `shown_us` whole, so that a period
/// that is no multiple of a millisecond survives a visit to the dialog.
int64_t sample_period_us(const QLineEdit* field, int64_t shown_us);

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
    /// The widgets of the connection tab; a form without local fields leaves them null.
    struct ConnectionFields {
        QLineEdit* remote_ip;
        QLineEdit* remote_port;
        QCheckBox* remote_flag;
        QLineEdit* local_ip = nullptr;
        QLineEdit* local_port = nullptr;
        QCheckBox* local_flag = nullptr;
    };

protected:
    explicit ZelTargetSettingsDialog(QWidget* parent) : QDialog(parent) {}

    /// `unreadable_text` refuses a chosen script "%1"; empty for the usual wording. A form without the usual
    /// connection fields leaves them null and fills and reads its widgets itself.
    void set_up_common(const Common& common, const ConnectionFields& fields, const QString& help_key,
                       const QString& unreadable_text = {}, const QString& icon = ":/icons/network_target.svg");
    /// Runs `status_changed` whenever the box is clicked.
    void follow(QCheckBox* box);
    /// Enables the fields of the connection; each also needs the activation.
    virtual void enable_connection(bool active) = 0;
    void status_changed();

    /// Fills the widgets; `remote_flag` is the setting that the remote check box shows.
    template <class Settings>
    void show(const Settings& settings, bool Settings::*remote_flag)
    {
        show_common(settings.active, settings.script_file);
        fields_.remote_flag->setChecked(settings.*remote_flag);
        show_endpoint(fields_.remote_ip, fields_.remote_port, settings.remote_address, settings.remote_port);
        if (fields_.local_flag) {
            fields_.local_flag->setChecked(settings.local_port_valid);
            show_endpoint(fields_.local_ip, fields_.local_port, settings.local_address, settings.local_port);
        }
        status_changed();
    }
    /// What the widgets hold, and of what they do not show, what was given.
    template <class Settings>
    Settings read(Settings given, bool Settings::*remote_flag) const
    {
        given.active = is_checked(common_.activate);
        given.script_file = text_of(common_.script_file);
        given.*remote_flag = is_checked(fields_.remote_flag);
        given.remote_address = text_of(fields_.remote_ip);
        given.remote_port = port_of(text_of(fields_.remote_port));
        if (fields_.local_flag) {
            given.local_port_valid = is_checked(fields_.local_flag);
            given.local_address = text_of(fields_.local_ip);
            given.local_port = port_of(text_of(fields_.local_port));
        }
        return given;
    }
    const ConnectionFields& fields() const { return fields_; }
    void show_common(bool active, const QString& script_file);
    /// The activation and the script file that the widgets hold, in settings that have them.
    template <class Settings>
    Settings read_common(Settings given) const
    {
        given.active = is_checked(common_.activate);
        given.script_file = text_of(common_.script_file);
        return given;
    }

    /// F1 asks for the dialog's help page, wherever the focus is.
    void keyPressEvent(QKeyEvent* event) override;

private:
    static void show_endpoint(QLineEdit* address, QLineEdit* port, const QString& address_text, int port_number);
    static bool is_checked(const QCheckBox* box);
    static QString text_of(const QLineEdit* edit);

    Common common_{};
    ConnectionFields fields_{};
    QString help_key_;
    FileField* script_field_ = nullptr;
};
