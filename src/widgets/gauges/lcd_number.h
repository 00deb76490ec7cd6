#pragma once

#include "widgets/gauges/lcd_text.h"

#include <QFrame>

/// Shows a number or a short text in seven-segment cells, with an optional line for the signal's name and unit.
/// The property names are stored in panel files.
class QtLCDNumber : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool smallDecimalPoint READ smallDecimalPoint WRITE setSmallDecimalPoint)
    Q_PROPERTY(int numDigits READ numDigits WRITE setNumDigits)
    Q_PROPERTY(int numDecimals READ numDecimals WRITE setNumDecimals)
    Q_PROPERTY(Mode mode READ mode WRITE setMode)
    Q_PROPERTY(SegmentStyle segmentStyle READ segmentStyle WRITE setSegmentStyle)
    Q_PROPERTY(double value READ value WRITE display)
    Q_PROPERTY(int intValue READ intValue WRITE display)
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout)
    Q_PROPERTY(bool timeoutEnabled READ timeoutEnabled WRITE setTimeoutEnabled)
    Q_PROPERTY(QString signalName READ signalName WRITE setSignalName)
    Q_PROPERTY(QString unit READ unit WRITE setUnit)
    Q_PROPERTY(bool showSignalName READ showSignalName WRITE setShowSignalName)

public:
    enum Mode : int { Hex, Dec, Oct, Bin, HEX = Hex, DEC = Dec, OCT = Oct, BIN = Bin };
    Q_ENUM(Mode)
    enum SegmentStyle : int { Outline, Filled, Flat };
    Q_ENUM(SegmentStyle)

    explicit QtLCDNumber(QWidget* parent = nullptr, const QString& name = {});

    /// The number last passed to display(), even when it did not fit.
    double value() const { return value_; }
    /// The value rounded half away from zero.
    int intValue() const;
    /// What the cells show, one character each and a "." behind those whose small point is lit.
    QString displayedText() const;

    int numDigits() const { return static_cast<int>(cells_.size()); }
    /// 0 to 99.
    void setNumDigits(int count);
    int numDecimals() const { return decimals_; }
    /// Negative means as many as fit. Takes effect with the next display().
    void setNumDecimals(int count);
    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    /// The base of the mode's numbers.
    int base() const;
    SegmentStyle segmentStyle() const { return style_; }
    void setSegmentStyle(SegmentStyle style);
    bool smallDecimalPoint() const { return small_point_; }

    /// The age in milliseconds at which the owner takes a value for stale; only stored here.
    int timeout() const { return timeout_; }
    void setTimeout(int milliseconds) { timeout_ = milliseconds; }
    bool timeoutEnabled() const { return timeout_enabled_; }
    void setTimeoutEnabled(bool enabled) { timeout_enabled_ = enabled; }

    QString signalName() const { return signal_name_; }
    void setSignalName(const QString& name);
    QString unit() const { return unit_; }
    void setUnit(const QString& unit);
    bool showSignalName() const { return show_signal_name_; }
    void setShowSignalName(bool show);
    /// The signal's name, and its unit in brackets when that fits.
    QString labelText() const;

    QSize sizeHint() const override;

public slots:
    void display(const QString& text);
    void display(int number);
    void display(double number);
    void setHexMode() { setMode(Hex); }
    void setDecMode() { setMode(Dec); }
    void setOctMode() { setMode(Oct); }
    void setBinMode() { setMode(Bin); }
    /// Draws points between the cells instead of in cells of their own, from the next display() on.
    void setSmallDecimalPoint(bool small);

signals:
    /// A number did not fit; the cells keep what they showed.
    void overflow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showText(const std::optional<QString>& text);
    /// Returns the height that is left for the cells.
    int drawLabel(QPainter& painter) const;
    void drawCells(QPainter& painter, int height) const;

    std::vector<LcdCell> cells_;
    double value_ = 0.0;
    int decimals_ = -1;
    Mode mode_ = Dec;
    SegmentStyle style_ = Outline;
    bool small_point_ = false;
    int timeout_ = 1000;
    bool timeout_enabled_ = false;
    QString signal_name_;
    QString unit_;
    bool show_signal_name_ = false;
};
