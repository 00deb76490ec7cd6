#include "diag/diag_if.h"
#include "interfaces/signal_list.h"
#include "support/fake_host.h"
#include "support/files.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int entity_count = 50'000;

/// A module with measurements "m0" to "m49999" at consecutive addresses, half of them on a raster.
QByteArray large_description()
{
    QByteArray text =
        "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n/begin MODULE M \"\"\n"
        "/begin IF_DATA XCP /begin DAQ DYNAMIC 1 1 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE "
        "IDENTIFICATION_FIELD_TYPE_ABSOLUTE GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 7 OVERLOAD_INDICATION_PID "
        "/begin EVENT \"10ms\" \"r10\" 1 DAQ 1 10 6 0 /end EVENT /end DAQ "
        "/begin XCP_ON_CAN 0x100 CAN_ID_MASTER 0x7E0 CAN_ID_SLAVE 0x7E8 /end XCP_ON_CAN /end IF_DATA\n"
        "/begin COMPU_METHOD cm \"\" LINEAR \"%6.2\" \"rpm\" COEFFS_LINEAR 0.25 0 /end COMPU_METHOD\n";
    for (int index = 0; index < entity_count; ++index) {
        text += "/begin MEASUREMENT m" + QByteArray::number(index) + " \"\" UWORD cm 0 0 0 100 ECU_ADDRESS 0x" +
                QByteArray::number(0x10000 + 2 * index, 16) + " /end MEASUREMENT\n";
    }
    return text + "/end MODULE\n/end PROJECT\n";
}

PhList<PhEntityRef> selection()
{
    PhList<PhEntityRef> references;
    for (int index = 0; index < entity_count; ++index) {
        auto& reference = references.append_new();
        reference.set_name("m" + std::to_string(index));
        reference.rate = ph_int(100);
        if (index % 2)
            reference.raster_name = ph_string("10ms");
    }
    return references;
}

/// Binds 50,000 selected entities of a loaded description to new signals.
void bind_selected_entities(benchmark::State& state)
{
    test_support::TempDir folder;
    const QString path = folder.write("large.a2l", large_description());
    test_support::FakeHost host;
    for (auto _ : state) {
        state.PauseTiming();
        auto diag = std::make_unique<ZelDiagIf>(&host, &host.notification);
        diag->set_description_files({path});
        PhList<PhEntityRef> references = selection();
        host.clear_log();
        state.ResumeTiming();

        diag->set_entity_refs(std::move(references));

        state.PauseTiming();
        if (diag->signal_list().count() != entity_count)
            state.SkipWithError("not every entity was bound");
        diag.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(bind_selected_entities)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
