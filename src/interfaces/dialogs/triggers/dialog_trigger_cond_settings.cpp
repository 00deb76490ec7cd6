/*
 * Wraps the editor of one trigger condition in a dialog with OK, Cancel and Help. The condition's
 * type number selects a registered kind, whose factory makes the editor. The editor is filled
 * before the dialog runs and read back only after it was accepted, so cancelling leaves the
 * caller's data as it was.
 */
#include "interfaces/dialogs/triggers/dialog_trigger_cond_settings.h"

#include "interfaces/dialogs/triggers/window_trigger_cond.h"
#include "interfaces/triggers/trigger_cond_type.h"
#include "ui_dialog_trigger_cond_settings.h"
#include "widgets/help_request.h"
#include "widgets/prompts.h"

void ZelDialogTriggerCondSettings::edit(QWidget* parent, ZelTriggerCondData& data, const ZelTriggerList& triggers)
{
    const ZelTriggerCondType* kind = ZelTriggerCondType::find(data.type());
    // A type number that is not registered, or a kind without an editor, opens no dialog.
    if (!kind || !kind->create_editor)
        return;
    ZelDialogTriggerCondSettings dialog(parent, *kind);
    dialog.editor_->set_cond_data(data, triggers);
    if (run_dialog(dialog))
        dialog.editor_->get_cond_data(data);
}

ZelDialogTriggerCondSettings::ZelDialogTriggerCondSettings(QWidget* parent, const ZelTriggerCondType& kind)
    : QDialog(parent), editor_(kind.create_editor(this))
{
    Ui::ZelDialogTriggerCondSettings form;
    form.setupUi(this);
    form.base_layout->insertWidget(0, editor_, 1);
    setWindowIcon(QIcon(":/icons/trigger_condition.svg"));
    adjustSize();
    connect(form.pb_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(form.pb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect_help_button(form.pb_help, kind.class_name);
}
