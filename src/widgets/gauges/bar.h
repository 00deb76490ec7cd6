#pragma once

#include "widgets/gauges/scale.h"

/// Shows the value as a bar that grows from zero, or from the end of the range nearer to zero.
/// A value outside the range turns the whole bar red.
class QtBar : public QtScale {
    Q_OBJECT

public:
    explicit QtBar(QWidget* parent = nullptr, const QString& name = {}, Qt::WindowFlags flags = {},
                   Qt::Orientation orientation = Qt::Vertical);

    Qt::Orientation orientation() const { return orientation_; }
    /// The area inside the frame, which the bar can fill.
    QRect trough() const { return trough_; }

    bool pixmapSupported() const override { return false; }
    bool pictureSupported() const override { return false; }

protected:
    int targetSteps() const override;
    QString labelText(double value, int decimals) const override;
    void layoutScale() override;
    void drawBackground(QPainter& painter) override;
    void drawIndicator(QPainter& painter) override;

private:
    bool isVertical() const { return orientation_ == Qt::Vertical; }
    int length() const { return isVertical() ? trough_.height() : trough_.width(); }
    double pixelsPerUnit() const;
    bool hasUsableRange() const;
    /// The pixel row or column of a value within the range.
    int coordinateOf(double value) const;

    /// Each places the trough and returns whether room is left for labels.
    bool layoutVertical();
    bool layoutHorizontal();

    void drawFrame(QPainter& painter) const;
    void drawText(QPainter& painter) const;
    void drawScale(QPainter& painter) const;

    Qt::Orientation orientation_;
    QRect trough_;
    bool has_text_room_ = false;
};
