#include "windows/panel/items/qwt_dial_widget.h"

#include "windows/panel/stored_property.h"

#include <QPainter>
#include <QResizeEvent>
#include <qwt_dial_needle.h>
#include <qwt_round_scale_draw.h>

namespace {

constexpr double arc_start = 45.0;
constexpr double arc_end = 315.0;
constexpr int frame_width = 4;
constexpr int scale_pen_width = 3;
constexpr double medium_tick_length = 4.0;
constexpr double major_tick_length = 8.0;

} // namespace

ZelQwtDial::ZelQwtDial(QWidget* parent) : QwtDial(parent)
{
    drop_own_palette(*this);
    setWrapping(false);
    setScaleArc(arc_start, arc_end);
    setLineWidth(frame_width);
    setFrameShadow(Sunken);
    setNeedle(new QwtDialSimpleNeedle(QwtDialSimpleNeedle::Ray, true, Qt::red, Qt::darkRed));

    QwtRoundScaleDraw& scale = *scaleDraw();
    scale.setTickLength(QwtScaleDiv::MinorTick, 0.0);
    scale.setTickLength(QwtScaleDiv::MediumTick, medium_tick_length);
    scale.setTickLength(QwtScaleDiv::MajorTick, major_tick_length);
    scale.setPenWidth(scale_pen_width);
}

void ZelQwtDial::resizeEvent(QResizeEvent* event)
{
    QwtDial::resizeEvent(event);
    // The first event has no old size, so a stored geometry stays as it is.
    if (width() == event->oldSize().width())
        resize(height(), height());
    else if (height() == event->oldSize().height())
        resize(width(), width());
}

// Qwt would fill the middle with the colour of texts, which here is the item's foreground colour.
void ZelQwtDial::drawContents(QPainter* painter) const
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().base());
    painter->drawEllipse(QRectF(boundingRect()));
    painter->restore();

    const QRectF inner = scaleInnerRect();
    painter->save();
    drawScale(painter, inner.center(), inner.width() / 2);
    painter->restore();
}
