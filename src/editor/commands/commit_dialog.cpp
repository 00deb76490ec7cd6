#include "editor/commands/commit_dialog.h"

#include "ui_commit_dialog.h"

TvaDialogCvsCommit::TvaDialogCvsCommit(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::CommitForm>())
{
    setObjectName("TvaDialogCvsCommit");
    ui_->setupUi(this);
    connect(ui_->buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TvaDialogCvsCommit::~TvaDialogCvsCommit() = default;

QString TvaDialogCvsCommit::log_message() const
{
    return ui_->te_log_message->toPlainText();
}

void TvaDialogCvsCommit::set_log_message(const QString& message)
{
    ui_->te_log_message->setPlainText(message);
}
