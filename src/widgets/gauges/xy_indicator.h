#pragma once

#include "widgets/gauges/scale.h"

/// Shows two values as a dot on a field with a cross-hair: the gauge's value is x, and y grows upward.
/// It has neither scale, labels nor caption.
class QtXyIndicator : public QtScale {
    Q_OBJECT

public:
    explicit QtXyIndicator(QWidget* parent = nullptr, const QString& name = {}, Qt::WindowFlags flags = {});

    double yValue() const { return y_value_; }
    double yMin() const { return y_min_; }
    double yMax() const { return y_max_; }
    void setYRange(double min, double max);

public slots:
    void setYValue(double value);

protected:
    void calcScale() override {}
    void layoutScale() override {}
    void drawBackground(QPainter& painter) override;
    void drawIndicator(QPainter& painter) override;

private:
    double y_min_ = -10.0;
    double y_max_ = 10.0;
    double y_value_ = 0.0;
};
