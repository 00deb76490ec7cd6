#pragma once

// Items that show their signals, whatever their direction, and never write.

#include "windows/panel/panel_item.h"

#include <functional>

class QLedMeter;
class QtLCDNumber;
class QtScale;

/// An item whose widget has a setter for the value of each of its signals, and perhaps one for the range.
class ZelPanelDisplayItem : public ZelPanelItem {
public:
    void startup() override;
    void update(ZelTimestamp now) override;
    void update_range() override;

protected:
    using ShowValue = std::function<void(double value)>;
    using ShowRange = std::function<void(double lower, double upper)>;

    /// Adds a binding, and says where its values go.
    void add_display(ShowValue show_value, ShowRange show_range = {});
    /// Adopts a gauge, whose own value shows the first signal.
    void adopt_gauge(QtScale* gauge);

private:
    struct Display {
        ZelPanelSignalBinding& binding;
        ShowValue show_value;
        ShowRange show_range;
    };

    std::vector<Display> displays_;
};

class ZelPanelItemTacho : public ZelPanelDisplayItem {
public:
    explicit ZelPanelItemTacho(QWidget* parent);
};

class ZelPanelItemCompass : public ZelPanelDisplayItem {
public:
    explicit ZelPanelItemCompass(QWidget* parent);
};

/// The first signal is the bank angle, the second the pitch.
class ZelPanelItemHorizont : public ZelPanelDisplayItem {
public:
    explicit ZelPanelItemHorizont(QWidget* parent);
};

/// The first signal is x, the second y.
class ZelPanelItemXyIndicator : public ZelPanelDisplayItem {
public:
    explicit ZelPanelItemXyIndicator(QWidget* parent);
};

class ZelPanelItemBar : public ZelPanelDisplayItem {
public:
    ZelPanelItemBar(QWidget* parent, Qt::Orientation orientation);
};

class ZelPanelItemLed : public ZelPanelDisplayItem {
public:
    explicit ZelPanelItemLed(QWidget* parent);
};

/// Shows a number, limited to what its digits hold; without a value, or after the time-out, "---" or the default.
class ZelPanelItemLcdNumber : public ZelPanelItem {
public:
    explicit ZelPanelItemLcdNumber(QWidget* parent);

    void startup() override;
    void update(ZelTimestamp now) override;

private:
    void show_value(const ZelSignalValue& value);

    QtLCDNumber& display_;
    ZelPanelSignalBinding& binding_;
};

/// Shows its signal as a percentage of the range.
class ZelPanelItemLedMeter : public ZelPanelItem {
public:
    explicit ZelPanelItemLedMeter(QWidget* parent);

    void startup() override;
    void update(ZelTimestamp now) override;

private:
    void show_value(const ZelSignalValue& value);

    QLedMeter& meter_;
    ZelPanelSignalBinding& binding_;
};
