#pragma once

#include <QCoreApplication>

class QGraphWindow;
class QMenu;

/// Makes the entries of a graph's context menu for its present state.
class QGraphContextMenu {
    Q_DECLARE_TR_FUNCTIONS(QGraphContextMenu)

public:
    explicit QGraphContextMenu(QGraphWindow& window) : window_(&window) {}

    void fill(QMenu& menu) const;

private:
    void add_commands(QMenu& menu) const;
    void add_signal_properties(QMenu& menu) const;
    void add_signal_modes(QMenu& menu) const;
    void add_draw_modes(QMenu& menu) const;

    QGraphWindow* window_;
};
