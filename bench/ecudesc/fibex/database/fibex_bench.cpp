#include "ecudesc/fibex/database/fibex_format.h"
#include "ecudesc/fibex/reader.h"
#include "netdb/cluster.h"
#include "support/descriptions.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <sys/resource.h>

using test_support::list_of;

namespace {

constexpr int signals_per_frame = 20;

/// The item once for each signal of a frame, with "@" replaced by the signal's number in the frame.
QByteArray for_each_signal(const QByteArray& item)
{
    QByteArray text;
    for (int index = 0; index < signals_per_frame; ++index)
        text += QByteArray(item).replace('@', QByteArray::number(index));
    return text;
}

QByteArray description_with(int frame_count)
{
    const QByteArray triggering = R"(<fx:FRAME-TRIGGERING><fx:FRAME-REF ID-REF="frame.#"/>
  <fx:IDENTIFIER><fx:IDENTIFIER-VALUE>#</fx:IDENTIFIER-VALUE></fx:IDENTIFIER></fx:FRAME-TRIGGERING>)";
    const QByteArray frame = R"(<fx:FRAME ID="frame.#"><ho:SHORT-NAME>Frame#</ho:SHORT-NAME>
  <fx:BYTE-LENGTH>64</fx:BYTE-LENGTH><fx:PDU-INSTANCES><fx:PDU-INSTANCE><fx:PDU-REF ID-REF="pdu.#"/>
  <fx:BIT-POSITION>0</fx:BIT-POSITION></fx:PDU-INSTANCE></fx:PDU-INSTANCES></fx:FRAME>)";
    const QByteArray instance = R"(<fx:SIGNAL-INSTANCE ID="instance.#.@"><fx:BIT-POSITION>@0</fx:BIT-POSITION>
  <fx:IS-HIGH-LOW-BYTE-ORDER>false</fx:IS-HIGH-LOW-BYTE-ORDER><fx:SIGNAL-REF ID-REF="signal.#.@"/></fx:SIGNAL-INSTANCE>)";
    const QByteArray pdu =
        "<fx:PDU ID='pdu.#'><fx:SIGNAL-INSTANCES>" + for_each_signal(instance) + "</fx:SIGNAL-INSTANCES></fx:PDU>";
    const QByteArray signal = R"(<fx:SIGNAL ID="signal.#.@"><ho:SHORT-NAME>Signal#_@</ho:SHORT-NAME>
  <ho:DESC>Value @ of frame #</ho:DESC><fx:CODING-REF ID-REF="coding.#"/><x:VENDOR-NOTE/></fx:SIGNAL>)";
    const QByteArray coding = R"(<fx:CODING ID="coding.#"><ho:CODED-TYPE ho:BASE-DATA-TYPE="A_UINT16">
  <ho:BIT-LENGTH>10</ho:BIT-LENGTH></ho:CODED-TYPE><ho:COMPU-METHOD><ho:CATEGORY>LINEAR</ho:CATEGORY>
  <ho:COMPU-INTERNAL-TO-PHYS><ho:COMPU-SCALES><ho:COMPU-SCALE><ho:COMPU-RATIONAL-COEFFS>
  <ho:COMPU-NUMERATOR><ho:V>-40</ho:V><ho:V>0.5</ho:V></ho:COMPU-NUMERATOR></ho:COMPU-RATIONAL-COEFFS>
  </ho:COMPU-SCALE></ho:COMPU-SCALES></ho:COMPU-INTERNAL-TO-PHYS></ho:COMPU-METHOD></fx:CODING>)";
    return "<fx:FIBEX><fx:ELEMENTS><fx:CHANNELS><fx:CHANNEL><ho:SHORT-NAME>A</ho:SHORT-NAME>" +
           list_of("fx:FRAME-TRIGGERINGS", frame_count, triggering) + "</fx:CHANNEL></fx:CHANNELS>" +
           list_of("fx:FRAMES", frame_count, frame) + list_of("fx:PDUS", frame_count, pdu) +
           list_of("fx:SIGNALS", frame_count, for_each_signal(signal)) + "</fx:ELEMENTS><fx:PROCESSING-INFORMATION>" +
           list_of("fx:CODINGS", frame_count, coding) + "</fx:PROCESSING-INFORMATION></fx:FIBEX>";
}

/// Reads, resolves, converts and frees a generated file; 5,000 frames make 43 MB.
void load_fibex(benchmark::State& state)
{
    const test_support::TempDir folder;
    const QString path = folder.write("large.fibex", description_with(int(state.range())));
    for (auto _ : state) {
        test_support::RecordingLog log;
        PhWorkspace workspace;
        FbxReader reader(path.toStdString());
        reader.set_listener(&log);
        reader.parse(workspace);
        workspace.resolve();

        CANdbCluster cluster;
        FibexFormat format("A");
        format.set_model(&workspace);
        format.load(cluster);
        int64_t signal_count = 0;
        for (const auto& message : cluster.messages())
            signal_count += std::ssize(message->signal_list());
        if (log.all.size() != 1 || signal_count != state.range() * signals_per_frame)
            state.SkipWithError("the file was not read as expected");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

} // namespace

BENCHMARK(load_fibex)->Arg(2'500)->Arg(5'000)->Unit(benchmark::kMillisecond);
