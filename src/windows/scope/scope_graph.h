#pragma once

#include "widgets/graph/graph_window.h"

class ZelScope;

/// A scope's graph, whose context menu starts with the entries of the window.
class ZelGraphWindow : public QGraphWindow {
    Q_OBJECT

public:
    explicit ZelGraphWindow(ZelScope* scope);

    void show_context_menu(const QPoint& global_position) override;

signals:
    /// Any setting of the graph may have changed.
    void context_menu_closed();

protected:
    void extend_context_menu(QMenu* menu) override;

private:
    ZelScope* const scope_;
};
