#include "support/window_rig.h"
#include "windows/panel/panel.h"
#include "windows/panel/panel_item.h"

#include <benchmark/benchmark.h>

namespace {

/// One update of 200 items that all have a new value, with the painting.
void update_200_changing_items(benchmark::State& state)
{
    constexpr int item_count = 200;
    constexpr int columns = 20;
    constexpr QSize cell(90, 90);
    constexpr std::array types{"Tacho",          "Compass",    "Horizont",  "XY-Indicator", "Vertical Bar", "Thermo",
                               "Horizontal Bar", "LCD Number", "LED Meter", "LED",          "LineEdit",     "CheckBox"};

    register_panel_window();
    test_support::WindowRig rig;
    auto& interface = rig.add_interface(rig.host);
    ZelSignal& signal = interface.add_signal("value");
    signal.set_direction(ZelSignalDirection::input);
    signal.set_max(100);

    auto& panel = rig.open<ZelPanel>("panel");
    panel.set_update_rate(0);
    panel.detach_from_workspace();
    panel.resize(columns * cell.width(), (item_count / columns + 1) * cell.height());
    for (int index = 0; index < item_count; ++index) {
        const ZelPanelItem& item = *panel.insert_new_item(types[index % types.size()]);
        item.binding(0)->sif = interface.name();
        item.binding(0)->sname = signal.name();
        item.widget()->setGeometry({QPoint(index % columns * cell.width(), index / columns * cell.height()), cell});
        item.widget()->show();
    }
    rig.start();
    QCoreApplication::processEvents();

    int tick = 0;
    for (auto _ : state) {
        ++tick;
        signal.notify_consumers(ZelSignalValue(tick % 2 * (50.0 + tick % 50)));
        panel.update_signals();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(update_200_changing_items)->Unit(benchmark::kMillisecond);

} // namespace
