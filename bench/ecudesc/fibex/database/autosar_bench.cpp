/*
 * Generates an AUTOSAR description of CAN frames, each with one PDU of 20 signals, and hands its
 * generator to load_network(), which writes the file once and then times reading, resolving and
 * converting it to a cluster. The elements point to each other by path, so the package names and
 * short names used here must match the references. The check in load_network() expects frames
 * times 20 signals on channel "A".
 */
#include "ecudesc/autosar/reader.h"
#include "load_network.h"

using test_support::list_of;

namespace {

// The name becomes the first part of every path into the package: F7 in "Frames" is /Frames/F7.
QByteArray package(const QByteArray& name, const QByteArray& elements)
{
    return "<AR-PACKAGE><SHORT-NAME>" + name + "</SHORT-NAME>" + elements + "</AR-PACKAGE>";
}

/// Each package refers to those after it.
QByteArray description_with(int frame_count)
{
    const QByteArray triggering = R"(<CAN-FRAME-TRIGGERING><FRAME-REF>/Frames/F#</FRAME-REF>
  <IDENTIFIER>#</IDENTIFIER></CAN-FRAME-TRIGGERING>)";
    const QByteArray cluster = R"(<ELEMENTS><CAN-CLUSTER><CAN-CLUSTER-VARIANTS><CAN-CLUSTER-CONDITIONAL>
  <PROTOCOL-NAME>CAN</PROTOCOL-NAME><PHYSICAL-CHANNELS><CAN-PHYSICAL-CHANNEL><SHORT-NAME>A</SHORT-NAME>)" +
                               list_of("FRAME-TRIGGERINGS", frame_count, triggering) + R"(</CAN-PHYSICAL-CHANNEL>
  </PHYSICAL-CHANNELS></CAN-CLUSTER-CONDITIONAL></CAN-CLUSTER-VARIANTS></CAN-CLUSTER></ELEMENTS>)";
    const QByteArray frame = R"(<CAN-FRAME><SHORT-NAME>F#</SHORT-NAME><FRAME-LENGTH>64</FRAME-LENGTH>
  <PDU-TO-FRAME-MAPPINGS><PDU-TO-FRAME-MAPPING><PDU-REF>/Pdus/P#</PDU-REF></PDU-TO-FRAME-MAPPING>
  </PDU-TO-FRAME-MAPPINGS></CAN-FRAME>)";
    // Signal 3 starts at "30" and is 10 bits long, so the signals lie side by side: 20 of them
    // take 200 bits of the frame's 64 bytes.
    const QByteArray mapping = R"(<I-SIGNAL-TO-I-PDU-MAPPING><I-SIGNAL-REF>/Signals/S#_@</I-SIGNAL-REF>
  <START-POSITION>@0</START-POSITION></I-SIGNAL-TO-I-PDU-MAPPING>)";
    // for_each_signal() fills in only "@" and leaves "#", which stands for the frame, to
    // list_of().
    const QByteArray pdu = "<I-SIGNAL-I-PDU><SHORT-NAME>P#</SHORT-NAME><I-SIGNAL-TO-PDU-MAPPINGS>" +
                           for_each_signal(mapping) + "</I-SIGNAL-TO-PDU-MAPPINGS></I-SIGNAL-I-PDU>";
    // The empty VENDOR-NOTE is in every signal, yet load_network() accepts a single log entry for
    // the whole file, so it must not cause an entry each time.
    const QByteArray signal = R"(<I-SIGNAL><SHORT-NAME>S#_@</SHORT-NAME><LENGTH>10</LENGTH><VENDOR-NOTE/>
  <NETWORK-REPRESENTATION-PROPS><SW-DATA-DEF-PROPS-VARIANTS><SW-DATA-DEF-PROPS-CONDITIONAL>
  <BASE-TYPE-REF>/Types/T0</BASE-TYPE-REF><COMPU-METHOD-REF>/Methods/M#</COMPU-METHOD-REF>
  </SW-DATA-DEF-PROPS-CONDITIONAL></SW-DATA-DEF-PROPS-VARIANTS></NETWORK-REPRESENTATION-PROPS></I-SIGNAL>)";
    // Numerator coefficients -40 and 0.5 mean -40 + 0.5 * raw, so raw 100 is 10. A frame's 20
    // signals share one method, and all signals share the type T0.
    const QByteArray method = R"(<COMPU-METHOD><SHORT-NAME>M#</SHORT-NAME><COMPU-INTERNAL-TO-PHYS><COMPU-SCALES>
  <COMPU-SCALE><COMPU-RATIONAL-COEFFS><COMPU-NUMERATOR><V>-40</V><V>0.5</V></COMPU-NUMERATOR></COMPU-RATIONAL-COEFFS>
  </COMPU-SCALE></COMPU-SCALES></COMPU-INTERNAL-TO-PHYS></COMPU-METHOD>)";
    const QByteArray type = "<SW-BASE-TYPE><SHORT-NAME>T#</SHORT-NAME></SW-BASE-TYPE>";
    return "<AUTOSAR><AR-PACKAGES>" + package("Clusters", cluster) +
           package("Frames", list_of("ELEMENTS", frame_count, frame)) +
           package("Pdus", list_of("ELEMENTS", frame_count, pdu)) +
           package("Signals", list_of("ELEMENTS", frame_count, for_each_signal(signal))) +
           package("Methods", list_of("ELEMENTS", frame_count, method)) +
           package("Types", list_of("ELEMENTS", 1, type)) + "</AR-PACKAGES></AUTOSAR>";
}

/// 5,000 frames make 54 MB.
void load_autosar(benchmark::State& state)
{
    load_network<ArxmlReader>(state, description_with);
}

} // namespace

// The smaller size goes first because peak_MB is the highest use of the whole process so far and
// never falls again.
BENCHMARK(load_autosar)->Arg(2'500)->Arg(5'000)->Unit(benchmark::kMillisecond);
