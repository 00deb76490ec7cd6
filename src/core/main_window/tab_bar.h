#pragma once

#include <QTabBar>

/// The tabs of the workspaces. Positions shift when a tab goes; the workspace id that each tab carries stays.
class ZelTabBar : public QTabBar {
    Q_OBJECT

public:
    explicit ZelTabBar(QWidget* parent);

    /// Answers the new tab's position.
    int add_tab(const QString& label, int workspace_id);
    int id_at(int position) const;
    QString label_at(int position) const;
    void set_label(int position, const QString& label);

    /// These answer the position, or -1.
    int tab_by_id(int workspace_id) const;
    int tab_by_label(const QString& label) const;

    /// One more than the largest id.
    int next_free_id() const;

signals:
    void double_clicked(int workspace_id);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
