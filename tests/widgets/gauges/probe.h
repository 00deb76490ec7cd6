#pragma once

#include <QImage>
#include <QWidget>

inline QImage picture_of(QWidget& widget)
{
    return widget.grab().toImage();
}

/// The smallest rectangle round the pixels of exactly that colour; null when there is none.
inline QRect extent_of(const QImage& image, const QColor& color)
{
    const QRgb wanted = color.rgb();
    QRect extent;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == wanted)
                extent |= QRect(x, y, 1, 1);
        }
    }
    return extent;
}

inline QRect extent_of(QWidget& widget, const QColor& color)
{
    return extent_of(picture_of(widget), color);
}

/// Resizes a widget that is not on the screen and delivers the resize event.
inline void lay_out(QWidget& widget, int width, int height)
{
    widget.resize(width, height);
    widget.grab();
}
