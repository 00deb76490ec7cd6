#pragma once

#include <QDialog>

class DatabaseFileList;

/// Edits the list of global description files.
class ZelDialogGlobalDescriptionFiles : public QDialog {
    Q_OBJECT

public:
    ZelDialogGlobalDescriptionFiles(QWidget* parent, const QStringList& files);

    QStringList files() const;

private:
    DatabaseFileList* list_;
};
