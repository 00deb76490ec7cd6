#pragma once

#include <span>

class QGraphSignal;
class QPainter;
class QRect;

/// Paints the visible curves as far as they lie in `update_area`, later ones over earlier ones.
///
/// A noisy curve is thousands of nearly vertical lines, and a painter misses the cache with each of their pixels. So
/// all curves are first drawn into one layer that is stored column by column, and that layer is painted once.
void paint_graph_curves(QPainter& painter, std::span<QGraphSignal* const> curves, const QRect& update_area);
