#pragma once

#include "ecudesc/fibex/database/fibex_format.h"
#include "netdb/cluster.h"
#include "support/descriptions.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <sys/resource.h>

inline constexpr int signals_per_frame = 20;

/// The item once for each signal of a frame, with "@" replaced by the signal's number in the frame.
inline QByteArray for_each_signal(const QByteArray& item)
{
    QByteArray text;
    for (int index = 0; index < signals_per_frame; ++index)
        text += QByteArray(item).replace('@', QByteArray::number(index));
    return text;
}

/// Reads, resolves, converts and frees a generated file whose channel "A" has as many frames as the state asks for.
template <class Reader>
void load_network(benchmark::State& state, QByteArray (*description_with)(int frame_count))
{
    const test_support::TempDir folder;
    const QString path = folder.write("large.xml", description_with(int(state.range())));
    for (auto _ : state) {
        test_support::RecordingLog log;
        PhWorkspace workspace;
        test_support::read_description<Reader>(path.toStdString(), workspace, log);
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
