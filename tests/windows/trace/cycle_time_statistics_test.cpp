#include "windows/trace/trace_line.h"

#include <QStringList>

#include <random>

namespace {

/// The statistics kept the plain way: four histograms that each count every sample in their range, and the finest of
/// those that holds all samples up to a second chosen when the text is asked for.
class FourHistograms {
public:
    void record_interval(int64_t sample_us)
    {
        if (sample_us <= 0 || sample_us > 1'000'000'000)
            return;
        const auto sample = uint32_t(sample_us);
        for (std::size_t i = 0; i < widths.size(); ++i) {
            if (sample <= 100 * widths[i]) {
                ++histograms[i].counts[(sample + widths[i] / 2) / widths[i]];
                ++histograms[i].total;
            }
        }
    }

    QString histogram_text() const
    {
        const auto finest = std::ranges::max_element(histograms, {}, &Histogram::total);
        const uint32_t width = widths[std::size_t(finest - histograms.begin())];
        QStringList buckets;
        for (uint32_t bucket = 0; bucket <= 100; ++bucket) {
            if (const uint64_t count = finest->counts[bucket]; count > 0) {
                const uint32_t time_us = bucket * width;
                const QString time = width < 100 ? QStringLiteral("%1µs").arg(time_us)
                                     : width < 1000
                                         ? QStringLiteral("%1.%2ms").arg(time_us / 1000).arg(time_us % 1000 / 100)
                                         : QStringLiteral("%1ms").arg(time_us / 1000);
                const uint64_t percent = (count * 1000 + 5) / finest->total / 10;
                buckets << QStringLiteral("%1:%2(%3%)").arg(time).arg(count).arg(percent);
            }
        }
        return buckets.join(", ");
    }

private:
    struct Histogram {
        std::array<uint64_t, 101> counts{};
        uint64_t total = 0;
    };
    static constexpr std::array<uint32_t, 4> widths{10, 100, 1'000, 10'000};
    std::array<Histogram, 4> histograms{};
};

TEST(CycleTimeStatistics, ShowsWhatFourFullHistogramsShowAfterEverySample)
{
    // Each case draws its samples from ranges that make the histogram coarser part way, at bucket edges too.
    const struct {
        const char* name;
        std::vector<std::pair<int64_t, int64_t>> ranges;
    } cases[] = {
        {"fine only", {{1, 1'000}}},
        {"edges of the finest", {{994, 1'006}, {-2, 6}}},
        {"each width once", {{1, 1'000}, {1'000, 10'000}, {10'000, 100'000}, {100'000, 1'000'000}}},
        {"coarsest at once", {{995'000, 1'000'001}, {1, 20}}},
        {"edges of coarser buckets", {{4'990, 5'010}, {49'950, 50'050}, {499'500, 500'500}}},
        {"beyond a second", {{1'000'000, 2'000'000'000}, {90, 110}}},
        {"a cyclic message with jitter", {{9'700, 10'300}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 random(42);
        CycleTimeStatistics statistics;
        FourHistograms reference;
        EXPECT_EQ(statistics.histogram_text(), reference.histogram_text());
        for (int round = 0; round < 3; ++round) {
            for (const auto& [low, high] : c.ranges) {
                std::uniform_int_distribution<int64_t> draw(low, high);
                for (int i = 0; i < 200; ++i) {
                    const int64_t sample = draw(random);
                    statistics.record_interval(sample);
                    reference.record_interval(sample);
                    ASSERT_EQ(statistics.histogram_text(), reference.histogram_text()) << "after " << sample;
                }
            }
        }
    }
}

} // namespace
