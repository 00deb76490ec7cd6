#include "app/registrations.h"
#include "base/recent_list.h"
#include "core/application/service.h"
#include "core/main_window/configuration_document.h"
#include "core/main_window/main_window.h"
#include "core/main_window/message_window.h"
#include "core/packets/packet_lines.h"
#include "core/packets/rt_log.h"
#include "interfaces/signal_if_type.h"
#include "interfaces_under_load.h"
#include "support/example.h"
#include "support/fake_commands.h"
#include "support/fake_interface.h"
#include "support/fake_prompts.h"

#include <QApplication>
#include <QPixmapCache>
#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

/// What the heap may keep of a round, on average: far less than any window, interface or database that a round
/// makes, and more than the allocator's own bookkeeping moves by.
constexpr double most_bytes_kept_a_round = 256;

/// Rounds that fill the caches of fonts, icons and databases before the heap is measured.
constexpr int warm_up_rounds = 10;

/// What the heap has handed out and not taken back.
double heap_megabytes()
{
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / (1 << 20);
}

/// A round as the user makes it: load the example with the further interfaces, start the measurement, let the windows
/// take a turn, stop. After the first rounds the heap stays where it was.
///
/// Two stores that are full only after thousands of rounds stay out of the figure: Qt's pixmap cache, which takes the
/// icons of each new window under new keys, and the message window's newest 50,000 lines, emptied here each round.
///
/// Emptied, the message window's store still moves on through its ring: the first time its lines cross the end of a
/// block of records it makes one more, of 64 kB, and after that it uses its blocks again. With fifteen lines a round
/// that step comes after a few hundred rounds, where it looked like a steady growth. The window is therefore filled
/// once to its full history before the warm-up, as a long measurement fills it, so that the figure holds only what a
/// round itself keeps.
void load_start_and_stop_the_example(benchmark::State& state)
{
    register_everything();
    ZelSignalIfRegistry::global().call_global_init();
    const int pixmap_cache_kilobytes = QPixmapCache::cacheLimit();
    QPixmapCache::setCacheLimit(0);
    {
        const test_support::ScopedStartupOptions options;
        const test_support::TempDir folder;
        const test_support::FakePrompts prompts;
        const test_support::FakeCommands commands;
        ZelRecentList recent{20};
        ZelService service;
        ZelMain main{recent, service, nullptr};
        main.show();
        // The example with a datagram interface, a plug-in and a trace that logs to a file.
        folder.write("udp.sig", load::udp_echo_script);
        const QString example = folder.write("demo.zel", test_support::copy_example(folder) +
                                                             load::listening_udp("127.0.29.3", 47293, "udp.sig") +
                                                             load::echo_plugin() + test_support::logging_trace("CAN2"));
        const auto round = [&] {
            main.document().set_modified(false);
            main.load_configuration(example);
            main.start();
            if (!main.is_running())
                state.SkipWithError("the measurement did not start");
            QCoreApplication::processEvents();
            main.stop();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            main.message_window().log().clear();
        };

        for (int line = 0; line < ZelPacketLines::maximum_lines; ++line)
            main.message_window().log().add_line(0, {"warm-up"});
        main.message_window().log().clear();
        for (int warm_up = 0; warm_up < warm_up_rounds; ++warm_up)
            round();
        const double before = heap_megabytes();
        for ([[maybe_unused]] auto _ : state)
            round();
        const double growth_kilobytes = (heap_megabytes() - before) * 1024;
        state.counters["heap_MB"] = before;
        state.counters["heap_growth_KB"] = growth_kilobytes;
        if (growth_kilobytes * 1024 > most_bytes_kept_a_round * double(state.iterations()))
            state.SkipWithError(QString("the heap grew by %1 kB in %2 rounds")
                                    .arg(growth_kilobytes)
                                    .arg(state.iterations())
                                    .toStdString()
                                    .c_str());
    }
    QPixmapCache::setCacheLimit(pixmap_cache_kilobytes);
    ZelSignalIfRegistry::global().call_global_exit();
}

BENCHMARK(load_start_and_stop_the_example)->Iterations(200)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
