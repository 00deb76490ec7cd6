#pragma once

#include "windows/panel/items/display_items.h"

class QwtAbstractSlider;

/// The step from the series 1, 2, 5, 10, 20 ... that divides a scale into about the wanted number of intervals.
double scale_step_size(double lower, double upper, double wanted);

/// An item that writes its position, in whole numbers, and does not follow received values.
class ZelQwtPanelInputItem : public ZelPanelItem {
public:
    void startup() override;
    void update(ZelTimestamp now) override;
    void update_range() override;

protected:
    ZelQwtPanelInputItem(QwtAbstractSlider* control, int wanted_intervals);

private:
    QwtAbstractSlider& control_;
    ZelPanelSignalBinding& binding_;
    const int wanted_intervals_;
    int32_t last_written_ = 0;
};

class ZelQwtPanelItemSlider : public ZelQwtPanelInputItem {
public:
    ZelQwtPanelItemSlider(QWidget* parent, Qt::Orientation orientation);
};

class ZelQwtPanelItemDial : public ZelQwtPanelInputItem {
public:
    explicit ZelQwtPanelItemDial(QWidget* parent);
};

class ZelQwtPanelItemThermo : public ZelPanelDisplayItem {
public:
    explicit ZelQwtPanelItemThermo(QWidget* parent);

    /// It keeps what it shows until the first value arrives.
    void startup() override {}
};
