/*
 * Times two costs of a script that handles an environment variable: reloading it, and setting the
 * variable and then processing the triggers. Setup stays outside the timed loops.
 */
#include "interfaces/scripting/env_var_list.h"
#include "interfaces/scripting/script_host.h"
#include "support/fake_interface.h"
#include "support/files.h"

#include <benchmark/benchmark.h>

namespace {

/// An interface whose script counts the changes of a variable.
struct CountingScript {
    CountingScript()
    {
        interface.load_script(folder.write("count.sig", "envvar { int speed; } variables { int sum; }"
                                                        "on envvar speed { sum += envvarGetValueInt(this); }"));
    }

    // Order matters: the interface is built on the host, so the host is declared first and
    // destroyed later.
    test_support::TempDir folder;
    test_support::FakeHost host;
    test_support::FakeInterface interface {
        host
    };
};

void compile_with_the_interface_library(benchmark::State& state)
{
    CountingScript script;
    for (auto _ : state)
        script.interface.reload_script();
}
BENCHMARK(compile_with_the_interface_library)->Unit(benchmark::kMillisecond);

void variable_change_to_hook(benchmark::State& state)
{
    CountingScript script;
    // Looked up after the script that declares it has loaded, and once, to keep the search
    // untimed.
    const auto speed = global_env_vars().find("speed");
    int32_t value = 0;
    for (auto _ : state) {
        // Counts 1, 2, 3, so each pass sets a new value.
        speed->set_value_int(++value);
        script.interface.script_host().process_script_triggers();
    }
}
BENCHMARK(variable_change_to_hook);

} // namespace
