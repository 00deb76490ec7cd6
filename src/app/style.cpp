#include "app/style.h"

#include <QStyleOptionGroupBox>

namespace {

constexpr int title_bar_height = 20;
constexpr int window_frame_width = 3;

} // namespace

int ZelStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_TitleBarHeight: return title_bar_height;
    case PM_MdiSubWindowFrameWidth: return window_frame_width;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect ZelStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub_control,
                               const QWidget* widget) const
{
    QRect rect = QProxyStyle::subControlRect(control, option, sub_control, widget);
    // Some styles make a group box's label narrower than its text, which cuts off the last letter, often a ")".
    if (control == CC_GroupBox && sub_control == SC_GroupBoxLabel) {
        if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
            const int text_width = box->fontMetrics.horizontalAdvance(box->text);
            if (rect.width() < text_width)
                rect.setWidth(text_width);
        }
    }
    return rect;
}
