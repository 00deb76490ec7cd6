#pragma once

#include "windows/panel/items/control_item.h"

#include <atomic>

class MemoryPage;
class QHexEdit;
class ZelPanelLineEdit;

/// Shows its signal as a number, and writes what the user types.
class ZelPanelItemLineEdit : public ZelPanelControlItem {
public:
    explicit ZelPanelItemLineEdit(QWidget* parent);

    void update(ZelTimestamp now) override;

private:
    ZelPanelLineEdit& edit_;
};

/// A long text, plain or HTML, which scripts can replace.
class ZelPanelItemTextBrowser : public ZelPanelItem {
public:
    explicit ZelPanelItemTextBrowser(QWidget* parent);
};

/// A choice of texts for scripts; it has no signal.
class ZelPanelItemComboBox : public ZelPanelItem {
public:
    explicit ZelPanelItemComboBox(QWidget* parent);
};

/// Shows the bytes that scripts put into it.
class ZelPanelItemHexEdit : public ZelPanelItem {
public:
    explicit ZelPanelItemHexEdit(QWidget* parent);

    void set_property_value_data(int selector, std::span<const uint8_t> data) override;
    void push_values() override;

private:
    QHexEdit& view_;
    const std::shared_ptr<MemoryPage> page_;
    std::atomic<bool> needs_repaint_ = true;
};
