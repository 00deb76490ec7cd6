#pragma once

#include <QObject>
#include <QStringList>

class QAbstractButton;
class QListWidget;
class QPoint;

/// Makes a list and two buttons of a settings form the field for an interface's network databases: the first button
/// adds a file, the second and a right click open the menu of the current entry. It belongs to the list.
class DatabaseFileList final : public QObject {
    Q_OBJECT

public:
    DatabaseFileList(QListWidget* list, QAbstractButton* select_button, QAbstractButton* menu_button);

    QStringList files() const;
    void set_files(const QStringList& files);

private:
    void add_file();
    void run_menu(const QPoint& position);

    QListWidget* list_;
};
