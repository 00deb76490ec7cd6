/*
 * Shows the description files in an editable list and hands the edited list back through files(),
 * leaving it to the caller to apply it.
 */
#include "core/main_window/dialog_global_description_files.h"

#include "can/dialogs/database_file_list.h"
#include "ui_dialog_global_description_files.h"
#include "widgets/help_request.h"

ZelDialogGlobalDescriptionFiles::ZelDialogGlobalDescriptionFiles(QWidget* parent, const QStringList& files)
    : QDialog(parent)
{
    setObjectName("GlobalDescriptionFiles");
    // Needed only during construction: the widgets it creates belong to the dialog and outlive it.
    Ui::DialogGlobalDescriptionFilesBase form;
    form.setupUi(this);
    list_ = new DatabaseFileList(form.lb_files, form.pb_select, form.pb_popup,
                                 {.caption = tr("Add Description File"),
                                  .filter = tr("Network descriptions (*.fbx *.fibex *.xml *.autosar *.arxml)"),
                                  .editor = companion::text_editor,
                                  .with_preview = false});
    list_->set_files(files);
    connect(form.pb_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(form.pb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect_help_button(form.pb_help, "GlobalDescriptionFiles");
}

// Cancel does not undo edits in the list, so callers should look at the dialog's result before
// using this.
QStringList ZelDialogGlobalDescriptionFiles::files() const
{
    return list_->files();
}
