#pragma once

#include <QColor>
#include <QFrame>

#include <vector>

/// Shows an integer as a row of LEDs, lit from the left in the colours of their bands.
/// Resizing halves or doubles the number of LEDs to keep each about 3 to 10 pixels wide.
class QLedMeter : public QFrame {
    Q_OBJECT

public:
    explicit QLedMeter(QWidget* parent = nullptr);

    int value() const { return value_; }
    int maxValue() const { return max_value_; }
    void setMaxValue(int maximum);
    int ledCount() const { return led_count_; }
    void setLedCount(int count);
    /// Negative, which lights none, for small values when there are more LEDs than steps.
    int litCount() const { return lit_count_; }

    /// Appends a band that takes that share of the LEDs. Without bands all have the foreground colour.
    void addColorBand(int percent, const QColor& color);

    QSize sizeHint() const override;

public slots:
    /// Clamps the value to 0..maximum.
    void setValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct ColorBand {
        int percent;
        QColor color;
    };

    QColor ledColor(int index) const;
    int ledPitch() const;

    int max_value_ = 100;
    int led_count_ = 20;
    int lit_count_ = 0;
    int value_ = 0;
    std::vector<ColorBand> bands_;
};
