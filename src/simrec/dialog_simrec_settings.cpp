/*
 * Lets the user edit the settings of a ZelSimRecIf. configure copies them into the widgets, runs
 * the dialog and hands the result of settings() back to the interface. The widgets hold the
 * values, except for the video mode, which is kept in mode_. status_changed derives from both
 * which widgets are enabled and whether OK can be pressed, so a change that affects this has to
 * end there.
 */
#include "simrec/dialog_simrec_settings.h"

#include "base/paths.h"
#include "simrec/video/video_engine.h"
#include "ui_dialog_simrec_settings.h"
#include "widgets/file_field.h"
#include "widgets/file_name_menu.h"
#include "widgets/help_request.h"
#include "widgets/prompts.h"

namespace {

// Tries to open the file instead of asking for its permissions; the temporary QFile closes it
// again at once.
bool is_readable(const QString& path)
{
    return QFile(native_stored_path(path)).open(QFile::ReadOnly);
}

/// A capture may go to a new file or over one that can be written.
bool is_writable_or_new(const QString& path)
{
    const QFileInfo file(native_stored_path(path));
    // An existing path must be a plain file, so a folder is refused.
    return !file.exists() || (file.isFile() && file.isWritable());
}

// A free function has no tr() of its own; calling the dialog's puts the texts into its translation
// context.
FileFieldKind video_kind()
{
    return {.caption = ZelDialogSimRecSettings::tr("Select Video File"),
            .filter = ZelDialogSimRecSettings::tr("Video File (*.avi *.mxf);;All Files (*)"),
            .with_preview = false};
}

FileFieldKind data_kind()
{
    return {.caption = ZelDialogSimRecSettings::tr("Select Data File"),
            .filter = ZelDialogSimRecSettings::tr("Data Files (*.csv *.dat);;All Files (*)"),
            .with_preview = false};
}

} // namespace

ZelDialogSimRecSettings::ZelDialogSimRecSettings(QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::DialogSimRecSettingsBase>())
{
    // Creates the widgets behind form_, so it must precede every use of them.
    form_->setupUi(this);
    setObjectName("SimRecIfSettings");
    setWindowIcon(QIcon(":/icons/simrec_interface.svg"));
    // Must exist before the first status_changed, which uses it. It is given the script's edit and
    // buttons, so the loops below deal with video and data alone.
    script_field_ = new FileField(form_->le_script_file, form_->pb_select_script_file, form_->pb_popup_script,
                                  FileFieldKind::script());
    for (QAbstractButton* button : {form_->pb_select_video_file, form_->pb_select_data_file})
        button->setIcon(QIcon(":/icons/file_name_choose.svg"));
    for (QAbstractButton* button : {form_->pb_popup_video, form_->pb_popup_data})
        button->setIcon(QIcon(":/icons/file_name_menu.svg"));

    connect(form_->pb_select_video_file, &QPushButton::clicked, this, &ZelDialogSimRecSettings::open_video_file_dialog);
    connect(form_->pb_select_data_file, &QPushButton::clicked, this, &ZelDialogSimRecSettings::open_data_file_dialog);
    connect(form_->pb_popup_video, &QPushButton::clicked, this, &ZelDialogSimRecSettings::open_video_context_menu);
    connect(form_->pb_popup_data, &QPushButton::clicked, this, &ZelDialogSimRecSettings::open_data_context_menu);
    // clicked reports the user's clicks but not setChecked, so the setters call status_changed
    // themselves.
    for (QCheckBox* box : {form_->cb_activate, form_->cb_compressor})
        connect(box, &QCheckBox::clicked, this, &ZelDialogSimRecSettings::status_changed);
    // textChanged also follows setText, so the setters of the three paths need no call of their
    // own.
    for (QLineEdit* edit : {form_->le_script_file, form_->le_video_file, form_->le_data_file})
        connect(edit, &QLineEdit::textChanged, this, &ZelDialogSimRecSettings::status_changed);
    // activated reports a choice by the user, not setCurrentIndex, so set_video_mode does not call
    // itself through the box. The entries must stand in the order of VideoMode, as the index is
    // cast to it.
    connect(form_->combo_mode, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { set_video_mode(VideoMode(index)); });
    connect(form_->pb_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(form_->pb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect_help_button(form_->pb_help, "SimRecSettingsDialog");
    // Brings the widgets into a consistent state before any value has been set.
    status_changed();
}

// Defined here, where the included ui header makes the form's type complete for its deletion.
ZelDialogSimRecSettings::~ZelDialogSimRecSettings() = default;

// Returns true when the dialog was accepted and the interface took the settings; after a cancel,
// apply_settings is not called. The order of the setters matters: the lists come before the names
// looked up in them, and the mode before the video file, because a change of mode clears that
// path. An interface of another type makes the cast throw std::bad_cast.
bool ZelDialogSimRecSettings::configure(ZelSignalIf& interface, QWidget* parent)
{
    auto& simrec = dynamic_cast<ZelSimRecIf&>(interface);
    const ZelSimRecIf::Settings present = simrec.settings();
    ZelDialogSimRecSettings dialog(parent);
    dialog.set_capture_device_list(ZelVideoEngine::captureDevices());
    dialog.set_compressor_list(ZelVideoEngine::videoCompressors());
    dialog.set_activated(present.active);
    dialog.set_video_mode(present.video_mode);
    dialog.set_data_file(present.data_file);
    dialog.set_video_file(present.video_file);
    dialog.set_script_file(present.script_file);
    dialog.set_compressor(present.compressor);
    dialog.set_capture_device(present.capture_device);
    return run_dialog(dialog) && simrec.apply_settings(dialog.settings());
}

void ZelDialogSimRecSettings::set_capture_device_list(const QStringList& names)
{
    form_->combo_capture->clear();
    form_->combo_capture->addItems(names);
    status_changed();
}

void ZelDialogSimRecSettings::set_compressor_list(const QStringList& names)
{
    form_->combo_compressor->clear();
    form_->combo_compressor->addItems(names);
    status_changed();
}

void ZelDialogSimRecSettings::set_activated(bool active)
{
    form_->cb_activate->setChecked(active);
    status_changed();
}

void ZelDialogSimRecSettings::set_video_mode(VideoMode mode)
{
    // Choosing the present mode again keeps the video path.
    if (mode == mode_)
        return;
    // A file picked for replay would otherwise remain as the target of a capture. The clearing
    // already triggers status_changed, but with the old mode, so the call at the end is needed as
    // well.
    form_->le_video_file->clear();
    mode_ = mode;
    // The box already shows the mode when the user chose it there, but has to follow when
    // configure sets it.
    if (form_->combo_mode->currentIndex() != int(mode))
        form_->combo_mode->setCurrentIndex(int(mode));
    status_changed();
}

void ZelDialogSimRecSettings::set_data_file(const QString& path)
{
    form_->le_data_file->setText(path);
}

void ZelDialogSimRecSettings::set_video_file(const QString& path)
{
    form_->le_video_file->setText(path);
}

void ZelDialogSimRecSettings::set_script_file(const QString& path)
{
    form_->le_script_file->setText(path);
}

// An empty name means no compressor and clears the check box. So does a name that is not in the
// list, and compressor() is then empty.
void ZelDialogSimRecSettings::set_compressor(const QString& name)
{
    const int index = name.isEmpty() ? -1 : form_->combo_compressor->findText(name, Qt::MatchExactly);
    if (index >= 0)
        form_->combo_compressor->setCurrentIndex(index);
    form_->cb_compressor->setChecked(index >= 0);
    status_changed();
}

// An unknown name leaves the selection as it is. No rule in status_changed depends on the device,
// so no update is needed.
void ZelDialogSimRecSettings::set_capture_device(const QString& name)
{
    if (const int index = form_->combo_capture->findText(name, Qt::MatchExactly); index >= 0)
        form_->combo_capture->setCurrentIndex(index);
}

bool ZelDialogSimRecSettings::is_activated() const
{
    return form_->cb_activate->isChecked();
}

QString ZelDialogSimRecSettings::compressor() const
{
    // The empty string stands for an unticked box, just as set_compressor reads it.
    return form_->cb_compressor->isChecked() ? form_->combo_compressor->currentText() : QString();
}

QString ZelDialogSimRecSettings::capture_device() const
{
    return form_->combo_capture->currentText();
}

QString ZelDialogSimRecSettings::data_file() const
{
    return form_->le_data_file->text();
}

QString ZelDialogSimRecSettings::video_file() const
{
    return form_->le_video_file->text();
}

QString ZelDialogSimRecSettings::script_file() const
{
    return form_->le_script_file->text();
}

ZelSimRecIf::Settings ZelDialogSimRecSettings::settings() const
{
    // The values must follow the member order of Settings; two exchanged strings would still
    // compile.
    return {is_activated(), mode_, data_file(), video_file(), script_file(), compressor(), capture_device()};
}

// An empty path passes in every mode. Replay needs a file that can be read, capture one that can
// be written or does not exist yet, and the other modes do not look at the path.
bool ZelDialogSimRecSettings::video_file_passes() const
{
    const QString path = video_file();
    if (path.isEmpty())
        return true;
    if (mode_ == VideoMode::replay)
        return is_readable(path);
    if (mode_ == VideoMode::capture)
        return is_writable_or_new(path);
    return true;
}

bool ZelDialogSimRecSettings::data_file_passes() const
{
    // Outside the file modes the path is not used, so a stale one must not block OK.
    return !is_file_mode() || data_file().isEmpty() || is_readable(data_file());
}

// Runs after each edit of a path, so OK follows the typing; while the dialog is activated, the
// files are probed each time.
void ZelDialogSimRecSettings::status_changed()
{
    const bool active = is_activated();
    const bool files = active && is_file_mode();
    form_->combo_mode->setEnabled(active);
    form_->le_parameters->setEnabled(active);
    script_field_->set_enabled(active);
    // The type is spelled out because the list mixes line edits and buttons, from which no common
    // type could be deduced.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{form_->le_video_file, form_->pb_select_video_file, form_->pb_popup_video,
                                         form_->le_data_file, form_->pb_select_data_file, form_->pb_popup_data})
        widget->setEnabled(files);
    form_->cb_compressor->setEnabled(active && mode_ == VideoMode::capture);
    // In capture mode the tick box is enabled first, and the list follows once it is ticked.
    form_->combo_compressor->setEnabled(active && mode_ == VideoMode::capture && form_->cb_compressor->isChecked());
    form_->combo_capture->setEnabled(active && (mode_ == VideoMode::capture || mode_ == VideoMode::grabber));
    // A deactivated interface can be accepted whatever its paths are, so a missing file does not
    // prevent switching it off.
    form_->pb_ok->setEnabled(!active ||
                             (video_file_passes() && data_file_passes() && script_field_->is_empty_or_readable()));
}

void ZelDialogSimRecSettings::open_video_file_dialog()
{
    if (mode_ == VideoMode::replay) {
        if (const QString name = pick_readable_file(this, video_kind(), video_file()); !name.isEmpty())
            form_->le_video_file->setText(name);
        return;
    }
    // Past this point a target for a capture is chosen; modes other than replay and capture have
    // no file to pick.
    if (mode_ != VideoMode::capture)
        return;
    // The prompt does not ask about overwriting, because the code below reports an existing file
    // itself.
    const QStringList chosen = user_prompts().pick_files(this, {.mode = FilePrompt::Mode::save_file,
                                                                .title = tr("Select Video File"),
                                                                .start_path = video_file(),
                                                                .filter = tr("Video File (*.avi);;All Files (*)"),
                                                                .confirm_overwrite = false});
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return;
    QString name = chosen.front();
    // Comes before the check for an existing file, so that "clip" is tested as "clip.avi", the
    // name that will be stored.
    if (!name.contains('.'))
        name += ".avi";
    if (QFileInfo::exists(name)) {
        // A refused file leaves the old path in the edit.
        if (!is_writable_or_new(name)) {
            show_critical(this, tr("Error"), tr("File '%1' is not writeable !\n").arg(name));
            return;
        }
        // Merely a notice: the path is taken all the same.
        show_warning(this, tr("Warning"), tr("File '%1' already exists !\n").arg(name));
    }
    form_->le_video_file->setText(name);
}

void ZelDialogSimRecSettings::open_data_file_dialog()
{
    // An empty name means that nothing was picked, and the present path stays.
    if (const QString name = pick_readable_file(this, data_kind(), data_file()); !name.isEmpty())
        form_->le_data_file->setText(name);
}

void ZelDialogSimRecSettings::open_video_context_menu()
{
    // A video gets no entry for editing.
    run_file_name_menu(*form_->le_video_file, {.shown = false});
}

void ZelDialogSimRecSettings::open_data_context_menu()
{
    // Ignores case, so RUN.CSV can be edited too. For other names, such as a .dat file, edit.open
    // stays empty.
    const bool editable = data_file().toLower().endsWith(".csv");
    FileEditEntry edit;
    if (editable)
        edit.open = [this](const QString& name) { edit_with_companion(this, companion::text_editor, name); };
    run_file_name_menu(*form_->le_data_file, edit);
}
