/*
 * Joins a line edit and two buttons into one file field; choosing a file and starting an editor
 * are free functions that work without a field. The select button goes through
 * pick_readable_file(), which tries the file before the name reaches the line edit. The menu
 * button goes through run_file_name_menu(), which changes the line edit itself. The line edit's
 * text is the only place where the name is kept.
 */
#include "widgets/file_field.h"

#include "base/paths.h"
#include "platform/commands.h"
#include "widgets/file_name_menu.h"
#include "widgets/preview_file_dialog.h"
#include "widgets/prompts.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {

bool is_readable(const QString& name)
{
    // Really opens the file instead of asking for its permissions; the temporary QFile closes it
    // again at once.
    return QFile(native_stored_path(name)).open(QFile::ReadOnly);
}

QString pick_with_preview(QWidget* parent, const FileFieldKind& kind)
{
    PreviewFileDialog dialog(parent);
    dialog.setCaption(kind.caption);
    dialog.setFilters(kind.filter);
    return run_dialog(dialog) ? dialog.selectedFile() : QString();
}

} // namespace

void edit_with_companion(QWidget* parent, const QString& program, const QString& file_name)
{
    const QString path = application_directory() + '/' + program;
    // The absolute path keeps the file name valid whatever working directory the program has.
    if (!platform::start_detached(path, {QFileInfo(native_stored_path(file_name)).absoluteFilePath()}))
        show_warning(parent, FileField::tr("Error"), FileField::tr("Unable to start '%1'").arg(path));
}

FileFieldKind FileFieldKind::script()
{
    return {FileField::tr("Select Signal File"), FileField::tr("Signal files (*.sig);;All files (*)"),
            companion::text_editor};
}

QString pick_readable_file(QWidget* parent, const FileFieldKind& kind, const QString& start_path)
{
    const QString name = kind.with_preview ? pick_with_preview(parent, kind)
                                           : pick_file_to_open(parent, kind.caption, start_path, kind.filter);
    // An empty name means cancelled and passes without a message. A refused file also ends as an
    // empty name, so callers need only one test.
    if (name.isEmpty() || is_readable(name))
        return name;
    const QString usual = FileField::tr("Unable to open file '%1' for reading !\n");
    show_critical(parent, FileField::tr("Error"),
                  (kind.unreadable_text.isEmpty() ? usual : kind.unreadable_text).arg(name));
    return {};
}

FileField::FileField(QLineEdit* edit, QAbstractButton* select_button, QAbstractButton* menu_button, FileFieldKind kind)
    : QObject(edit), edit_(edit), select_button_(select_button), menu_button_(menu_button), kind_(std::move(kind))
{
    select_button->setIcon(QIcon(":/icons/file_name_choose.svg"));
    menu_button->setIcon(QIcon(":/icons/file_name_menu.svg"));
    connect(select_button, &QAbstractButton::clicked, this, &FileField::open_file_dialog);
    connect(menu_button, &QAbstractButton::clicked, this, &FileField::open_context_menu);
}

bool FileField::is_empty_or_readable() const
{
    return edit_->text().isEmpty() || is_readable(edit_->text());
}

void FileField::set_enabled(bool enabled)
{
    edit_->setEnabled(enabled);
    select_button_->setEnabled(enabled);
    menu_button_->setEnabled(enabled);
}

void FileField::open_file_dialog()
{
    const QString name = pick_readable_file(edit_->window(), kind_, edit_->text());
    if (!name.isEmpty()) {
        // The text is set before the signal, so a receiver that reads the field finds the new
        // name.
        edit_->setText(name);
        emit file_chosen(name);
    }
}

void FileField::open_context_menu()
{
    // The menu reports no result, so clearing is detected by comparing before and after. This
    // relies on the chosen action having run when run_file_name_menu() returns, and a field that
    // was already empty emits nothing.
    const bool had_name = !edit_->text().isEmpty();
    run_file_name_menu(*edit_, {.shown = !kind_.editor.isEmpty(), .open = [this](const QString& name) {
                                    edit_with_companion(edit_->window(), kind_.editor, name);
                                }});
    if (had_name && edit_->text().isEmpty())
        emit cleared();
}
