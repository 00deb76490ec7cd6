#include "logging/frames/dialogs/dialog_log_to_file_ascii_parameters.h"

#include "ui_dialog_log_to_file_ascii_parameters.h"
#include "widgets/help_request.h"

using TimeFormat = TextLogOptions::TimeFormat;

ZelDialogLogToFileAsciiParameters::ZelDialogLogToFileAsciiParameters(const TextLogOptions& options, bool id_and_data,
                                                                     QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::DialogLogToFileAsciiParameters>()), initial_options_(options),
      id_and_data_(id_and_data)
{
    ui_->setupUi(this);
    setModal(true);
    connect_help_button(ui_->pb_help, "CanLogAscii");

    const bool id_hex = id_and_data ? options.data_hex : options.id_hex;
    (id_hex ? ui_->rb_id_hex : ui_->rb_id_dec)->setChecked(true);
    (options.abs_time ? ui_->rb_abs_time : ui_->rb_rel_time)->setChecked(true);
    if (id_and_data) {
        ui_->bg_id_format->setTitle(tr("Format of Id and Data"));
        ui_->rb_time_sec_msec->setChecked(true);
        for (QWidget* widget : std::initializer_list<QWidget*>{ui_->ButtonGroup3, ui_->ButtonGroup5, ui_->cb_candb})
            widget->setEnabled(false);
    } else {
        (options.data_hex ? ui_->rb_data_hex : ui_->rb_data_dec)->setChecked(true);
        ui_->cb_candb->setChecked(options.use_candb_for_id);
        ui_->rb_time_sec_msec->setChecked(options.time_format == TimeFormat::seconds);
        ui_->rb_time_hhmmss_msec->setChecked(options.time_format == TimeFormat::clock);
    }
}

ZelDialogLogToFileAsciiParameters::~ZelDialogLogToFileAsciiParameters() = default;

TextLogOptions ZelDialogLogToFileAsciiParameters::options() const
{
    TextLogOptions options = initial_options_;
    options.abs_time = ui_->rb_abs_time->isChecked();
    if (id_and_data_) {
        options.data_hex = ui_->rb_id_hex->isChecked();
    } else {
        options.time_format = ui_->rb_time_hhmmss_msec->isChecked() ? TimeFormat::clock : TimeFormat::seconds;
        options.data_hex = ui_->rb_data_hex->isChecked();
        options.id_hex = ui_->rb_id_hex->isChecked();
        options.use_candb_for_id = ui_->cb_candb->isChecked();
    }
    return options;
}
