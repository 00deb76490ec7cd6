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
    /// The user has changed the font or the look of a curve, of which the graph itself says nothing.
    void appearance_changed();

protected:
    void extend_context_menu(QMenu* menu) override;

private:
    ZelScope* const scope_;
};
