#pragma once

class QGraphWindow;
class QPainter;
class QRect;

/// Paints the dotted lines at the ticks of a graph's axes, as far as they lie in `update_area`.
void paint_graph_grid(QPainter& painter, const QGraphWindow& window, const QRect& update_area);
