#include "support/environment.h"
#include "support/files.h"
#include "support/programs.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

/// A whole run: the main window is shown, a configuration is loaded, and its script ends the program at the start.
void start_measure_and_exit(benchmark::State& state)
{
    const test_support::TempDir directory;
    directory.write("exit.sig", "on start { sysExitProgram(0); }");
    directory.write("exit.zel", "[defaults]\n[System]\nactive=true\nscript_file=\"exit.sig\"\n[PacketTrace]\n");
    const QStringList arguments{"-nodisclaimer", "-nosplash", "-nort", "-start", "exit.zel"};
    for ([[maybe_unused]] auto _ : state) {
        if (test_support::run_program(test_support::beside_programs("zel"), arguments, directory.path()).exit_code != 0)
            state.SkipWithError("the program failed");
    }

    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    state.counters["peak_MB"] = static_cast<double>(children.ru_maxrss) / 1024;
}

BENCHMARK(start_measure_and_exit)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
