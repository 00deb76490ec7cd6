/*
 * Edits those settings of a widget that are stored as named properties, from the caption to the
 * LED colours. For each group, fill() checks whether the widget has the properties; if not, it
 * hides the fields or removes the page, otherwise it shows the values and links them. A link ties
 * a property to a field and to a function that reads the field. apply() walks the links in the
 * order in which they were made and writes those whose field was edited. A field must show its
 * value before it is linked, because linking records the content that counts as unedited.
 */
#include "windows/panel/properties/widget_section.h"

#include "base/paths.h"
#include "ui_dialog_control_properties.h"
#include "widgets/combo_select.h"
#include "widgets/file_field.h"
#include "windows/panel/panel_item.h"
#include "windows/panel/stored_property.h"

#include <algorithm>

namespace {

constexpr int min_digits = 2;
constexpr int max_digits = 32;
constexpr int max_decimals = 9;
constexpr int max_timeout_ms = 100'000;
constexpr int min_arc_size = 30;
constexpr int full_circle = 360;

// Both ends are included, so 2 to 32 gives 31 entries.
void add_numbers(QComboBox* combo, int first, int last)
{
    for (int number = first; number <= last; ++number)
        combo->addItem(QString::number(number));
}

// An index outside the list leaves the choice as it is. The stored value then survives as long as
// the user does not choose an entry.
void select_if_present(QComboBox* combo, int index)
{
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

} // namespace

ControlWidgetSection::ControlWidgetSection(const Form& form) : ControlSettingsSection(form)
{
    // A text browser's caption is its whole text.
    form.le_caption->setMaxLength(std::numeric_limits<int>::max());
    add_numbers(form.combo_digits, min_digits, max_digits);
    // These follow the form's entry "Auto", so a number of decimals stands at its own index plus
    // one.
    add_numbers(form.combo_decimals, 0, max_decimals);

    accept_only_integers(form.le_timeout, 1, max_timeout_ms);
    accept_only_integers(form.le_arc_start, 0, full_circle);
    accept_only_integers(form.le_arc_size, min_arc_size, full_circle);
    accept_only_numbers(
        {form.le_picture_h_scale, form.le_picture_v_scale, form.le_led_value_above, form.le_led_value_below});
    // Connected before fill(), so a box that is checked there enables its field through its
    // signal.
    enable_while_checked(form.cb_timeout, {form.le_timeout});
    enable_while_checked(form.cb_led_value_above, {form.le_led_value_above});
    enable_while_checked(form.cb_led_value_below, {form.le_led_value_below});

    new FileField(form.le_bitmap_file, form.pb_bitmap_open, form.pb_bitmap_popup,
                  {.caption = tr("Select Bitmap File"),
                   .filter = tr("Bitmap Files (*.bmp *.gif *.png *.jpg *.jpeg *.xpm);;All Files (*)"),
                   .with_preview = false});
    new FileField(form.le_picture_file, form.pb_picture_open, form.pb_picture_popup,
                  {.caption = tr("Select Picture File"),
                   .filter = tr("Picture Files (*.svg);;All Files (*)"),
                   .with_preview = false});
}

void ControlWidgetSection::fill(const ZelPanelItem& item)
{
    // Needed beyond fill(): the link that sets "mode" again reads this widget during apply(), so
    // it must still exist then.
    widget_ = item.widget();
    fill_basic_settings();
    fill_bitmap_graphic();
    fill_pointer_graphic();
    fill_led_settings();
    fill_number_format();
    fill_display_options();
}

void ControlWidgetSection::apply(ZelPanelItem& item) const
{
    for (const Link& link : links_) {
        if (watch_.is_edited(link.field))
            set_stored_property(*item.widget(), link.property, link.field_value());
    }
}

void ControlWidgetSection::fill_basic_settings()
{
    // "text" takes precedence over "title". A widget with neither fails the check for "title", and
    // the caption fields are hidden.
    const char* caption = has({"text"}) ? "text" : "title";
    if (offer({caption}, {form_.tl_caption1, form_.le_caption, form_.tl_caption2}))
        link_text(caption, form_.le_caption);

    form_.le_name->setText(widget_->objectName());
    link("name", form_.le_name, [field = form_.le_name] { return field->text().toLatin1(); });
    link_flag("enabled", form_.cb_enable);

    // Gauges and text browsers have the property too, but are read-only by nature.
    if (qobject_cast<const QLineEdit*>(widget_))
        link_flag("readOnly", form_.cb_readonly);
    else
        form_.cb_readonly->hide();
}

// The order of the links matters. After a new number of digits the present mode is written again,
// and only then a newly chosen mode, so the user's choice is the one that remains.
void ControlWidgetSection::fill_number_format()
{
    if (QComboBox* digits = form_.combo_digits; offer({"numDigits"}, {form_.tl_digits, digits})) {
        combo_select_number(digits, value("numDigits").toInt());
        link("numDigits", digits, [digits] { return digits->currentText().toInt(); });
        // A line edit takes up a new length only when its mode is set.
        link("mode", digits, [this] { return value("mode"); });
    }
    // "Auto" is -1 and comes before 0.
    if (QComboBox* decimals = form_.combo_decimals; offer({"numDecimals"}, {form_.tl_decimals, decimals})) {
        // A stored 3 selects index 4, and -1 selects index 0. A value above the maximum, such as
        // 12, has no entry; it selects nothing and is kept unless the user makes a choice.
        if (const int count = value("numDecimals").toInt(); count <= max_decimals)
            select_if_present(decimals, count + 1);
        // Reverses the shift: index 0 gives -1, index 4 gives 3.
        link("numDecimals", decimals, [decimals] { return decimals->currentIndex() - 1; });
    }
    if (offer({"mode"}, {form_.tl_number_format, form_.combo_number_format}))
        link_index("mode", form_.combo_number_format);
}

void ControlWidgetSection::fill_display_options()
{
    if (QLineEdit* timeout = form_.le_timeout;
        offer({"timeout", "timeoutEnabled"}, {form_.cb_timeout, timeout, form_.tl_timeout})) {
        timeout->setText(value("timeout").toString());
        link("timeout", timeout, [timeout] { return timeout->text().toInt(); });
        link_flag("timeoutEnabled", form_.cb_timeout);
    }

    QLineEdit* start = form_.le_arc_start;
    QLineEdit* size = form_.le_arc_size;
    const bool has_arc = offer({"arcStart", "arcSize"}, {form_.tl_arc_start, start, form_.tl_arc_start_desc,
                                                         form_.tl_arc_size, size, form_.tl_arc_size_desc});
    if (has_arc) {
        // Setting the text bypasses the validator, so a stored 22.5 appears as it is and is kept
        // while unedited, although only whole numbers can be typed.
        start->setText(QString::number(value("arcStart").toDouble()));
        size->setText(QString::number(value("arcSize").toDouble()));
        link("arcStart", start, [start] { return start->text().toInt(); });
        link("arcSize", size, [size] { return size->text().toInt() < 0 ? min_arc_size : size->text().toInt(); });
    }

    offer_flag("paintLabels", form_.cb_paint_labels);
    offer_flag("paintScale", form_.cb_paint_scale);
    offer_flag("paintLabelsInsideScale", form_.cb_paint_labels_inside_scale);
    offer_flag("showSignalName", form_.cb_show_signal_name);

    // The arc or any one of these properties is enough to keep the page.
    const auto page_keepers = {"numDigits",   "numDecimals", "mode",
                               "paintLabels", "paintScale",  "paintLabelsInsideScale"};
    if (!has_arc && std::ranges::none_of(page_keepers, [this](const char* property) { return has({property}); }))
        remove_page(form_.tab_display_options);
}

void ControlWidgetSection::fill_bitmap_graphic()
{
    // Having the properties is not enough; the widget must also report that it supports a pixmap.
    // The pointer graphic has the same double condition.
    if (!has({"pixmapFile", "pixmapHAlign", "pixmapVAlign"}) || !value("pixmapSupported").toBool()) {
        remove_page(form_.tab_bitmap_graphic);
        return;
    }
    link_text("pixmapFile", form_.le_bitmap_file);
    link_index("pixmapHAlign", form_.combo_halign);
    link_index("pixmapVAlign", form_.combo_valign);
    connect(form_.le_bitmap_file, &QLineEdit::textChanged, this, &ControlWidgetSection::show_bitmap_graphic);
    // The text was set before the signal was connected, so the first preview has to be asked for.
    show_bitmap_graphic();
}

// Runs at each change of the text, so a path that is only half typed shows the message until it
// leads to a readable picture.
void ControlWidgetSection::show_bitmap_graphic()
{
    const QPixmap bitmap(native_stored_path(form_.le_bitmap_file->text()));
    if (bitmap.isNull())
        form_.tl_bitmap_preview->setText(tr("No valid Bitmap Graphic !"));
    else
        form_.tl_bitmap_preview->setPixmap(bitmap);
}

void ControlWidgetSection::fill_pointer_graphic()
{
    if (!has({"pictureFile", "pictureHScale", "pictureVScale"}) || !value("pictureSupported").toBool()) {
        remove_page(form_.tab_picture_graphic);
        return;
    }
    link_text("pictureFile", form_.le_picture_file);
    link_number("pictureHScale", form_.le_picture_h_scale);
    link_number("pictureVScale", form_.le_picture_v_scale);
}

void ControlWidgetSection::fill_led_settings()
{
    // The page needs the full set; if a single property is missing, it is removed as a whole.
    if (!has({"ledColor", "ledColor2", "inverse", "upperLimit", "lowerLimit", "upperLimitValid", "lowerLimitValid"})) {
        remove_page(form_.tab_led_settings);
        return;
    }
    link_color("ledColor", form_.combo_led_color);
    link_color("ledColor2", form_.combo_led_color2);
    link_flag("inverse", form_.cb_led_inverse_mode);
    link_flag("upperLimitValid", form_.cb_led_value_above);
    link_flag("lowerLimitValid", form_.cb_led_value_below);
    link_number("upperLimit", form_.le_led_value_above);
    link_number("lowerLimit", form_.le_led_value_below);
}

QVariant ControlWidgetSection::value(const char* property) const
{
    return stored_property(*widget_, property);
}

bool ControlWidgetSection::has(std::initializer_list<const char*> properties) const
{
    return std::ranges::all_of(properties, [this](const char* name) { return has_stored_property(*widget_, name); });
}

// The result tells the caller whether to fill and link the fields; those of a missing property are
// hidden and stay without a link, so apply() passes them over.
bool ControlWidgetSection::offer(std::initializer_list<const char*> properties,
                                 std::initializer_list<QWidget*> fields) const
{
    const bool present = has(properties);
    if (!present)
        hide_all(fields);
    return present;
}

// One field may serve several properties, as the number of digits does. An edit of it then writes
// each of them in turn.
void ControlWidgetSection::link(const char* property, QWidget* field, std::function<QVariant()> field_value)
{
    watch_.watch(field);
    links_.push_back({property, field, std::move(field_value)});
}

void ControlWidgetSection::link_text(const char* property, QLineEdit* field)
{
    field->setText(value(property).toString());
    link(property, field, [field] { return field->text(); });
}

// The field shows at most six significant digits; the full value is kept unless the text changes.
void ControlWidgetSection::link_number(const char* property, QLineEdit* field)
{
    field->setText(QString::number(value(property).toDouble()));
    link(property, field, [field] { return field->text().toDouble(); });
}

void ControlWidgetSection::link_flag(const char* property, QCheckBox* box)
{
    box->setChecked(value(property).toBool());
    link(property, box, [box] { return box->isChecked(); });
}

// The stored number is used directly as the index, so the entries in the form must stand in the
// order of the property's values.
void ControlWidgetSection::link_index(const char* property, QComboBox* combo)
{
    select_if_present(combo, value(property).toInt());
    link(property, combo, [combo] { return combo->currentIndex(); });
}

void ControlWidgetSection::link_color(const char* property, QtColorComboBox* combo)
{
    combo->insertColor(Qt::red, tr("Red"));
    combo->insertColor(Qt::yellow, tr("Yellow"));
    combo->insertColor(Qt::green, tr("Green"));
    combo->insertColor(Qt::blue, tr("Blue"));
    combo->insertColor(Qt::white, tr("White"));
    // Set after the entries exist, so that there is a colour to select, and before the link
    // records it.
    combo->setCurrentColor(value(property).value<QColor>());
    link(property, combo, [combo] { return combo->currentColor(); });
}

void ControlWidgetSection::offer_flag(const char* property, QCheckBox* box)
{
    if (offer({property}, {box}))
        link_flag(property, box);
}
