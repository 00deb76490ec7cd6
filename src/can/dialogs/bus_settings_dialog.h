#pragma once

#include "can/can_settings.h"
#include "can/dialogs/form_dialog.h"

class DatabaseFileList;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTabWidget;
class ZelCanIf;

/// What the configuration dialogs of CAN and LIN interfaces share: the tab "Global" and the choice of a bit rate.
class BusSettingsDialog : public FormDialog {
    Q_OBJECT

public:
    /// Hands what the dialog shows to the interface.
    void apply() const;

protected:
    struct BitrateRange {
        int minimum;
        int maximum;
    };

    BusSettingsDialog(ZelCanIf& interface, QWidget* parent) : FormDialog(parent), interface_(interface) {}

    /// Shows the interface's settings in the shared widgets, which both forms name alike. The buttons of the usual bit
    /// rates are named like `rb_9600b`.
    template <class Form>
    void set_up_bus_form(Form& form, const QString& help_page, BitrateRange bitrates)
    {
        set_up(form, help_page);
        widgets_ = {
            .tabs = form.TabWidget2,
            .active = form.cb_activate,
            .connected = form.cb_connect_to_can_channel,
            .partner = form.combo_connect_channel_list,
            .channel = form.cb_can_channel,
            .script = form.le_script_file,
            .other_bitrate_button = form.rb_other_bitrate,
            .other_bitrate = form.le_other_bitrate,
            .ok = form.pb_ok,
        };
        load_files(form.lb_candb_files, {form.pb_select_candb, form.pb_popup_candb},
                   {form.pb_select_script, form.pb_popup_script});
        load_shared_settings(bitrates);
    }

    /// Makes the field take a number in the range. It is enabled, and must hold one, while the button is checked.
    void require_number(QLineEdit* field, QAbstractButton* button, int minimum, int maximum);
    /// Takes the settings from the widgets that only this form has.
    virtual void store_own_settings(CanSettings& settings) const = 0;

private:
    struct Widgets {
        QTabWidget* tabs = nullptr;
        QAbstractButton* active = nullptr;
        QAbstractButton* connected = nullptr;
        QComboBox* partner = nullptr;
        QComboBox* channel = nullptr;
        QLineEdit* script = nullptr;
        QAbstractButton* other_bitrate_button = nullptr;
        QLineEdit* other_bitrate = nullptr;
        QAbstractButton* ok = nullptr;
    };
    struct FileButtons {
        QAbstractButton* select;
        QAbstractButton* menu;
    };
    struct NumberField {
        QLineEdit* field;
        QAbstractButton* button;
    };

    void load_files(QListWidget* databases, FileButtons database_buttons, FileButtons script_buttons);
    void load_shared_settings(BitrateRange bitrates);
    void load_channels();
    void load_partners();
    void load_bitrate(BitrateRange bitrates);
    int bitrate() const;
    void show_state();

    ZelCanIf& interface_;
    Widgets widgets_;
    DatabaseFileList* databases_ = nullptr;
    std::vector<NumberField> number_fields_;
};
