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

/// An interface with 50,000 entities and a window on it.
struct LargeDiagRig {
    test_support::WindowRig rig;
    test_support::TempDir folder;
    ZelDiagIf& diag = loaded_interface();
    ZelDiagWindow& window = rig.open<ZelDiagWindow>("DiagWindow");

    ZelDiagIf& loaded_interface()
    {
        register_diag_window();
        auto& interface = rig.add_interface<ZelDiagIf>(&rig.host, &rig.host.notification);
        interface.set_description_files({folder.write("body.a2l", large_a2l_module(50'000))});
        return interface;
    }
};

/// What the window does after OK in the settings of its interface when nothing that it lists changed, or in those
/// of another interface: its lists stay.
void follow_configuration_change(benchmark::State& state)
{
    LargeDiagRig large;
    for (auto _ : state) {
        large.window.interface_configuration_changed(large.diag.name());
        QApplication::processEvents();
    }
}
BENCHMARK(follow_configuration_change)->Unit(benchmark::kMillisecond)->Iterations(3);

/// What it does when the interface took other references: it lists the 50,000 entities again.
void follow_reference_change(benchmark::State& state)
{
    LargeDiagRig large;
    for (auto _ : state) {
        large.diag.set_entity_refs({});
        large.window.interface_configuration_changed(large.diag.name());
        QApplication::processEvents();
    }
}
BENCHMARK(follow_reference_change)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
