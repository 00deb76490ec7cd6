#pragma once

#include <QProxyStyle>

/// The desktop's style, with slim frames around the windows in a workspace, and group box titles that are never cut.
class ZelStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub_control,
                         const QWidget* widget) const override;
};
