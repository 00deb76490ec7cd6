/*
 * Edits the settings of one log file, either a logger handed in or one that the dialog creates for
 * the chosen format. set_logger() fills the widgets and remembers what they then show, and
 * is_modified() compares against that. The widgets' values reach a logger only through
 * apply_to_logger(), which also hands a created logger over to the caller.
 */
#include "logging/frames/dialogs/dialog_log_to_file.h"

#include "base/paths.h"
#include "interfaces/triggers/trigger_list.h"
#include "logging/frames/log_facility.h"
#include "logging/frames/log_file.h"
#include "ui_dialog_log_to_file.h"
#include "widgets/file_name_menu.h"
#include "widgets/help_request.h"
#include "widgets/number_validator.h"
#include "widgets/prompts.h"

#include <QFileInfo>

namespace {

constexpr int highest_message_limit = 100'000'000;
constexpr int highest_pretrigger_count = 50'000;

/// The byte counts behind the items of the size combo box.
constexpr std::array<uint32_t, 7> sizes{100'000, 500'000, 1'000'000, 5'000'000, 10'000'000, 50'000'000, 100'000'000};

uint32_t size_value(int index)
{
    // An index of -1, for no selection, turns into a huge unsigned number and so also yields the
    // first size.
    return std::size_t(index) < sizes.size() ? sizes[std::size_t(index)] : sizes.front();
}

int size_index(uint32_t bytes)
{
    const auto found = std::ranges::find(sizes, bytes);
    // A size that is not in the list is shown as the first: 2'000'000 appears as 100'000.
    // is_modified() allows for this.
    return found != sizes.end() ? int(found - sizes.begin()) : 0;
}

/// Without group separators, as "1,000" would be read as 0.
void accept_counts(QComboBox* combo, int highest)
{
    combo->setValidator(with_plain_numbers(new QIntValidator(0, highest, combo)));
    combo->setCompleter(nullptr); // it would make "1000" of a typed "100"
}

} // namespace

ZelDialogLogToFile::ZelDialogLogToFile(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::DialogLogToFileBase>())
{
    ui_->setupUi(this);
    setModal(true);

    for (const LogFacility& facility : LogFacility::all()) {
        if (facility.can_write())
            ui_->combo_format->addItem(facility.name);
    }
    // Filled only once, so a trigger added while the dialog exists is not offered.
    for (const auto& trigger : global_trigger_list())
        ui_->combo_trigger_name->addItem(trigger->name());
    accept_counts(ui_->cb_max_messages, highest_message_limit);
    accept_counts(ui_->combo_pre_trigger, highest_pretrigger_count);

    connect(ui_->pb_select_logfile, &QPushButton::clicked, this, &ZelDialogLogToFile::open_logfile_file_dialog);
    connect(ui_->pb_popup_logfile, &QPushButton::clicked, this, [this] { run_file_name_menu(*ui_->le_logfile_name); });
    connect(ui_->pb_setup, &QPushButton::clicked, this, &ZelDialogLogToFile::open_setup_dialog);
    connect(ui_->cb_enable_logging, &QCheckBox::toggled, this, &ZelDialogLogToFile::show_state);
    connect(ui_->cb_enable_trigger, &QCheckBox::toggled, this, &ZelDialogLogToFile::show_state);
    connect(ui_->le_logfile_name, &QLineEdit::textChanged, this, &ZelDialogLogToFile::show_state);
    // `activated` comes only from a choice by the user, so show_logger() can set the format
    // without a new logger being created.
    connect(ui_->combo_format, qOverload<int>(&QComboBox::activated), this, &ZelDialogLogToFile::format_changed);
    connect(ui_->rb_max_messages, &QRadioButton::toggled, ui_->cb_max_messages, &QWidget::setEnabled);
    connect(ui_->rb_max_size, &QRadioButton::toggled, ui_->cb_max_size, &QWidget::setEnabled);
    connect_help_button(ui_->pb_help, "CanLog");
    // Comes last because it reads the format combo box, which must be filled by then, to create a
    // logger for the format shown.
    set_logger(nullptr);
}

ZelDialogLogToFile::~ZelDialogLogToFile() = default;

void ZelDialogLogToFile::set_logger(LogFile* logger)
{
    given_logger_ = logger;
    // Without a logger given, the widgets keep what they show, and the new logger takes its format
    // from them.
    created_logger_ = logger ? nullptr : LogFacility::create_by_name(ui_->combo_format->currentText());
    if (logger)
        show_logger(*logger);
    // Read back from the widgets rather than taken from the logger, so that both sides of the
    // later comparison have gone through the same conversions.
    initial_settings_ = shown_settings();
    initial_trigger_name_ = ui_->combo_trigger_name->currentText();
    parameters_changed_ = false;
    show_state();
}

void ZelDialogLogToFile::show_logger(const LogFile& logger)
{
    const LogSettings& settings = logger.settings();
    ui_->cb_enable_logging->setChecked(settings.active);
    ui_->combo_format->setCurrentText(logger.facility().name);
    ui_->le_logfile_name->setText(settings.filename);
    ui_->cb_delete_empty_files->setChecked(settings.delete_empty_files);

    ui_->rb_append->setChecked(settings.write_mode == LogWriteMode::append);
    ui_->rb_overwrite->setChecked(settings.write_mode == LogWriteMode::overwrite);
    ui_->rb_increment_filename->setChecked(settings.write_mode == LogWriteMode::increment);
    ui_->rb_no_limit->setChecked(settings.size_mode == LogSizeMode::no_limit);
    ui_->rb_max_messages->setChecked(settings.size_mode == LogSizeMode::messages);
    ui_->rb_max_size->setChecked(settings.size_mode == LogSizeMode::bytes);
    ui_->cb_max_messages->setEditText(QString::number(settings.max_messages));
    ui_->cb_max_size->setCurrentIndex(size_index(settings.max_bytes));

    ui_->cb_enable_trigger->setChecked(settings.enable_trigger);
    ui_->combo_pre_trigger->setEditText(QString::number(settings.max_pretrigger_messages));
    // Without a trigger the combo box keeps its selection, which then names a trigger that the
    // logger does not have.
    if (logger.trigger())
        ui_->combo_trigger_name->setCurrentText(logger.trigger()->name());
}

LogSettings ZelDialogLogToFile::shown_settings() const
{
    // An empty or unreadable count becomes 0, as toUInt() answers 0 on failure.
    LogSettings settings{
        .active = ui_->cb_enable_logging->isChecked(),
        .filename = ui_->le_logfile_name->text(),
        .max_messages = ui_->cb_max_messages->currentText().toUInt(),
        .max_bytes = size_value(ui_->cb_max_size->currentIndex()),
        .delete_empty_files = ui_->cb_delete_empty_files->isChecked(),
        .max_pretrigger_messages = ui_->combo_pre_trigger->currentText().toUInt(),
        .enable_trigger = ui_->cb_enable_trigger->isChecked(),
    };
    // The append and no-limit buttons have no branch of their own: the members then keep the
    // defaults of `LogSettings`.
    if (ui_->rb_increment_filename->isChecked())
        settings.write_mode = LogWriteMode::increment;
    else if (ui_->rb_overwrite->isChecked())
        settings.write_mode = LogWriteMode::overwrite;
    if (ui_->rb_max_size->isChecked())
        settings.size_mode = LogSizeMode::bytes;
    else if (ui_->rb_max_messages->isChecked())
        settings.size_mode = LogSizeMode::messages;
    return settings;
}

bool ZelDialogLogToFile::is_modified() const
{
    // A value that was changed and put back counts as unmodified. Parameters of the setup dialog
    // do not show in these widgets, hence the separate flag.
    if (parameters_changed_ || current_logger() != given_logger_ || shown_settings() != initial_settings_ ||
        ui_->combo_trigger_name->currentText() != initial_trigger_name_)
        return true;

    // The widgets show a stand-in for a trigger that is gone or a size that is not in the list.
    const LogSettings& shown = initial_settings_;
    return given_logger_ &&
           ((shown.enable_trigger && !given_logger_->trigger()) ||
            (shown.size_mode == LogSizeMode::bytes && shown.max_bytes != given_logger_->settings().max_bytes));
}

bool ZelDialogLogToFile::apply_to_logger(std::unique_ptr<LogFile>& owner)
{
    // Must be asked first, since the steps below change the logger and the pointer that it
    // compares with.
    const bool modified = is_modified();
    if (created_logger_) {
        // Destroys the logger that `owner` held until now, which may be the given one, so
        // `given_logger_` is set anew at once.
        owner = std::move(created_logger_);
        given_logger_ = owner.get();
    }
    if (given_logger_) {
        given_logger_->set_settings(shown_settings());
        // Looked up by name, so a trigger removed or renamed since the combo box was filled gives
        // null.
        given_logger_->set_trigger(global_trigger_list().find(ui_->combo_trigger_name->currentText()));
    }
    return modified;
}

void ZelDialogLogToFile::reject()
{
    // Escape ends here too. A logger that was created but never applied is dropped.
    created_logger_.reset();
    QDialog::reject();
}

void ZelDialogLogToFile::show_state()
{
    const bool logging = ui_->cb_enable_logging->isChecked();
    const bool triggered = logging && ui_->cb_enable_trigger->isChecked();
    for (QWidget* widget : std::initializer_list<QWidget*>{
             ui_->combo_format, ui_->le_logfile_name, ui_->pb_select_logfile, ui_->pb_popup_logfile,
             ui_->cb_delete_empty_files, ui_->bg_write_mode, ui_->bg_max_size, ui_->cb_enable_trigger})
        widget->setEnabled(logging);
    // There may be no logger at all, for instance when none could be created for the format.
    ui_->pb_setup->setEnabled(logging && current_logger() && current_logger()->facility().has_settings());
    // A file name is needed only while logging is enabled, so logging can be switched off with the
    // name left empty.
    ui_->pb_ok->setEnabled(!logging || !ui_->le_logfile_name->text().isEmpty());
    ui_->combo_trigger_name->setEnabled(triggered);
    ui_->combo_pre_trigger->setEnabled(triggered);
}

void ZelDialogLogToFile::format_changed()
{
    const LogFacility* facility = LogFacility::find(ui_->combo_format->currentText());
    // Choosing the same format again keeps the logger, and with it what was entered in its setup
    // dialog.
    if (!facility || (current_logger() && &current_logger()->facility() == facility))
        return;

    // Replaces a logger created earlier, along with its parameters. The given one is left alone,
    // so that cancelling can still keep it.
    created_logger_ = LogFacility::create_by_name(facility->name);
    // An empty name stays empty, or it would become a bare extension and enable the OK button.
    if (const QString name = ui_->le_logfile_name->text(); !name.isEmpty())
        ui_->le_logfile_name->setText(replace_extension(name, facility->extension));
    // Needed although setText() can lead here as well: with an unchanged or empty name no signal
    // comes, yet the setup button depends on the new format.
    show_state();
}

void ZelDialogLogToFile::open_setup_dialog()
{
    if (current_logger() && current_logger()->parameters_dialog(this))
        parameters_changed_ = true;
}

void ZelDialogLogToFile::open_logfile_file_dialog()
{
    const QString suffix = '.' + (current_logger() ? current_logger()->facility().extension : "log");
    const FilePrompt prompt{
        .mode = FilePrompt::Mode::save_file,
        .title = {},
        .start_path = ui_->le_logfile_name->text(),
        .filter = '*' + suffix,
        .confirm_overwrite = false, // the write mode decides what becomes of an existing file
    };
    // A cancelled prompt gives an empty list, for which value(0) answers an empty string.
    QString name = user_prompts().pick_files(this, prompt).value(0);
    if (name.isEmpty())
        return;
    // With the suffix ".log", "run.txt" becomes "run.txt.log", while "RUN.LOG" stays as it is.
    if (!name.endsWith(suffix, Qt::CaseInsensitive))
        name += suffix;

    // When an existing file is refused, the name entered before stays in place.
    if (const QFileInfo file(name); file.exists() && !file.isWritable())
        show_critical(this, tr("Error"),
                      tr("Unable to open file '%1' for writing! Is the target path writable?").arg(name));
    else
        ui_->le_logfile_name->setText(name);
}
