/*
 * Times how long a new compiler takes to add the runtime library and parse a generated script of
 * 5,000 or 50,000 lines. The script is built before the timed loop, so its making does not count.
 */
#include "script/library/runtime_library.h"
#include "support/script_compiler.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

/// Globals, a function and a hook, over and over under new names.
std::string script_of(int64_t line_count)
{
    const QString section = R"(variables {
    typedef struct { int count; double mean; byte data[8]; } Record%1;
    Record%1 record%1 = { 0, 1.5, { 1, 2, 3 } };
    int table%1[4][4];
}
double update%1 (Record%1 record, int limit)
{
    int i, j;
    for (i = 0; i < 4; i++) {
        for (j = 0; j < limit; j++) {
            table%1[i][j] = (record.byte (i) << 8 | j) & 0x7ff; // packs two fields
            if (table%1[i][j] > 100 && i != j) record.mean += i / 2.0;
        }
    }
    return record.mean / ++record.count;
}
on start {
    switch (record%1.count) { case 0: break; case 1: record%1.count *= 3; default: return; }
    while (update%1 (record%1, 4) > 10) printf ("mean %g\n", record%1.mean);
}
)";
    std::string text;
    // The section holds 20 line breaks, as the `\n` in its printf is two characters in a raw
    // string. So 5,000 lines take the numbers 0 to 249, and a count that 20 does not divide is
    // rounded up to a whole section.
    for (int number = 0; number * section.count('\n') < line_count; ++number)
        text += section.arg(number).toStdString();
    return text;
}

void compile_script(benchmark::State& state)
{
    const std::string text = script_of(state.range(0));
    for (auto _ : state) {
        // Made anew in each pass, since the same text declares the same names again.
        test_support::StandaloneCompiler compiler;
        if (sclib_add_runtime_library(compiler) != 0 || compiler.parse_text(text) != 0) {
            state.SkipWithError("the script does not compile");
            break;
        }
    }
    state.counters["lines"] = static_cast<double>(std::ranges::count(text, '\n'));
}

} // namespace

BENCHMARK(compile_script)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
