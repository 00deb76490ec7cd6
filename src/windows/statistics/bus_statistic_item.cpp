/*
 * Fills one line of the statistics window from the signals of its interface. At startup a consumer
 * is registered for each statistic signal that the interface offers; it stores incoming values
 * under a lock, and update_signals() later collects them and writes the cells. The consumer is
 * thus the meeting point between whoever delivers values and the GUI thread, and tree cells are
 * touched only by the item's own methods.
 */
#include "windows/statistics/bus_statistic_item.h"

#include "base/number_text.h"
#include "can/can_if.h"
#include "interfaces/signal_list.h"
#include "interfaces/signal_registration.h"

namespace {

/// From `statistic_column::bus_status` on.
constexpr std::array signal_names{
    "Statistic.BusStatus", "Statistic.BusLoad",          "Statistic.MessageRate",      "Statistic.TxErr",
    "Statistic.RxErr",     "Statistic.StandardMessages", "Statistic.ExtendedMessages", "Statistic.ErrorFrames",
};

// An integer is shown by the text the signal has for that value, or as a plain number if that text
// is empty. A signal without a value type gives an empty cell.
QString figure_text(const ZelSignal& signal, const ZelSignalValue& value)
{
    switch (signal.value_type()) {
    case ZelSignalType::integer: {
        const QString text = signal.value_text(value.to_int());
        return text.isEmpty() ? QString::number(value.to_int()) : text;
    }
    case ZelSignalType::real: return QString::fromStdString(general_text(value.to_double()));
    case ZelSignalType::none: break;
    }
    return {};
}

} // namespace

/// Keeps the latest value of one signal for the GUI thread.
class ZelStatisticConsumer : public ZelSignalConsumer {
public:
    ZelStatisticConsumer(int column, ZelSignal& signal) : column_(column), signal_(signal) {}

    int column() const { return column_; }
    ZelSignal* signal() const override { return &signal_; }

    void process_value(const ZelSignalValue& value) override
    {
        // A new value overwrites one not yet collected: if 10, 20 and 30 arrive between two
        // updates, only 30 is shown.
        const std::lock_guard lock(mutex_);
        value_ = value;
    }

    /// Nothing when no value has arrived since the last call.
    std::optional<ZelSignalValue> take_value()
    {
        const std::lock_guard lock(mutex_);
        // Emptying the slot lets update_signals() skip cells for which nothing new has come.
        return std::exchange(value_, std::nullopt);
    }

private:
    const int column_;
    ZelSignal& signal_;
    std::mutex mutex_;
    std::optional<ZelSignalValue> value_;
};

ZelBusStatisticItem::ZelBusStatisticItem(QTreeWidget* list, ZelCanIf& interface)
    : QTreeWidgetItem(list), interface_(interface)
{
    // The numeric columns are aligned right; the name, bus status and info keep the default
    // alignment.
    for (int column = statistic_column::bus_load; column <= statistic_column::error_frames; ++column)
        setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    update_names();
    clear_figures();
}

void ZelBusStatisticItem::update_names()
{
    setText(statistic_column::name, interface_.display_name());
    setText(statistic_column::info, interface_.channel_name());
}

void ZelBusStatisticItem::clear_figures()
{
    for (int column = statistic_column::bus_status; column <= statistic_column::error_frames; ++column)
        setText(column, "-");
}

void ZelBusStatisticItem::startup()
{
    update_names();
    clear_figures();
    // Consumers of the previous run are dropped first, otherwise two of them would write to the
    // same cell.
    consumers_.clear();
    for (std::size_t i = 0; i < signal_names.size(); ++i) {
        // A signal that the interface does not have gets no consumer, and its cell keeps the dash.
        // The position in the array gives the column: "Statistic.MessageRate" has i = 2 and goes
        // to column 1 + 2 = 3, the rate.
        if (ZelSignal* signal = interface_.signal_list().find(signal_names[i])) {
            consumers_.push_back(
                std::make_shared<ZelStatisticConsumer>(statistic_column::bus_status + int(i), *signal));
            interface_.register_signal_consumer(consumers_.back());
        }
    }
}

void ZelBusStatisticItem::update_signals()
{
    for (const auto& consumer : consumers_) {
        // Without a new value the cell keeps its text, be it the last figure or the dash from
        // startup.
        if (const auto value = consumer->take_value())
            setText(consumer->column(), figure_text(*consumer->signal(), *value));
    }
}
