#pragma once

#include "windows/panel/properties/settings_section.h"

#include <QColor>
#include <QFont>

/// The foreground colour and the font on the page "Basic Settings". Each is the item's own, or follows the panel.
class ControlAppearanceSection : public ControlSettingsSection {
public:
    explicit ControlAppearanceSection(const Form& form);

    void fill(const ZelPanelItem& item) override;
    void apply(ZelPanelItem& item) const override;

private:
    void show_fg_color_dialog();
    void show_font_dialog();
    void reset_fg_color();
    void reset_font();
    void show_state();

    QColor foreground_color_;
    QColor background_color_;
    bool foreground_color_set_ = false;
    QFont item_font_;
    bool font_set_ = false;
};
