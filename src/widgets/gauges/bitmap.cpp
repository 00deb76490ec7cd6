/*
 * Holds a picture and its placement, has AlignedPixmap draw it, and requests a repaint after each
 * change.
 */
#include "widgets/gauges/bitmap.h"

#include "base/paths.h"

#include <QPainter>

QtBitmap::QtBitmap(QWidget* parent, const QString& name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setObjectName(name);
    setAutoFillBackground(true);
}

void QtBitmap::setPixmap(const QPixmap& pixmap)
{
    // The file name is left alone, so pixmapFile() still gives the last name set there.
    picture_.pixmap = pixmap;
    update();
}

void QtBitmap::setPixmapFile(const QString& name)
{
    // Kept as given, even if loading fails; only the loading uses the converted path.
    file_ = name;
    setPixmap(QPixmap(native_stored_path(name)));
}

void QtBitmap::setPixmapHAlign(int alignment)
{
    picture_.horizontal = alignment;
    update();
}

void QtBitmap::setPixmapVAlign(int alignment)
{
    picture_.vertical = alignment;
    update();
}

QSize QtBitmap::sizeHint() const
{
    return {50, 50};
}

void QtBitmap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    picture_.draw(painter, size());
}
