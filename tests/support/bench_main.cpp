#include "support/environment.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

/// Prints as the command line asks and remembers errors, which the library itself only prints.
class ErrorWatchingReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override { return display_.ReportContext(context); }
    void Finalize() override { display_.Finalize(); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        saw_error_ |= std::ranges::any_of(runs, &Run::error_occurred);
        display_.ReportRuns(runs);
    }

    bool saw_error() const { return saw_error_; }

private:
    benchmark::BenchmarkReporter& display_ = *benchmark::CreateDefaultDisplayReporter(); ///< the library keeps it
    bool saw_error_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const test_support::Environment environment(argc, argv);
    ErrorWatchingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The helpers that benchmarks share with the tests report through GoogleTest.
    return reporter.saw_error() || testing::UnitTest::GetInstance()->Failed() ? EXIT_FAILURE : EXIT_SUCCESS;
}
