#pragma once

#include <QPixmap>

/// A picture of a colour in a gray frame. That of an invalid colour is empty inside.
QPixmap color_swatch(const QColor& color, const QSize& size, qreal device_pixel_ratio);
