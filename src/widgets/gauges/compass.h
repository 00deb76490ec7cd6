#pragma once

#include "widgets/gauges/dial.h"
#include "widgets/gauges/scale.h"

/// Shows the value as a heading: the range is one clockwise turn that starts at north.
class QtCompass : public QtScale {
    Q_OBJECT

public:
    explicit QtCompass(QWidget* parent = nullptr, const QString& name = {}, Qt::WindowFlags flags = {});

protected:
    void makeLabels() override;
    void layoutScale() override;
    void drawBackground(QPainter& painter) override;
    void drawIndicator(QPainter& painter) override;

private:
    void drawText(QPainter& painter) const;
    void drawRose(QPainter& painter) const;

    Dial dial_;
    /// The radius that the labels leave to the rose and the needle.
    int rose_radius_ = 0;
};
