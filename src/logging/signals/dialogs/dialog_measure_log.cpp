/*
 * Lets the user switch recording on, choose a format and name the file. Three pointers carry the
 * state: the writer that was given, one the dialog created after a change of format, and the
 * current one, which is either of these or null. Signals of the widgets lead to show_state(),
 * which enables what fits the present choice. After acceptance hand_over() moves a created writer
 * to its new owner.
 */
#include "logging/signals/dialogs/dialog_measure_log.h"

#include "logging/signals/output_format.h"
#include "logging/signals/output_writer.h"
#include "ui_dialog_measure_log.h"
#include "widgets/file_name_menu.h"
#include "widgets/help_request.h"
#include "widgets/prompts.h"

#include <QFileInfo>

namespace {

/// The combo box's first item stands for no format.
constexpr int first_format_item = 1;

const OutputFormat* format_of(const OutputWriter* writer)
{
    return writer ? writer->format_entry() : nullptr;
}

} // namespace

ZelDialogMeasureLog::ZelDialogMeasureLog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::DialogMeasureLogBase>())
{
    ui_->setupUi(this);
    setModal(true);

    ui_->combo_format->addItem(tr(" UNKNOWN "));
    for (const OutputFormat& format : OutputFormat::all())
        ui_->combo_format->addItem(format.name() + " (" + format.description() + ')');

    connect(ui_->cb_enable_logging, &QCheckBox::toggled, this, &ZelDialogMeasureLog::show_state);
    connect(ui_->le_logfile_name, &QLineEdit::textChanged, this, &ZelDialogMeasureLog::show_state);
    // activated() is sent for a choice by the user alone, so setCurrentIndex() in set_writer()
    // does not create a new writer.
    connect(ui_->combo_format, qOverload<int>(&QComboBox::activated), this, &ZelDialogMeasureLog::format_changed);
    connect(ui_->pb_setup, &QPushButton::clicked, this, &ZelDialogMeasureLog::open_setup_dialog);
    connect(ui_->pb_select_logfile, &QPushButton::clicked, this, &ZelDialogMeasureLog::open_logfile_file_dialog);
    connect(ui_->pb_popup_logfile, &QPushButton::clicked, this, [this] { run_file_name_menu(*ui_->le_logfile_name); });
    connect_help_button(ui_->pb_help, "MeasureLog");
    show_state();
}

ZelDialogMeasureLog::~ZelDialogMeasureLog() = default;

void ZelDialogMeasureLog::set_writer(OutputWriter* writer)
{
    initial_writer_ = current_writer_ = writer;
    // A copy, because the setup dialog changes the writer's own options and is_modified() needs
    // the former ones.
    initial_options_ = writer ? writer->options() : std::deque<OutputOption>();

    const OutputFormat* format = format_of(writer);
    // The format with index 2 is item 3, and no format is item 0.
    ui_->combo_format->setCurrentIndex(format ? format->index() + first_format_item : 0);
    ui_->cb_enable_logging->setChecked(writer != nullptr);
    show_state();
}

void ZelDialogMeasureLog::set_file_name(const QString& name)
{
    initial_file_name_ = name;
    ui_->le_logfile_name->setText(name);
}

// Switching recording off hides the current writer without discarding it, so switching it on again
// brings it back.
OutputWriter* ZelDialogMeasureLog::writer() const
{
    return ui_->cb_enable_logging->isChecked() ? current_writer_ : nullptr;
}

QString ZelDialogMeasureLog::file_name() const
{
    return ui_->le_logfile_name->text();
}

bool ZelDialogMeasureLog::is_modified() const
{
    if (writer() != initial_writer_ || file_name() != initial_file_name_)
        return true;
    // The chosen writer is the given one here, so a difference can only be in its options.
    return initial_writer_ && initial_writer_->options() != initial_options_;
}

// For an accepted dialog: after reject() writer() is null, and a call would empty the owner of a
// given writer.
bool ZelDialogMeasureLog::hand_over(std::unique_ptr<OutputWriter>& owner)
{
    // Has to be taken first, since set_writer() makes the new state the initial one.
    const bool modified = is_modified();
    if (writer() != initial_writer_) {
        // A chosen writer other than the given one can only be the created one. The assignment
        // destroys what the owner held before.
        owner = writer() ? std::move(created_writer_) : nullptr;
        set_writer(owner.get()); // the given one is gone
    }
    return modified;
}

void ZelDialogMeasureLog::reject()
{
    // Cleared first, as it may point to the writer destroyed in the next line.
    current_writer_ = nullptr;
    created_writer_.reset();
    QDialog::reject();
}

void ZelDialogMeasureLog::show_state()
{
    const bool on = ui_->cb_enable_logging->isChecked();
    ui_->combo_format->setEnabled(on);
    ui_->le_logfile_name->setEnabled(on);
    ui_->pb_select_logfile->setEnabled(on);
    ui_->pb_popup_logfile->setEnabled(on);
    ui_->pb_setup->setEnabled(on && current_writer_);
    // A file name is required just while recording is on.
    ui_->pb_ok->setEnabled(!on || !file_name().isEmpty());
}

void ZelDialogMeasureLog::format_changed(int item)
{
    const OutputFormat* format = OutputFormat::find_by_index(item - first_format_item);
    // Choosing the present format again keeps the writer with its options and the file name.
    if (format == format_of(current_writer_))
        return;

    // Destroys a writer created for an earlier choice, but not the given one, which belongs to the
    // window. Going back to the first format therefore creates a new writer with default options.
    created_writer_ = format ? format->create_writer() : nullptr;
    current_writer_ = created_writer_.get();
    ui_->le_logfile_name->clear(); // it carries the former format's extension
    show_state();
    open_setup_dialog();
}

void ZelDialogMeasureLog::open_setup_dialog()
{
    if (current_writer_)
        current_writer_->options_dialog(this);
}

void ZelDialogMeasureLog::open_logfile_file_dialog()
{
    const OutputFormat* format = format_of(current_writer_);
    if (!format)
        return;

    const QString suffix = '.' + format->extension();
    const FilePrompt prompt{
        .mode = FilePrompt::Mode::save_file,
        .title = tr("Choose Destination File"),
        .start_path = file_name(),
        .filter = format->name() + " (*" + suffix + ");;" + tr("All Files (*.*)"),
        .confirm_overwrite = false, // asked below, about the name with its extension
    };
    // value(0) gives an empty name when nothing was picked.
    QString name = user_prompts().pick_files(this, prompt).value(0);
    if (name.isEmpty())
        return;
    // Done before the check for an existing file, so that "run1" is looked up as "run1.csv". A
    // name ending in ".CSV" stays as it is.
    if (!name.endsWith(suffix, Qt::CaseInsensitive))
        name += suffix;
    // A refused overwrite leaves the former name in the field.
    if (!QFileInfo::exists(name) || may_overwrite(name))
        ui_->le_logfile_name->setText(name);
}

bool ZelDialogMeasureLog::may_overwrite(const QString& name)
{
    // The order must match that of the button texts below, because the answer is compared with
    // these numbers.
    enum Button { yes, no };
    const MessagePrompt prompt{
        .icon = MessagePrompt::Icon::warning,
        .title = tr("Warning"),
        .text = tr("Output file '%1' already exists.\nDo you want to overwrite ?").arg(name),
        .buttons = {tr("&Yes"), tr("&No")},
        .default_button = no,
    };
    return user_prompts().ask(this, prompt) == yes;
}
