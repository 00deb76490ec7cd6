#pragma once

#include <QTreeWidgetItem>

#include <memory>
#include <vector>

class ZelCanIf;
class ZelStatisticConsumer;

/// The columns of the statistics window. Those between the name and the info each show one signal.
namespace statistic_column {
enum : int { name, bus_status, bus_load, rate, tx_errors, rx_errors, standard, extended, error_frames, info, count };
}

/// The line of one interface in the statistics window.
class ZelBusStatisticItem : public QTreeWidgetItem {
public:
    ZelBusStatisticItem(QTreeWidget* list, ZelCanIf& interface);

    const ZelCanIf& interface() const { return interface_; }
    /// Shows the names of the interface and of its hardware channel.
    void update_names();
    /// Forgets the figures, and subscribes to them for the measurement that is starting.
    void startup();
    /// Shows the figures that have arrived since the last call.
    void update_signals();

private:
    void clear_figures();

    ZelCanIf& interface_;
    /// Shared with the interface, which feeds them until the stop even if the line goes earlier.
    std::vector<std::shared_ptr<ZelStatisticConsumer>> consumers_;
};
