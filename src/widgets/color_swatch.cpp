/*
 * Paints in device pixels and sets the pixel ratio last.
 */
#include "widgets/color_swatch.h"

#include <QPainter>

QPixmap color_swatch(const QColor& color, const QSize& size, qreal device_pixel_ratio)
{
    QPixmap swatch(size * device_pixel_ratio);
    swatch.fill(color.isValid() ? color : QColor(Qt::transparent));
    QPainter painter(&swatch);
    painter.setPen(Qt::gray);
    // An outline is one pixel larger than its rectangle, hence the -1.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    swatch.setDevicePixelRatio(device_pixel_ratio);
    return swatch;
}
