#pragma once

#include <QProxyStyle>

/// The desktop's style, with slim frames around the windows in a workspace.
class ZelStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};
