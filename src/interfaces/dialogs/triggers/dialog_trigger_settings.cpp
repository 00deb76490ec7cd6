/*
 * Shows the trigger list and the condition list as two tabs over one shared draft. Both pages edit
 * the draft directly, so a change on one is there for the other. Accepting first commits open
 * cells, then checks the names, and only then writes the draft to the real conditions; cancelling
 * closes the dialog without that last step.
 */
#include "interfaces/dialogs/triggers/dialog_trigger_settings.h"

#include "interfaces/dialogs/triggers/window_trigger_cond_list.h"
#include "interfaces/dialogs/triggers/window_trigger_list.h"
#include "ui_dialog_trigger_settings.h"
#include "widgets/help_request.h"

ZelDialogTriggerSettings::ZelDialogTriggerSettings(ZelTriggerCondList& conditions, QWidget* parent)
    : QDialog(parent), draft_(conditions), trigger_page_(new ZelWindowTriggerList(draft_, this)),
      condition_page_(new ZelWindowTriggerCondList(draft_.conditions, this))
{
    setObjectName("trigger_settings");
    Ui::DialogTriggerSettingsBase form;
    form.setupUi(this);
    setWindowIcon(QIcon(":/icons/trigger_settings.svg"));
    pages_ = form.tab;
    pages_->addTab(trigger_page_, QIcon(":/icons/trigger_list.svg"), tr("Trigger List"));
    pages_->addTab(condition_page_, QIcon(":/icons/trigger_condition.svg"), tr("Trigger Condition List"));

    connect(form.pb_ok, &QPushButton::clicked, this, &ZelDialogTriggerSettings::accept);
    connect(form.pb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect_help_button(form.pb_help, "TriggerList");
}

ZelDialogTriggerSettings::~ZelDialogTriggerSettings()
{
    // The pages use the draft, which would go before them.
    delete pages_;
}

void ZelDialogTriggerSettings::accept()
{
    // A cell still being edited is committed first, or its value would be missing from what is
    // applied. `check_names` does the same for the other page.
    condition_page_->end_edit();
    if (!trigger_page_->check_names()) {
        pages_->setCurrentWidget(trigger_page_);
        return;
    }
    draft_.apply();
    QDialog::accept();
}
