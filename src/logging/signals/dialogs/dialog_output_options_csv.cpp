/*
 * Connects the widgets of the CSV options page with the writer's options by name. The constructor
 * creates the widgets, binds them in groups and then calls show_state(), which enables dependent
 * fields and allows OK just while both limits are usable. Values and ranges are checked here, not
 * in the writer.
 */
#include "logging/signals/dialogs/dialog_output_options_csv.h"

#include "logging/signals/csv_line.h"
#include "ui_dialog_output_options_csv.h"

namespace {

// In the unit of the option maximum_file_size, 1024 bytes.
constexpr unsigned smallest_file_kbytes = 100;
constexpr unsigned fewest_rows_per_file = 1000;

bool enable_limit_field(QLineEdit* field, const QCheckBox* box, unsigned minimum)
{
    // The field is enabled or disabled first, whatever the box says. The minimum counts just for a
    // checked box: with a minimum of 100, "99" is refused and "100" accepted. Text that is not a
    // number converts to 0 and fails too.
    return enable_required_field(field, box) && (!box->isChecked() || field->text().toUInt() >= minimum);
}

} // namespace

DialogOutputOptionsCsv::DialogOutputOptionsCsv(OutputWriter& writer, QWidget* parent)
    : OutputOptionsDialog(writer, parent), ui_(std::make_unique<Ui::DialogOutputOptionsCsvBase>())
{
    ui_->setupUi(this);
    setObjectName("output_options_csv");

    bind_layout();
    bind_formats();
    bind_limits();
    bind_bool("time_implicit", ui_->rb_time_implicit, ui_->rb_time_explicit);
    bind_int("time_interval", ui_->le_time_interval);
    // Comes last because it reads the check boxes and fields that the bindings have just filled.
    show_state();
}

// Defined here, where the Ui class is complete, as the unique_ptr needs that to delete it.
DialogOutputOptionsCsv::~DialogOutputOptionsCsv() = default;

void DialogOutputOptionsCsv::bind_layout()
{
    // bind() gets a function that reads the widget and returns the option, whose present value
    // then fills the widget.
    const OutputOption& comment = bind("comment", [this] { return ui_->te_comment->toPlainText(); });
    ui_->te_comment->setPlainText(comment.to_string());
    const OutputOption& separator = bind("column_separator", [this] { return ui_->le_column_separator->text(); });
    ui_->le_column_separator->setText(separator.to_string());

    bind_bool("add_comment", ui_->cb_comment);
    bind_bool("add_separator_to_end_of_line", ui_->cb_add_separator_to_end_of_line);
    bind_bool("repeat_value", ui_->cb_repeat_values);
    bind_bool("include_csv_statistics", ui_->cb_include_statistic);
    bind_bool("include_text_markers", ui_->cb_include_text_markers);
    bind_bool("full_signal_names", ui_->cb_full_signal_names);
}

void DialogOutputOptionsCsv::bind_formats()
{
    bind_bool("comma", ui_->cb_comma);
    // Pairs each button with the number stored for it, so the order of the buttons on the page
    // does not matter.
    bind_choice("time_format", {{ui_->rb_hhmmss, int(CsvTimeFormat::clock)},
                                {ui_->rb_s_msec, int(CsvTimeFormat::seconds)},
                                {ui_->rb_counter, int(CsvTimeFormat::row_counter)}});
    bind_choice("signal_format", {{ui_->rb_raw_dec, int(CsvSignalFormat::raw_decimal)},
                                  {ui_->rb_raw_hex, int(CsvSignalFormat::raw_hexadecimal)},
                                  {ui_->rb_phys, int(CsvSignalFormat::physical)}});

    QComboBox* combo = ui_->combo_decimal_places;
    // The lambda copies the pointer, since the local variable is gone when the constructor ends
    // while the combo box lives on.
    const OutputOption& places = bind("decimal_places", [combo] { return combo->currentText().toInt(); });
    // If the combo box is not editable, a number missing from its list leaves the selection as it
    // was.
    combo->setCurrentText(QString::number(places.to_int()));
}

void DialogOutputOptionsCsv::bind_limits()
{
    bind_int("maximum_number_of_signals", ui_->le_number_of_signals);
    bind_bool("limit_maximum_number_of_messages", ui_->cb_maximum_number_of_messages);
    bind_int("maximum_number_of_messages", ui_->le_maximum_number_of_messages);
    bind_bool("limit_maximum_file_size", ui_->cb_maximum_file_size);
    bind_int("maximum_file_size", ui_->le_maximum_file_size);
}

void DialogOutputOptionsCsv::show_state()
{
    ui_->te_comment->setEnabled(ui_->cb_comment->isChecked());
    ui_->combo_decimal_places->setEnabled(ui_->rb_phys->isChecked());
    // Both results are computed before they are combined. With the calls joined by && a bad size
    // would skip the second one, and the row field would not be updated.
    const bool size_usable =
        enable_limit_field(ui_->le_maximum_file_size, ui_->cb_maximum_file_size, smallest_file_kbytes);
    const bool rows_usable = enable_limit_field(ui_->le_maximum_number_of_messages, ui_->cb_maximum_number_of_messages,
                                                fewest_rows_per_file);
    ui_->pb_ok->setEnabled(size_usable && rows_usable);
}
