#include "base/memory_image.h"
#include "diag/diag_if.h"
#include "diag/diag_signal.h"
#include "diag/large_module.h"
#include "diag/windows/diag_value_item.h"
#include "diag/windows/diag_window.h"
#include "support/files.h"
#include "support/window_rig.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

/// One refresh of a value row that has a new value and the longest raw data: 256 bytes in 16 lines.
void update_value_row(benchmark::State& state)
{
    MemoryImage image(0, 0xffffffff);
    image.add_page("ram", MemorySegmentType::ram, 0x1000, 0x1000);
    const auto entity = ph_new<PhEntity>();
    entity->address = ph_int(0x1000);
    entity->coding = ph_new<PhCoding>();
    entity->coding->bit_length = 4000;
    const auto reference = ph_new<PhEntityRef>();
    reference->entity = entity;

    DiagSignal signal("block");
    signal.set_flags(ZelSignal::defined | ZelSignal::from_description);
    signal.set_entity_ref(reference);
    DiagValueItem row(signal);
    int32_t value = 0;
    for (auto _ : state) {
        row.consumer()->process_value(ZelSignalValue(++value));
        row.show_signal();
        row.refresh(image, true);
        benchmark::DoNotOptimize(row.text(DiagValueItem::raw_data));
    }
}
BENCHMARK(update_value_row)->Unit(benchmark::kMicrosecond);

/// What the window does after OK in the settings of an interface with 50,000 entities: it lists them again.
void follow_configuration_change(benchmark::State& state)
{
    register_diag_window();
    test_support::WindowRig rig;
    test_support::TempDir folder;
    auto& diag = rig.add_interface<ZelDiagIf>(&rig.host, &rig.host.notification);
    diag.set_description_files({folder.write("body.a2l", large_a2l_module(50'000))});
    auto& window = rig.open<ZelDiagWindow>("DiagWindow");
    for (auto _ : state) {
        window.interface_configuration_changed(diag.name());
        QApplication::processEvents();
    }
}
BENCHMARK(follow_configuration_change)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
