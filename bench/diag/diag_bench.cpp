/*
 * Times two stretches of the diagnostics code: binding a large selection of described entities to
 * signals, and turning the bytes of a DTO into values for consumers. The first writes an A2L text
 * to a temporary folder, loads it into a new interface for each iteration and times the call that
 * takes the references. The second needs neither interface nor bus: it builds two entities by
 * hand, ties their entries to registered signals and hands them slices of a fixed DTO.
 */
#include "diag/diag_handlers.h"
#include "diag/diag_if.h"
#include "interfaces/signal_list.h"
#include "interfaces/signal_registration.h"
#include "support/fake_host.h"
#include "support/files.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int entity_count = 50'000;

/// A module with measurements "m0" to "m49999" at consecutive addresses, half of them on a raster.
QByteArray large_description()
{
    // The event name "10ms" is the raster name that selection() asks for, and each measurement
    // refers to the conversion cm, so a rename has to cover both ends.
    QByteArray text =
        "ASAP2_VERSION 1 61\n/begin PROJECT P \"\"\n/begin MODULE M \"\"\n"
        "/begin IF_DATA XCP /begin DAQ DYNAMIC 1 1 0 OPTIMISATION_TYPE_DEFAULT ADDRESS_EXTENSION_FREE "
        "IDENTIFICATION_FIELD_TYPE_ABSOLUTE GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE 7 OVERLOAD_INDICATION_PID "
        "/begin EVENT \"10ms\" \"r10\" 1 DAQ 1 10 6 0 /end EVENT /end DAQ "
        "/begin XCP_ON_CAN 0x100 CAN_ID_MASTER 0x7E0 CAN_ID_SLAVE 0x7E8 /end XCP_ON_CAN /end IF_DATA\n"
        "/begin COMPU_METHOD cm \"\" LINEAR \"%6.2\" \"rpm\" COEFFS_LINEAR 0.25 0 /end COMPU_METHOD\n";
    for (int index = 0; index < entity_count; ++index) {
        // A UWORD takes two bytes, hence the step of 2: m0 lies at 0x10000, m1 at 0x10002 and
        // m49999 at 0x2869e, with no overlap.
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
        // Odd indices get the raster: m1 has one, m0 has just its rate.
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
        // The references are moved into the interface below, so each iteration needs a list of its
        // own, built while the clock stands.
        PhList<PhEntityRef> references = selection();
        host.clear_log();
        state.ResumeTiming();

        diag->set_entity_refs(std::move(references));

        state.PauseTiming();
        if (diag->signal_list().count() != entity_count)
            state.SkipWithError("not every entity was bound");
        // Destroyed here, while timing is paused; left to the end of the scope, the teardown of
        // 50,000 signals would count as binding time.
        diag.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(bind_selected_entities)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Counts the values, as a window's queue would take them.
class CountingConsumer : public ZelSignalConsumer {
public:
    explicit CountingConsumer(ZelSignal* signal) : signal_(signal) {}
    ZelSignal* signal() const override { return signal_; }
    void process_value(const ZelSignalValue& value) override { sum += value.to_double(); }

    double sum = 0;

private:
    ZelSignal* signal_;
};

/// The values of one DTO with two entries, a scaled word and a float, from its bytes to the consumers.
void store_dto_entries(benchmark::State& state)
{
    ZelSignal speed("speed");
    ZelSignal ratio("ratio");
    ZelSignalRegistration speed_registration(speed);
    ZelSignalRegistration ratio_registration(ratio);
    const auto speed_consumer = std::make_shared<CountingConsumer>(&speed);
    const auto ratio_consumer = std::make_shared<CountingConsumer>(&ratio);
    speed_registration.add_consumer(speed_consumer);
    ratio_registration.add_consumer(ratio_consumer);

    auto word = ph_new<PhEntity>();
    word->byte_order = PhByteOrder::big_endian;
    word->coding = ph_new<PhCoding>();
    word->coding->base_type = PhBaseType::uinteger;
    word->coding->bit_length = 16;
    word->coding->conversion = ph_new<PhConversion>();
    word->coding->conversion->conversion_type = PhConversionType::linear;
    word->coding->conversion->numerator.append(ph_double(0.25));
    word->coding->conversion->numerator.append(ph_double(0));
    auto real = ph_new<PhEntity>();
    real->byte_order = PhByteOrder::big_endian;
    real->coding = ph_new<PhCoding>();
    real->coding->base_type = PhBaseType::ieee32;
    real->coding->bit_length = 32;

    DiagDaqEntry first(speed_registration, *word, PhByteOrder::undefined, 1, 0x1000, 0);
    DiagDaqEntry second(ratio_registration, *real, PhByteOrder::undefined, 1, 0x1004, 0);
    // Byte 0 goes to neither entry. Bytes 1 and 2 are the word, 0x0190 = 400 before scaling; bytes
    // 3 to 6 are the float, 0x3fc00000 = 1.5. The subspans below must follow this layout.
    const std::array<uint8_t, 7> dto{0x00, 0x01, 0x90, 0x3f, 0xc0, 0x00, 0x00};
    uint32_t microseconds = 0;
    for (auto _ : state) {
        const EcuTime time{0, ++microseconds};
        first.store(std::span(dto).subspan(1, 2), time);
        second.store(std::span(dto).subspan(3, 4), time);
    }
    benchmark::DoNotOptimize(speed_consumer->sum + ratio_consumer->sum);
    // One iteration is one DTO, that is two stores, so the rate counts DTOs and not values.
    state.counters["DTOs"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(store_dto_entries);

} // namespace
