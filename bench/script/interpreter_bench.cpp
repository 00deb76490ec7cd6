// The same work in the script language, with all checks on, and in Lua, which must arrive at the same number. Both are
// timed by processor time, for Lua as the program itself measures it.

#include "peer_comparison.h"
#include "script/library/runtime_library.h"
#include "script/machine/script_call.h"
#include "support/programs.h"
#include "support/script_compiler.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

struct Workload {
    const char* script; ///< defines `int work ()`
    // The timing loop is appended to this text, as `work` is local and can be called only from the
    // same chunk.
    const char* lua;    ///< defines `work ()`
    int result;
};

// A sieve, a bubble sort and a checksum. Crossing out stops at 141, as 142 * 142 = 20164 lies past
// the array. The mask keeps the sum to 24 bits, so the next product stays below 2^31 and both
// languages get the same number. Each round clears or refills what it reads, so no run depends on
// the one before.
constexpr Workload arrays{R"(
variables { byte composite[20000]; int values[1000]; }
int checksum (int a[], int n) {
    int i; int sum = 0;
    for (i = 0; i < n; i++) sum = (sum * 31 + a[i]) & 0xffffff;
    return sum;
}
int work () {
    int round; int i; int j; int t; int total = 0;
    for (round = 0; round < 20; round++) {
        for (i = 0; i < 20000; i++) { composite[i] = 0; if (i % 5000 == 0) resetCycleCounter (); }
        for (i = 2; i < 142; i++) {
            resetCycleCounter ();
            if (composite[i] == 0) for (j = i * i; j < 20000; j += i) composite[j] = 1;
        }
        for (i = 0; i < 300; i++) values[i] = (i * 7919 + round) % 1009 + composite[i * 60 + 1];
        for (i = 1; i < 300; i++) {
            resetCycleCounter ();
            for (j = 0; j < 300 - i; j++)
                if (values[j] > values[j + 1]) { t = values[j]; values[j] = values[j + 1]; values[j + 1] = t; }
        }
        total = total ^ checksum (values, 300);
    }
    return total;
})",
                          R"(
local composite, values = {}, {}
local function checksum (a, n)
    local sum = 0
    for i = 0, n - 1 do sum = (sum * 31 + a[i]) & 0xffffff end
    return sum
end
local function work ()
    local total = 0
    for round = 0, 19 do
        for i = 0, 19999 do composite[i] = 0 end
        for i = 2, 141 do
            if composite[i] == 0 then for j = i * i, 19999, i do composite[j] = 1 end end
        end
        for i = 0, 299 do values[i] = (i * 7919 + round) % 1009 + composite[i * 60 + 1] end
        for i = 1, 299 do
            for j = 0, 299 - i do
                if values[j] > values[j + 1] then
                    local t = values[j]; values[j] = values[j + 1]; values[j + 1] = t
                end
            end
        end
        total = total ~ checksum (values, 300)
    end
    return total
end)",
                          14671081};

// Almost nothing but calls: fib (17) is 1597 and takes 5167 calls, so 200 rounds make about a
// million and add up to 200 * 1597 = 319400.
constexpr Workload calls{R"(
int fib (int n) { if (n < 2) return n; return fib (n - 1) + fib (n - 2); }
int work () {
    int round; int total = 0;
    for (round = 0; round < 200; round++) { resetCycleCounter (); total += fib (17); }
    return total;
})",
                         R"(
local function fib (n) if n < 2 then return n end return fib (n - 1) + fib (n - 2) end
local function work ()
    local total = 0
    for round = 0, 199 do total = total + fib (17) end
    return total
end)",
                         319400};

// Counts the steps, at most 100, that each of 150 × 150 points takes to leave the circle of radius
// 2. Rounding can change a count, so both sources must keep the same order of operations; `t`
// holds the new x until y has been worked out from the old one.
constexpr Workload doubles{R"(
int work () {
    int row; int column; int n; int total = 0;
    double x; double y; double cx; double cy; double t;
    for (row = 0; row < 150; row++) {
        for (column = 0; column < 150; column++) {
            resetCycleCounter ();
            cx = column / 50.0 - 2.0; cy = row / 75.0 - 1.0; x = 0.0; y = 0.0; n = 0;
            while (n < 100 && x * x + y * y < 4.0) { t = x * x - y * y + cx; y = 2.0 * x * y + cy; x = t; n++; }
            total += n;
        }
    }
    return total;
})",
                           R"(
local function work ()
    local total = 0
    for row = 0, 149 do
        for column = 0, 149 do
            local cx, cy, x, y, n = column / 50.0 - 2.0, row / 75.0 - 1.0, 0.0, 0.0, 0
            while n < 100 and x * x + y * y < 4.0 do
                local t = x * x - y * y + cx; y = 2.0 * x * y + cy; x = t; n = n + 1
            end
            total = total + n
        end
    end
    return total
end)",
                           685048};

// Compiles a workload once and runs it as often as asked. The parser reports the hook through
// `hook_detected`, which notes where `run` has to start, and the script hands its number back
// through `report`.
class Program : private test_support::StandaloneCompiler {
public:
    explicit Program(const std::string& source)
    {
        sclib_add_runtime_library(*this);
        // The declarations come first because the workload calls resetCycleCounter, and the hook
        // last because it calls `work`. Parsing belongs in this body: during the base class's
        // constructor the override of `hook_detected` would not yet be reached.
        parse_text("int resetCycleCounter (); void report (int result);" + source + "on start { report (work ()); }");
        // The second function keeps `this`, so the object must stay where it is while the machine
        // can call it.
        machine.bind_natives(table,
                             {{"resetCycleCounter", [](ScriptCall& call) { call.machine().reset_cycle_counter(); }},
                              {"report", [this](ScriptCall& call) { result_ = call.get_int(0); }}});
    }

    int run()
    {
        ScriptContext context;
        machine.run(context, entry_);
        return result_;
    }

private:
    int hook_detected(std::string_view) override
    {
        // The position at the moment the hook is reported is taken as the start of its code.
        entry_ = machine.code_position();
        return 0;
    }

    int entry_ = 0;
    int result_ = 0;
};

void check_result(benchmark::State& state, int result, const Workload& workload)
{
    if (result != workload.result)
        state.SkipWithError(("wrong result " + std::to_string(result)).c_str());
}

// Sets the script's runs, the loop in the Lua source and the number of times expected back, so the
// three cannot drift apart.
constexpr int run_count = 20;

/// Our runs and Lua's, each timed by the processor time of its own process around the work alone, as many of them, the
/// first included. Lua runs them in one process, as the script machine does.
void script_against_lua(benchmark::State& state, const Workload& workload)
{
    // Compiled ahead of the loop, so that only the runs are timed.
    Program program(workload.script);
    // `arg` applies to the appended loop alone and leaves the percent signs of the workload as
    // they are. Each run prints one line, its result and its seconds, as in `319400 0.05`.
    const QString timed =
        QString(workload.lua) + QString(" for run = 1, %1 do local start = os.clock (); local result = work (); "
                                        "io.write (result, ' ', os.clock () - start, '\\n') end")
                                    .arg(run_count);
    for (auto _ : state) {
        std::vector<double> ours;
        int result = 0;
        for (int run = 0; run < run_count; ++run) {
            const std::clock_t start = std::clock();
            result = program.run();
            ours.push_back(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
        }
        check_result(state, result, workload);

        std::vector<double> lua;
        for (const QByteArray& line : test_support::run_program("lua5.4", {"-e", timed}).output.trimmed().split('\n')) {
            const QByteArrayList answer = line.split(' ');
            // A line with another number or another shape is passed over, which leaves the list
            // short and is caught below.
            if (answer.size() == 2 && answer.front().toInt() == workload.result)
                lua.push_back(answer.back().toDouble());
        }
        if (lua.size() != run_count)
            return state.SkipWithError("Lua did not give the result");
        bench_support::compare_with_peer(state, "lua", ours, lua);
    }
}

// One iteration is enough, as the body repeats the work itself. The library's own time spans both
// languages and the start of Lua, so the comparison rests on the times collected inside.
BENCHMARK_CAPTURE(script_against_lua, arrays, arrays)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(script_against_lua, calls, calls)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(script_against_lua, doubles, doubles)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
