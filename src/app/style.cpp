#include "app/style.h"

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
