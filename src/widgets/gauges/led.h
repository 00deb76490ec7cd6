#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

/// A round LED that lights in its first colour above an upper limit and in its second below a lower one.
/// Inverse, it lights while neither limit is passed. The property names are stored in panel files.
class QtLed : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor ledColor READ ledColor WRITE setLedColor)
    Q_PROPERTY(QColor ledColor2 READ ledColor2 WRITE setLedColor2)
    Q_PROPERTY(bool inverse READ inverse WRITE setInverse)
    Q_PROPERTY(double upperLimit READ upperLimit WRITE setUpperLimit)
    Q_PROPERTY(double lowerLimit READ lowerLimit WRITE setLowerLimit)
    Q_PROPERTY(bool upperLimitValid READ upperLimitValid WRITE setUpperLimitValid)
    Q_PROPERTY(bool lowerLimitValid READ lowerLimitValid WRITE setLowerLimitValid)

public:
    explicit QtLed(QWidget* parent = nullptr, const QString& name = {}, Qt::WindowFlags flags = {});

    double value() const { return value_; }
    bool isOn() const { return on_; }
    bool isOn2() const { return on2_; }
    bool inverse() const { return inverse_; }
    /// The colour that the LED shows now.
    QColor currentColor() const;

    QColor ledColor() const { return color_; }
    void setLedColor(const QColor& color);
    /// Follows the first colour until it is set.
    QColor ledColor2() const { return color2_.value_or(color_); }
    void setLedColor2(const QColor& color);

    double upperLimit() const { return upper_limit_; }
    void setUpperLimit(double limit);
    double lowerLimit() const { return lower_limit_; }
    void setLowerLimit(double limit);
    bool upperLimitValid() const { return upper_limit_valid_; }
    void setUpperLimitValid(bool valid);
    bool lowerLimitValid() const { return lower_limit_valid_; }
    void setLowerLimitValid(bool valid);

    QSize sizeHint() const override;

public slots:
    void setValue(double value);
    void setOn(bool on);
    void setOn2(bool on);
    void setInverse(bool inverse);

protected:
    void paintEvent(QPaintEvent* event) override;
    /// Clicks do not reach the parent.
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}

private:
    void setState(bool& state, bool value);
    template <typename T>
    void setLimit(T& field, T value);

    double value_ = 0.0;
    QColor color_ = Qt::red;
    std::optional<QColor> color2_;
    double upper_limit_ = 0.0;
    double lower_limit_ = 0.0;
    bool upper_limit_valid_ = true;
    bool lower_limit_valid_ = true;
    bool on_ = false;
    bool on2_ = false;
    bool inverse_ = false;
};
