#pragma once

#include <QCoreApplication>

class QAction;
class ZelMain;

/// The commands that menus, tool buttons and shortcuts share. They belong to the main window.
struct ZelMainActions {
    Q_DECLARE_TR_FUNCTIONS(ZelMainActions)

public:
    explicit ZelMainActions(ZelMain& main);

    QAction* new_configuration;
    QAction* open;
    QAction* save;
    QAction* save_as;
    QAction* exit;

    QAction* interface_list;
    QAction* clear_messages;
    QAction* compile;
    QAction* start;
    QAction* stop;

    QAction* create_workspace;
    QAction* rename_workspace;
    QAction* delete_workspace;

    /// Enables those that the main window's state allows.
    void show_state(ZelMain& main) const;
};
