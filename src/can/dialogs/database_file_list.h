#pragma once

#include "interfaces/runtime_host.h"
#include "widgets/file_field.h"

#include <QObject>
#include <QStringList>

class QAbstractButton;
class QListWidget;
class QMenu;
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
    /// Offers these in the menu, under "Attach to Fibex".
    void set_fibex_channels(std::vector<ZelFibexChannel> channels) { fibex_channels_ = std::move(channels); }

private:
    void add_fibex_attach_menu(QMenu& menu);
    void add_file();
    void run_menu(const QPoint& position);

    QListWidget* list_;
    FileFieldKind kind_;
    std::vector<ZelFibexChannel> fibex_channels_;
};
