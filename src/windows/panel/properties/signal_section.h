/*
 * Declares a section for one signal binding; the position given to the constructor fixes its form
 * fields and its binding for good.
 */
#pragma once

#include "windows/panel/properties/field_watch.h"
#include "windows/panel/properties/settings_section.h"

class QPushButton;

/// One of the two signals on the page "Signal Settings". The first one has the page "Signal Control" as well.
class ControlSignalSection : public ControlSettingsSection {
public:
    // Also handed to the item as it is, to ask for the binding.
    enum Position { first_signal, second_signal };

    ControlSignalSection(const Form& form, Position position);

    void fill(const ZelPanelItem& item) override;
    void apply(ZelPanelItem& item) const override;

private:
    struct Fields {
        QLineEdit* name;
        QPushButton* clear;
        QPushButton* select;
        QCheckBox* has_default;
        QLineEdit* default_value;
        QCheckBox* has_range;
        QLineEdit* minimum;
        QLineEdit* maximum;
    };

    static Fields fields_of(const Form& form, Position position);
    void remove_fields();
    void show_signal_selection_dialog();
    void set_signal(const QString& interface_name, const QString& signal_name);

    const Position position_;
    const Fields fields_;
    FieldWatch watch_;
    // Both names are empty when no signal is chosen. They are kept because the field shows the
    // interface's display name, not this one.
    QString interface_name_;
    QString signal_name_;
};
