/*
 * Connects the MAT options page with the writer's options and allows OK just while the replacement
 * value and the time channel are usable.
 */
#include "logging/signals/dialogs/dialog_output_options_mat.h"

#include "logging/signals/mat_writer.h"
#include "ui_dialog_output_options_mat.h"

DialogOutputOptionsMat::DialogOutputOptionsMat(OutputWriter& writer, QWidget* parent)
    : OutputOptionsDialog(writer, parent), ui_(std::make_unique<Ui::DialogOutputOptionsMatBase>())
{
    ui_->setupUi(this);
    setObjectName("output_options_mat");

    ui_->gb_time_channel->bind_options(*this);
    // The enumerators' numbers are what the option stores, so they must stay as they are.
    bind_choice("nan_mode", {{ui_->rb_nan_cutoff, int(MatNanMode::cut_off)},
                             {ui_->rb_nan_keep, int(MatNanMode::keep)},
                             {ui_->rb_nan_replace, int(MatNanMode::replace)}});
    bind_double("nan_value", ui_->le_nan_replace);
    bind_bool("full_signal_names", ui_->cb_full_signal_names);
    show_state();
}

DialogOutputOptionsMat::~DialogOutputOptionsMat() = default;

void DialogOutputOptionsMat::show_state()
{
    // The replacement value is tied to the replace button, the one mode that needs it.
    const bool value_usable = enable_required_field(ui_->le_nan_replace, ui_->rb_nan_replace);
    const bool time_usable = ui_->gb_time_channel->show_state();
    ui_->pb_ok->setEnabled(value_usable && time_usable);
}
