/*
 * Places a picture by one rule per axis and draws it there. If either axis stretches, a smoothly
 * scaled copy is kept, so that repainting at the same size need not scale again.
 */
#include "widgets/gauges/aligned_pixmap.h"

#include <QPainter>

namespace {

int offset(int alignment, int area, int extent)
{
    switch (alignment) {
    case AlignedPixmap::start: return 0;
    case AlignedPixmap::end: return area - extent;
    // Centres within one half: for an area of 200 and an extent of 40, the first half gives 30 and
    // the second 130.
    case AlignedPixmap::first_half: return (area / 2 - extent) / 2;
    case AlignedPixmap::second_half: return (3 * area / 2 - extent) / 2;
    default: return (area - extent) / 2;
    }
}

} // namespace

QRect AlignedPixmap::placement(QSize area) const
{
    // The pixmap's size is in device pixels, while the area is in logical ones.
    const QSize natural = pixmap.size() / pixmap.devicePixelRatio();
    const int width = horizontal == stretch ? area.width() : natural.width();
    const int height = vertical == stretch ? area.height() : natural.height();
    return {offset(horizontal, area.width(), width), offset(vertical, area.height(), height), width, height};
}

void AlignedPixmap::draw(QPainter& painter, QSize area)
{
    if (pixmap.isNull())
        return;

    const QRect target = placement(area);
    if (horizontal != stretch && vertical != stretch) {
        painter.drawPixmap(target, pixmap);
        return;
    }

    const QSize device_size = target.size() * painter.device()->devicePixelRatioF();
    // The copy is renewed when the picture changes, and also when the area or the screen density
    // does.
    if (stretched_source_ != pixmap.cacheKey() || stretched_.size() != device_size) {
        stretched_ = pixmap.scaled(device_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        stretched_source_ = pixmap.cacheKey();
    }
    painter.drawPixmap(target, stretched_);
}
