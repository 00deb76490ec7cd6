/*
 * Connects the DAT options page with the writer's options, leaving the missing-value rule and the
 * time channel to two group boxes that bind and check their own fields.
 */
#include "logging/signals/dialogs/dialog_output_options_dat.h"

#include "ui_dialog_output_options_dat.h"

DialogOutputOptionsDat::DialogOutputOptionsDat(OutputWriter& writer, QWidget* parent)
    : OutputOptionsDialog(writer, parent), ui_(std::make_unique<Ui::DialogOutputOptionsDatBase>())
{
    ui_->setupUi(this);
    setObjectName("output_options_dat");

    ui_->gb_novalue_control->bind_options(*this);
    ui_->gb_time_channel->bind_options(*this);
    bind_bool("novalue_use_diadem_default", ui_->rb_novalue_diadem, ui_->rb_novalue_other);
    bind_double("novalue_value", ui_->le_novalue);
    show_state();
}

DialogOutputOptionsDat::~DialogOutputOptionsDat() = default;

void DialogOutputOptionsDat::show_state()
{
    // Each call also updates its widgets, so all three must run before the results are combined.
    const bool rule_usable = ui_->gb_novalue_control->show_state();
    const bool value_usable = enable_required_field(ui_->le_novalue, ui_->rb_novalue_other);
    const bool time_usable = ui_->gb_time_channel->show_state();
    ui_->pb_ok->setEnabled(rule_usable && value_usable && time_usable);
}
