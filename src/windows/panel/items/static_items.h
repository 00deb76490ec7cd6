#pragma once

// Decorations: items without signals, values or actions.

#include "windows/panel/panel_item.h"

class ZelPanelItemTextLabel : public ZelPanelItem {
public:
    explicit ZelPanelItemTextLabel(QWidget* parent);

    QSize size_hint() const override;
};

/// A titled frame that lies below the other items.
class ZelPanelItemGroupBox : public ZelPanelItem {
public:
    explicit ZelPanelItemGroupBox(QWidget* parent);
};

class ZelPanelItemLine : public ZelPanelItem {
public:
    ZelPanelItemLine(QWidget* parent, Qt::Orientation orientation);

    QSize size_hint() const override;

private:
    Qt::Orientation orientation_;
};

class ZelPanelItemBitmap : public ZelPanelItem {
public:
    explicit ZelPanelItemBitmap(QWidget* parent);
};
