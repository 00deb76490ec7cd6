/*
 * Ties the choice between implicit and explicit time, with start and interval, to an options
 * dialog, and reports whether the entries can be used.
 */
#include "logging/signals/dialogs/time_channel_box.h"

#include "logging/signals/dialogs/output_options_dialog.h"
#include "ui_time_channel_box.h"

TimeChannelBox::TimeChannelBox(QWidget* parent) : QGroupBox(parent), ui_(std::make_unique<Ui::TimeChannelBoxBase>())
{
    ui_->setupUi(this);
}

TimeChannelBox::~TimeChannelBox() = default;

void TimeChannelBox::bind_options(OutputOptionsDialog& dialog)
{
    dialog.bind_bool("time_implicit", ui_->rb_time_implicit, ui_->rb_time_explicit);
    dialog.bind_int("time_start", ui_->le_time_start);
    dialog.bind_int("time_interval", ui_->le_time_interval);
}

bool TimeChannelBox::show_state()
{
    const bool implicit = ui_->rb_time_implicit->isChecked();
    ui_->le_time_start->setEnabled(implicit);
    ui_->le_time_interval->setEnabled(implicit);
    // With explicit time the interval is not tested; otherwise it must be at least 1, and an empty
    // field counts as 0.
    return !implicit || ui_->le_time_interval->text().toInt() > 0;
}
