#include "widgets/graph/graph_x_axis.h"
#include "widgets/graph/vector_signal.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr double plot_height = 20;

/// A full-HD graph with 16 curves that have several samples in every pixel column. Noise takes a share of the plot's
/// height and a sine the rest.
class DenseGraph {
public:
    explicit DenseGraph(const benchmark::State& state)
        : noise_height_(plot_height * static_cast<double>(state.range(1)) / 100),
          noise_(-noise_height_ / 2, noise_height_ / 2)
    {
        window.resize(1920, 1080);
        for (int index = 0; index < 16; ++index)
            curves_.push_back(
                &VectorSignal::add_to(window, QStringLiteral("signal_%1").arg(index), QStringLiteral("V")));
        window.set_draw_mode_of_selected(static_cast<QGraphDrawMode>(state.range(0)));
        window.show();
        window.set_online(true);
        measure(10);
        QApplication::processEvents();
    }

    /// Records samples at 1 kHz and scrolls after them.
    void measure(double seconds)
    {
        const double amplitude = (plot_height - noise_height_) / 2;
        for (const double end = time_ + seconds; time_ < end; time_ += 0.001) {
            for (VectorSignal* curve : curves_)
                curve->record(time_, amplitude * std::sin(time_ * curve->id()) + noise_(random_));
        }
        window.scroll_time(std::max(time_ - window.x_axis()->upper(), 0.0));
    }

    QGraphWindow window;

private:
    std::vector<VectorSignal*> curves_;
    std::minstd_rand random_;
    double noise_height_;
    std::uniform_real_distribution<double> noise_;
    double time_ = 0;
};

void full_repaint(benchmark::State& state)
{
    DenseGraph graph(state);
    for ([[maybe_unused]] auto iteration : state) {
        graph.window.update();
        QApplication::processEvents();
    }
}

/// One update tick of 50 ms, which scrolls by nine or ten pixels.
void scroll_step(benchmark::State& state)
{
    DenseGraph graph(state);
    for ([[maybe_unused]] auto iteration : state) {
        graph.measure(0.05);
        QApplication::processEvents();
    }
}

void dense_cases(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"draw_mode", "noise_percent"})
        ->ArgsProduct({{1, 2, 3}, {1, 10, 100}})
        ->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(full_repaint)->Apply(dense_cases);
BENCHMARK(scroll_step)->Apply(dense_cases);
