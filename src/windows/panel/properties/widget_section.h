#pragma once

#include "windows/panel/properties/field_watch.h"
#include "windows/panel/properties/settings_section.h"

#include <functional>
#include <vector>

class QComboBox;
class QtColorComboBox;

/// The widget's properties that have one field each: most of "Basic Settings", and the pages "Display Options",
/// "Bitmap Graphic", "Pointer Graphic" and "LED Settings".
class ControlWidgetSection : public ControlSettingsSection {
    Q_OBJECT

public:
    explicit ControlWidgetSection(const Form& form);

    void fill(const ZelPanelItem& item) override;
    void apply(ZelPanelItem& item) const override;

private:
    struct Link {
        const char* property;
        QWidget* field;
        std::function<QVariant()> field_value;
    };

    void fill_basic_settings();
    void fill_number_format();
    void fill_display_options();
    void fill_bitmap_graphic();
    void fill_pointer_graphic();
    void fill_led_settings();
    void show_bitmap_graphic();

    QVariant value(const char* property) const;
    bool has(std::initializer_list<const char*> properties) const;
    /// Whether the widget has all the properties. If not, their fields are hidden.
    bool offer(std::initializer_list<const char*> properties, std::initializer_list<QWidget*> fields) const;

    /// Makes a field that has been filled write the property.
    void link(const char* property, QWidget* field, std::function<QVariant()> field_value);
    // These fill the field as well.
    void link_text(const char* property, QLineEdit* field);
    void link_number(const char* property, QLineEdit* field);
    void link_flag(const char* property, QCheckBox* box);
    void link_index(const char* property, QComboBox* combo);
    void link_color(const char* property, QtColorComboBox* combo);
    /// The same, or hides the box of a property that the widget lacks.
    void offer_flag(const char* property, QCheckBox* box);

    const QWidget* widget_ = nullptr;
    FieldWatch watch_;
    std::vector<Link> links_;
};
