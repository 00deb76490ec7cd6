/*
 * Edits the colour and the font of a widget, each kept as a value and a flag that tells whether
 * the widget has its own. fill() reads them, the two dialogs set value and flag together, and a
 * reset clears the flag. apply() compares the result with the widget and drops, sets or leaves
 * each setting.
 */
#include "windows/panel/properties/appearance_section.h"

#include "ui_dialog_control_properties.h"
#include "widgets/color_swatch.h"
#include "widgets/prompts.h"
#include "windows/panel/panel_item.h"
#include "windows/panel/stored_property.h"

ControlAppearanceSection::ControlAppearanceSection(const Form& form) : ControlSettingsSection(form)
{
    connect(form.pb_chose_fg_color, &QPushButton::clicked, this, &ControlAppearanceSection::show_fg_color_dialog);
    connect(form.pb_chose_font, &QPushButton::clicked, this, &ControlAppearanceSection::show_font_dialog);
    connect(form.pb_reset_fg_color, &QPushButton::clicked, this, &ControlAppearanceSection::reset_fg_color);
    connect(form.pb_reset_font, &QPushButton::clicked, this, &ControlAppearanceSection::reset_font);
}

void ControlAppearanceSection::fill(const ZelPanelItem& item)
{
    const QWidget& widget = *item.widget();
    foreground_color_ = foreground_color(widget);
    background_color_ = widget.palette().color(QPalette::Window);
    foreground_color_set_ = has_own_palette(widget);
    item_font_ = widget.font();
    font_set_ = has_own_font(widget);
    show_state();
}

void ControlAppearanceSection::apply(ZelPanelItem& item) const
{
    // A difference in value is not the only reason to write: if the user picks the very colour
    // that the widget inherits, it must still become the widget's own. The font below follows the
    // same rule.
    QWidget& widget = *item.widget();
    if (!foreground_color_set_)
        drop_own_palette(widget);
    else if (!has_own_palette(widget) || foreground_color_ != foreground_color(widget))
        set_foreground_color(widget, foreground_color_);

    if (!font_set_)
        drop_own_font(widget);
    else if (!has_own_font(widget) || item_font_ != widget.font())
        widget.setFont(item_font_);
}

void ControlAppearanceSection::show_fg_color_dialog()
{
    if (const std::optional<QColor> color = user_prompts().pick_color(dialog(), foreground_color_)) {
        foreground_color_ = *color;
        foreground_color_set_ = true;
        show_state();
    }
}

void ControlAppearanceSection::show_font_dialog()
{
    if (const std::optional<QFont> font = user_prompts().pick_font(dialog(), item_font_)) {
        item_font_ = *font;
        font_set_ = true;
        show_state();
    }
}

void ControlAppearanceSection::reset_fg_color()
{
    // The colour itself stays, so the next colour dialog starts from it.
    foreground_color_set_ = false;
    show_state();
}

void ControlAppearanceSection::reset_font()
{
    font_set_ = false;
    show_state();
}

void ControlAppearanceSection::show_state()
{
    QLabel& swatch = *form_.pl_fg_color;
    // Without a colour of its own the item shows its background colour here, which leaves the
    // swatch looking empty.
    swatch.setPixmap(color_swatch(foreground_color_set_ ? foreground_color_ : background_color_, swatch.maximumSize(),
                                  swatch.devicePixelRatioF()));
    form_.tl_font->setText(font_set_ ? item_font_.family() + ", " + QString::number(item_font_.pointSize())
                                     : QString());
    form_.pb_reset_fg_color->setEnabled(foreground_color_set_);
    form_.pb_reset_font->setEnabled(font_set_);
}
