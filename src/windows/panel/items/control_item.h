#pragma once

#include "windows/panel/panel_item.h"

#include <optional>

/// An item whose state goes to its signal whenever it differs from what was last written or shown.
class ZelPanelControlItem : public ZelPanelItem {
public:
    /// The first update of a measurement writes.
    void startup() override { last_value_.reset(); }

protected:
    /// The capacity of a caption, as scripts see it.
    static constexpr size_t text_capacity = 128;

    ZelPanelControlItem() : binding_(add_binding()) {}

    /// True when the signal is an output and the value was a new one.
    bool write_if_new(double value);
    /// Whether the signal has brought a value of its own before the item's first write; that value goes first.
    bool yields_to_signal() const;
    /// A value of an input signal that has not been shown yet.
    std::optional<ZelSignalValue> take_received_value();

    ZelPanelSignalBinding& binding_;
    std::optional<double> last_value_;
};
