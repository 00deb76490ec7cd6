#pragma once

#include <QWidget>

class PnxConfigGroup;
class QStackedWidget;
class ZelTabBar;
class ZelWorkspace;

/// The main window's centre: a tab for each workspace, above the one that is selected.
class ZelWorkspaceStack : public QWidget {
    Q_OBJECT

public:
    /// The first workspace, which always exists.
    static constexpr int default_id = 0;

    explicit ZelWorkspaceStack(QWidget* parent);

    ZelTabBar& tab_bar() const { return *tab_bar_; }
    /// Has the size that each workspace has while it is shown.
    const QWidget& pages() const;

    ZelWorkspace& current() const;
    /// Null when there is none of that id.
    ZelWorkspace* find(int id) const;
    /// An unknown id selects the default workspace.
    void select(int id);

    /// Adds a workspace and selects it. An id that is negative, taken or too large is replaced by a free one.
    void create(const QString& label, int id = -1);
    /// "New Workspace" and the smallest number that is not in use.
    QString unused_label() const;
    /// Asks for a new label. False when the user entered one that changes nothing.
    bool rename(int id);
    /// Deletes the workspace with all that is in it, unless it is the default one.
    void remove(int id);
    /// Leaves the default workspace alone, under its default label.
    void reset();

    void write_configuration(PnxConfigGroup& defaults) const;
    void read_configuration(const PnxConfigGroup& defaults);

signals:
    void right_button_pressed(const QPoint& global_position);

private:
    void workspace_selected(int position);

    ZelTabBar* tab_bar_;
    /// In the order of the tabs.
    QStackedWidget* pages_;
};
