/*
 * Edits one signal binding of a panel item, where the position selects both the binding and the
 * form fields. The chosen signal is held as two names, and set_signal() changes them together with
 * the text that shows them, whether the call comes from fill(), the clear button or the selection
 * dialog. Numbers pass through the field watch, so an unedited one keeps its exact value. The
 * binding itself changes only in apply().
 */
#include "windows/panel/properties/signal_section.h"

#include "interfaces/dialogs/signal_select.h"
#include "ui_dialog_control_properties.h"
#include "widgets/prompts.h"
#include "windows/panel/panel_item.h"
#include "windows/panel/properties/action_section.h"

// The values must follow the order of the members in Fields. Several members have the same type,
// so two swapped fields would still compile.
ControlSignalSection::Fields ControlSignalSection::fields_of(const Form& form, Position position)
{
    if (position == first_signal) {
        return {form.le_signal_name,   form.pb_clear_signal, form.pb_select_signal, form.cb_default_value,
                form.le_default_value, form.cb_range,        form.le_minv,          form.le_maxv};
    }
    return {form.le_signal_name_2,   form.pb_clear_signal_2, form.pb_select_signal_2, form.cb_default_value_2,
            form.le_default_value_2, form.cb_range_2,        form.le_minv_2,          form.le_maxv_2};
}

ControlSignalSection::ControlSignalSection(const Form& form, Position position)
    : ControlSettingsSection(form), position_(position), fields_(fields_of(form, position))
{
    accept_only_numbers({fields_.default_value, fields_.minimum, fields_.maximum});
    enable_while_checked(fields_.has_default, {fields_.default_value});
    enable_while_checked(fields_.has_range, {fields_.minimum, fields_.maximum});
    connect(fields_.clear, &QPushButton::clicked, this, [this] { set_signal({}, {}); });
    connect(fields_.select, &QPushButton::clicked, this, &ControlSignalSection::show_signal_selection_dialog);
}

void ControlSignalSection::fill(const ZelPanelItem& item)
{
    const ZelPanelSignalBinding* binding = item.binding(position_);
    if (!binding) {
        remove_fields();
        return;
    }
    set_signal(binding->sif, binding->sname);
    fields_.has_default->setChecked(binding->default_value_valid);
    fields_.has_range->setChecked(binding->override_range);
    watch_.show_number(fields_.default_value, binding->default_value);
    watch_.show_number(fields_.minimum, binding->override_range_min);
    watch_.show_number(fields_.maximum, binding->override_range_max);

    if (position_ != first_signal)
        return;
    // The form has these two fields once, for the first signal. The section of the second signal
    // returns before it watches them.
    watch_.show_number(form_.le_value_active, binding->active_value);
    watch_.show_number(form_.le_value_inactive, binding->inactive_value);
    // One of the two flags is enough to keep the page.
    if (!binding->has_active_value && !binding->has_inactive_value)
        remove_page(form_.tab_signal_control);
}

void ControlSignalSection::remove_fields()
{
    // The fields of both signals share the settings page, so without a first binding the whole
    // page goes, while a missing second one only hides its own fields.
    if (position_ == first_signal) {
        remove_page(form_.tab_signal_settings);
        remove_page(form_.tab_signal_control);
        return;
    }
    hide_all({form_.line7, form_.tl_signal_2, form_.tl_signal_name_2, form_.tl_signal_dots_2, fields_.name,
              fields_.clear, fields_.select, fields_.has_default, fields_.default_value, fields_.has_range,
              fields_.minimum, fields_.maximum});
}

void ControlSignalSection::apply(ZelPanelItem& item) const
{
    ZelPanelSignalBinding* binding = item.binding(position_);
    if (!binding)
        return;
    binding->sif = interface_name_;
    binding->sname = signal_name_;
    binding->default_value_valid = fields_.has_default->isChecked();
    binding->override_range = fields_.has_range->isChecked();
    watch_.take_number(fields_.default_value, binding->default_value);
    watch_.take_number(fields_.minimum, binding->override_range_min);
    watch_.take_number(fields_.maximum, binding->override_range_max);
    // For the second signal these fields are unwatched and count as unedited, so its binding keeps
    // both values.
    watch_.take_number(form_.le_value_active, binding->active_value);
    watch_.take_number(form_.le_value_inactive, binding->inactive_value);

    const bool range_edited = watch_.is_edited(fields_.minimum) || watch_.is_edited(fields_.maximum);
    // Only limits that the user typed are put in order: 10 and 5 become 5 and 10. A reversed range
    // that was already stored stays as it is while both fields are unedited.
    if (range_edited && binding->override_range_min > binding->override_range_max)
        std::swap(binding->override_range_min, binding->override_range_max);
    // Comes last, when the binding holds all its new values.
    binding->refresh();
}

void ControlSignalSection::show_signal_selection_dialog()
{
    ZelSignalSelect* selection = zel_signal_select_prepare(dialog(), true);
    connect(selection, &ZelSignalSelect::selected, this, &ControlSignalSection::set_signal);
    connect(selection, &ZelSignalSelect::selected, selection, &QDialog::accept);
    run_dialog(*selection);
}

void ControlSignalSection::set_signal(const QString& interface_name, const QString& signal_name)
{
    interface_name_ = interface_name;
    signal_name_ = signal_name;
    // Without this check a cleared signal would still show the separator "::".
    fields_.name->setText(interface_name.isEmpty() ? QString() : name_in_interface(interface_name, signal_name));
}
