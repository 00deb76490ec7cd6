#pragma once

#include "widgets/gauges/dial.h"
#include "widgets/gauges/scale.h"

/// A round gauge: a needle on an arc of free start and size, in the angles of Dial.
///
/// An arc that touches only one or two quadrants moves the centre to a corner or an edge, to fill the widget.
class QtTacho : public QtScale {
    Q_OBJECT
    Q_PROPERTY(double arcStart READ arcStart WRITE setArcStart)
    Q_PROPERTY(double arcSize READ arcSize WRITE setArcSize)
    Q_PROPERTY(bool paintLabelsInsideScale READ labelsInside WRITE setLabelsInside)

public:
    explicit QtTacho(QWidget* parent = nullptr, const QString& name = {}, Qt::WindowFlags flags = {});

    double arcStart() const { return arc_start_; }
    double arcSize() const { return arc_size_; }
    void setArc(double start, double size);
    void setArcStart(double start) { setArc(start, arc_size_); }
    void setArcSize(double size) { setArc(arc_start_, size); }

    bool labelsInside() const { return labels_inside_; }
    void setLabelsInside(bool inside);

    const Dial& dial() const { return dial_; }

protected:
    void layoutScale() override;
    void drawBackground(QPainter& painter) override;
    void drawIndicator(QPainter& painter) override;

    /// Whether the dial stays centred whatever its arc.
    virtual bool isFullCircle() const { return false; }
    /// The direction of a value; not finite when the value or the range is unusable.
    double angleOf(double value) const;
    /// The longer side of the largest label.
    int labelSize() const;

    void drawFace(QPainter& painter) const;
    void drawText(QPainter& painter) const;
    void drawScale(QPainter& painter) const;

private:
    /// One bit for each quadrant that the arc touches.
    unsigned quadrants() const;
    int needleLength() const;
    void drawTicks(QPainter& painter) const;

    Dial dial_;
    double arc_start_ = 45.0;
    double arc_size_ = 270.0;
    bool labels_inside_ = false;
};
