/*
 * Generates an ODX file with one base variant and times reading it, resolving its references and
 * freeing the result. Each service points to a request of its own, whose only parameter points to
 * a data object of its own, so the three lists are equally long. An iteration passes only if the
 * log holds exactly one entry and the variant has as many services as were asked for.
 */
#include "ecudesc/odx/reader.h"
#include "support/descriptions.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

using test_support::list_of;

namespace {

QByteArray description_with(int service_count)
{
    // An 8-bit raw value with the conversion -40 + 0.5 * raw, which spans -40 to 87.5.
    const QByteArray dop = R"(<DATA-OBJECT-PROP ID="dop.#"><SHORT-NAME>Value#</SHORT-NAME><VENDOR-NOTE/>
  <COMPU-METHOD><CATEGORY>LINEAR</CATEGORY><COMPU-INTERNAL-TO-PHYS><COMPU-SCALES><COMPU-SCALE><COMPU-RATIONAL-COEFFS>
  <COMPU-NUMERATOR><V>-40</V><V>0.5</V></COMPU-NUMERATOR>
  </COMPU-RATIONAL-COEFFS></COMPU-SCALE></COMPU-SCALES></COMPU-INTERNAL-TO-PHYS></COMPU-METHOD>
  <DIAG-CODED-TYPE BASE-DATA-TYPE="A_UINT32"><BIT-LENGTH>8</BIT-LENGTH></DIAG-CODED-TYPE></DATA-OBJECT-PROP>)";
    // The value takes byte 1; no parameter describes byte 0.
    const QByteArray request = R"(<REQUEST ID="request.#"><SHORT-NAME>Request#</SHORT-NAME><PARAMS>
  <PARAM xsi:type="VALUE" SEMANTIC="DATA"><SHORT-NAME>Value</SHORT-NAME><BYTE-POSITION>1</BYTE-POSITION>
  <DOP-REF ID-REF="dop.#"/></PARAM></PARAMS></REQUEST>)";
    const QByteArray service = R"(<DIAG-SERVICE ID="service.#"><SHORT-NAME>Service#</SHORT-NAME>
  <LONG-NAME>Write the value number # to the control unit</LONG-NAME><REQUEST-REF ID-REF="request.#"/></DIAG-SERVICE>)";
    // The services come before the requests they name and the requests after their data objects,
    // so references run both ways through the text.
    return "<ODX><DIAG-LAYER-CONTAINER><BASE-VARIANTS><BASE-VARIANT><DIAG-DATA-DICTIONARY-SPEC>" +
           list_of("DATA-OBJECT-PROPS", service_count, dop) + "</DIAG-DATA-DICTIONARY-SPEC>" +
           list_of("DIAG-COMMS", service_count, service) + list_of("REQUESTS", service_count, request) +
           "</BASE-VARIANT></BASE-VARIANTS></DIAG-LAYER-CONTAINER></ODX>";
}

/// Reads, resolves and frees a generated file; 55,000 services make 50 MB.
void load_odx(benchmark::State& state)
{
    const test_support::TempDir folder;
    const QString path = folder.write("large.odx", description_with(int(state.range())));
    for (auto _ : state) {
        // The log and the workspace are new in each iteration, so the time includes freeing them
        // and the count of log entries starts at zero.
        test_support::RecordingLog log;
        PhWorkspace workspace;
        test_support::read_description<OdxReader>(path.toStdString(), workspace, log);
        workspace.resolve();
        // The generated file has a single variant, so the first layer is the one to count in.
        if (log.all.size() != 1 || workspace.layers.first_element()->services.count() != state.range())
            state.SkipWithError("the file was not read as expected");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

} // namespace

BENCHMARK(load_odx)->Arg(27'500)->Arg(55'000)->Unit(benchmark::kMillisecond);
