/*
 * Generates a FIBEX description with the same shape as a small network, one PDU of 20 signals per
 * frame, and lets load_network() time how it is read, resolved and converted to a cluster. The
 * elements are linked by ID, each ID-REF naming an element that comes later in the text, so
 * nothing can be linked until the whole file is read. The channel must be called "A", the name
 * load_network() converts.
 */
#include "ecudesc/fibex/reader.h"
#include "load_network.h"

using test_support::list_of;

namespace {

QByteArray description_with(int frame_count)
{
    const QByteArray triggering = R"(<fx:FRAME-TRIGGERING><fx:FRAME-REF ID-REF="frame.#"/>
  <fx:IDENTIFIER><fx:IDENTIFIER-VALUE>#</fx:IDENTIFIER-VALUE></fx:IDENTIFIER></fx:FRAME-TRIGGERING>)";
    const QByteArray frame = R"(<fx:FRAME ID="frame.#"><ho:SHORT-NAME>Frame#</ho:SHORT-NAME>
  <fx:BYTE-LENGTH>64</fx:BYTE-LENGTH><fx:PDU-INSTANCES><fx:PDU-INSTANCE><fx:PDU-REF ID-REF="pdu.#"/>
  <fx:BIT-POSITION>0</fx:BIT-POSITION></fx:PDU-INSTANCE></fx:PDU-INSTANCES></fx:FRAME>)";
    // "@0" is the signal's number times ten: signal 19 starts at bit 190 and ends at 199, as the
    // coding below makes each 10 bits long.
    const QByteArray instance = R"(<fx:SIGNAL-INSTANCE ID="instance.#.@"><fx:BIT-POSITION>@0</fx:BIT-POSITION>
  <fx:IS-HIGH-LOW-BYTE-ORDER>false</fx:IS-HIGH-LOW-BYTE-ORDER><fx:SIGNAL-REF ID-REF="signal.#.@"/></fx:SIGNAL-INSTANCE>)";
    const QByteArray pdu =
        "<fx:PDU ID='pdu.#'><fx:SIGNAL-INSTANCES>" + for_each_signal(instance) + "</fx:SIGNAL-INSTANCES></fx:PDU>";
    // One coding serves the 20 signals of a frame, so 5,000 frames give 100,000 signals but 5,000
    // codings.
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

/// 5,000 frames make 43 MB.
void load_fibex(benchmark::State& state)
{
    load_network<FbxReader>(state, description_with);
}

} // namespace

// Two sizes, one double the other, show whether the time grows in step with the file.
BENCHMARK(load_fibex)->Arg(2'500)->Arg(5'000)->Unit(benchmark::kMillisecond);
