#include "base/memory_image.h"
#include "diag/diag_signal.h"
#include "diag/windows/diag_value_item.h"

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

} // namespace
