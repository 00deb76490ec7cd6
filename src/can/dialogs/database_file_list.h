#pragma once

#include "widgets/file_field.h"

#include <QObject>
#include <QStringList>

class QAbstractButton;
class QListWidget;
class QPoint;

/// Makes a list and two buttons of a settings form the field for a row of description files: the first button
/// adds a file, the second and a right click open the menu of the current entry. It belongs to the list.
class DatabaseFileList final : public QObject {
    Q_OBJECT

public:
    DatabaseFileList(QListWidget* list, QAbstractButton* select_button, QAbstractButton* menu_button,
                     FileFieldKind kind = network_databases());

    /// The files of every registered format that can be read.
    static FileFieldKind network_databases();

    QStringList files() const;
    void set_files(const QStringList& files);

private:
    void add_file();
    void run_menu(const QPoint& position);

    QListWidget* list_;
    FileFieldKind kind_;
};
