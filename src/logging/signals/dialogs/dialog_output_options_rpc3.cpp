/*
 * Loads a writer's rate, default value and validity option into widgets, lets either the interval
 * or the frequency set the rate, and enables OK only while the field that applies holds a usable
 * number.
 */
#include "logging/signals/dialogs/dialog_output_options_rpc3.h"

#include "ui_dialog_output_options_rpc3.h"

namespace {

constexpr double lowest_frequency = 1.0;
constexpr double highest_frequency = 1000.0;

} // namespace

DialogOutputOptionsRpcIII::DialogOutputOptionsRpcIII(OutputWriter& writer, QWidget* parent)
    : OutputOptionsDialog(writer, parent), ui_(std::make_unique<Ui::DialogOutputOptionsRpcIIIBase>())
{
    ui_->setupUi(this);
    setObjectName("output_options_rpciii");

    bind_double("default_value", ui_->le_default_value);
    bind_bool("time_has_frequency", ui_->rb_frequency, ui_->rb_interval);
    bind_int("time_interval", ui_->le_time_interval);
    bind_double("time_frequency", ui_->le_time_frequency);
    bind_bool("all_channels_must_be_valid", ui_->rb_all_channels_must_be_valid);
    // The bindings fill their widgets before connecting them, so the first state has to be set
    // here.
    show_state();
}

DialogOutputOptionsRpcIII::~DialogOutputOptionsRpcIII() = default;

void DialogOutputOptionsRpcIII::show_state()
{
    const bool by_frequency = ui_->rb_frequency->isChecked();
    ui_->le_time_interval->setEnabled(!by_frequency);
    ui_->le_time_frequency->setEnabled(by_frequency);

    // Text that is empty or no number converts to 0 and fails either test; frequencies of 1 and
    // 1000 pass, 0.5 does not.
    const double frequency = ui_->le_time_frequency->text().toDouble();
    const bool rate_usable = by_frequency ? frequency >= lowest_frequency && frequency <= highest_frequency
                                          : ui_->le_time_interval->text().toInt() > 0;
    ui_->pb_ok->setEnabled(rate_usable && !ui_->le_default_value->text().isEmpty());
}
