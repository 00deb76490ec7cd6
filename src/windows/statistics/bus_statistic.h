#pragma once

#include "core/data_window/data_window.h"

class QTreeWidget;
class ZelBusStatisticItem;
class ZelCanIf;

/// Shows the bus status, the load and the counters of every CAN interface, one line each.
class ZelBusStatistic : public ZelDataWindow {
    Q_OBJECT

public:
    explicit ZelBusStatistic(QWidget* parent);

    void write_configuration(PnxConfig& config) override;
    void read_configuration(const PnxConfigGroup& group) override;

    void startup() override;
    void state_changed() override {}
    void update_signals() override;

    void add_interface(const QString& interface_name) override;
    void remove_interface(const QString& interface_name) override;
    void interface_configuration_changed(const QString& interface_name) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void create_columns();
    /// Passes over null and a LIN interface.
    void add_canif(ZelCanIf* interface);
    std::vector<ZelBusStatisticItem*> items() const;
    ZelBusStatisticItem* find_item(const QString& interface_name) const;

    QTreeWidget* list_view_;
};

/// Adds the window type "Statistics".
void register_statistics_window();
