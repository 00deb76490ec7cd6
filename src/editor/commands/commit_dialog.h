#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CommitForm;
}

/// Asks for the log message of a commit.
class TvaDialogCvsCommit : public QDialog {
    Q_OBJECT

public:
    explicit TvaDialogCvsCommit(QWidget* parent = nullptr);
    ~TvaDialogCvsCommit() override;

    QString log_message() const;
    void set_log_message(const QString& message);

private:
    std::unique_ptr<Ui::CommitForm> ui_;
};
