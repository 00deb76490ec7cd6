/*
 * Loads a writer's default value, start, interval and time channel switch into widgets and keeps
 * OK in step with them.
 */
#include "logging/signals/dialogs/dialog_output_options_stiegele.h"

#include "ui_dialog_output_options_stiegele.h"

DialogOutputOptionsStiegele::DialogOutputOptionsStiegele(OutputWriter& writer, QWidget* parent)
    : OutputOptionsDialog(writer, parent), ui_(std::make_unique<Ui::DialogOutputOptionsStiegeleBase>())
{
    ui_->setupUi(this);
    setObjectName("output_options_mdf");

    bind_double("default_value", ui_->le_default_value);
    bind_int("time_start", ui_->le_time_start);
    bind_int("time_interval", ui_->le_time_interval);
    bind_bool("time_channel", ui_->cb_time_channel);
    show_state();
}

DialogOutputOptionsStiegele::~DialogOutputOptionsStiegele() = default;

void DialogOutputOptionsStiegele::show_state()
{
    // An interval of 0, which is also what an empty field gives, blocks OK; the start time is not
    // tested.
    ui_->pb_ok->setEnabled(!ui_->le_default_value->text().isEmpty() && ui_->le_time_interval->text().toInt() > 0);
}
