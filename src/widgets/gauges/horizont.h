#pragma once

#include "widgets/gauges/tacho.h"

/// An artificial horizon: the value is the bank angle, the gradient value the pitch.
class QtHorizont : public QtTacho {
    Q_OBJECT

public:
    explicit QtHorizont(QWidget* parent = nullptr, const QString& name = {}, Qt::WindowFlags flags = {});

    double gradientValue() const { return gradient_; }
    double gradientMin() const { return gradient_min_; }
    double gradientMax() const { return gradient_max_; }
    /// The minimum shows only ground, the maximum only sky.
    void setGradientRange(double min, double max);

public slots:
    void setGradientValue(double value);

protected:
    bool isFullCircle() const override { return true; }
    void drawBackground(QPainter& painter) override;
    void drawIndicator(QPainter& painter) override;

private:
    void drawHorizon(QPainter& painter, double bank, int radius) const;

    double gradient_min_ = -10.0;
    double gradient_max_ = 10.0;
    double gradient_ = 0.0;
};
