// Saving, closing and watching the file.

#include "editor/view/editor_io.h"
#include "editor/view/editor_settings.h"

#include <QCloseEvent>
#include <QScopedValueRollback>

// When the buffer refuses the path nothing is written. Without a text, or when view only, the path
// is left alone and `save_text` gives the -1.
int TvaEditorIO::save_text_as(const QString& path)
{
    if (buffer_ && !view_only_ && buffer_->set_path(path) != 0)
        return -1;
    return save_text();
}

int TvaEditorIO::save_text()
{
    if (view_only_)
        return -1;
    int result = -1;
    // The path is also empty without a text, so the branches below may use `buffer_` untested.
    if (path().isEmpty()) {
        warn_user(this, tr("Error"), tr("No text or missing file name for saving`"));
    } else if (buffer_->file_mode() == FileMode::binary) {
        warn_user(this, tr("Warning"),
                  tr("Unabe to save BINARY file `%1`.\nChange file mode before saving.").arg(path()));
    } else {
        result = buffer_->save(BackupPolicy::from_settings(settings_group("global")));
        if (result != 0)
            warn_user(this, tr("Error"), tr("An error occured during saving file `%1` !").arg(path()));
    }
    // Runs after a failure too, so that the display and the status signals follow whatever state
    // the buffer is in.
    refresh();
    return result;
}

void TvaEditorIO::change_name(const QString& path)
{
    if (!path.isEmpty())
        with_text([&](TvaTextBuffer& text) { text.set_path(path); });
}

Answer TvaEditorIO::ask_to_save()
{
    return ask_yes_no_cancel(this, tr("Save Text '%1' before closing ?").arg(path().isEmpty() ? "???" : path()));
}

bool TvaEditorIO::may_close()
{
    // Changes in a view only text are dropped without a question, since `save_text` would refuse
    // them anyway.
    if (!is_modified() || view_only_)
        return true;
    const Answer answer = ask_to_save();
    // A yes closes only if the save succeeds. After a failed save, as after Cancel, the editor
    // stays open with its edits.
    return answer == Answer::no || (answer == Answer::yes && save_text() == 0);
}

void TvaEditorIO::closeEvent(QCloseEvent* event)
{
    // The exchange stands first so that the flag is used up even without a text. Returning leaves
    // the event accepted, and the widget closes.
    if (std::exchange(close_without_asking_, false) || !buffer_)
        return;
    buffer_->end_selection();
    // Once the buffer is gone, a file check still queued by `focusInEvent` finds no text and does
    // nothing.
    if (may_close())
        buffer_.reset();
    else
        event->ignore();
}

void TvaEditorIO::check_file_on_disk()
{
    // The focus comes back from each box, and with it another check.
    if (!buffer_ || checking_file_)
        return;
    // Lowered again on every way out, including the one where the user declines to reload.
    const QScopedValueRollback checking(checking_file_, true);
    // The box can open in the middle of typing, and reloading cannot be undone: a stray key must not drop edits.
    const Answer preset = is_modified() ? Answer::no : Answer::yes;
    if (buffer_->file_changed() &&
        ask_yes_no(this, tr("File '%1' has been altered on disk !!\nReload ?").arg(path()), preset))
        with_text(&TvaTextBuffer::reload);
    // The box runs an event loop in which the text can be closed, so `buffer_` is tested again.
    if (buffer_ && buffer_->writability_changed())
        report_writability();
}

// Needs a text. The status signal goes out before the box opens, so that listeners need not wait
// for the user's answer. The first wording holds for a file that has become writable; the other
// two replace it for a read-only one, with or without unsaved changes.
void TvaEditorIO::report_writability()
{
    emit text_status_changed(is_modified());
    QString text = tr("File '%1' attributes have been changed from READONLY to READ/WRITE");
    if (buffer_->is_read_only() && is_modified())
        text = tr("File '%1' has been modified and is now READONLY on disk !!!?");
    else if (buffer_->is_read_only())
        text = tr("File '%1' attributes have been changed from READ/WRITE to READONLY");
    warn_user(this, tr("Warning"), text.arg(path()));
}
