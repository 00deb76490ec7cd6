/*
 * Ties the choice of a NoValue mode and its two limits to an options dialog, and reports whether
 * the selected mode has its limit filled in.
 */
#include "logging/signals/dialogs/no_value_control_box.h"

#include "logging/signals/dialogs/output_options_dialog.h"
#include "logging/signals/no_value_rule.h"
#include "ui_no_value_control_box.h"

NoValueControlBox::NoValueControlBox(QWidget* parent)
    : QGroupBox(parent), ui_(std::make_unique<Ui::NoValueControlBoxBase>())
{
    ui_->setupUi(this);
}

NoValueControlBox::~NoValueControlBox() = default;

void NoValueControlBox::bind_options(OutputOptionsDialog& dialog)
{
    dialog.bind_choice("novalue_mode", {{ui_->rb_never, int(NoValueMode::never)},
                                        {ui_->rb_after_samples, int(NoValueMode::after_samples)},
                                        {ui_->rb_after_time, int(NoValueMode::after_time)}});
    dialog.bind_int("novalue_samples", ui_->le_samples);
    dialog.bind_int("novalue_time", ui_->le_time);
}

bool NoValueControlBox::show_state()
{
    // Both calls run before their results are combined; joined directly with &&, an unusable first
    // field would keep the second from being updated.
    const bool samples_usable = enable_required_field(ui_->le_samples, ui_->rb_after_samples);
    const bool time_usable = enable_required_field(ui_->le_time, ui_->rb_after_time);
    return samples_usable && time_usable;
}
