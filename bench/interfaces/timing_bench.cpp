#include "base/time_base.h"
#include "interfaces/measurement.h"
#include "platform/clock.h"
#include "platform/periodic_timer.h"
#include "platform/scheduling.h"
#include "support/beat_script.h"
#include "support/fake_interface.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <future>
#include <limits>
#include <numeric>
#include <optional>
#include <set>
#include <thread>

#include <sched.h>
#include <sys/resource.h>

using namespace test_support;
using namespace std::chrono_literals;

namespace {

constexpr auto period = 10ms;
constexpr int64_t period_ns = std::chrono::nanoseconds(period).count();
constexpr size_t periods = 1000;

/// A timer of the program should be late by no more than twice as much as a bare timer at its worst.
constexpr double most_worst_per_bare = 2;

using Instants = std::vector<int64_t>;

double median(std::vector<double> values)
{
    std::ranges::nth_element(values, values.begin() + std::ssize(values) / 2);
    return values[values.size() / 2];
}

/// The largest difference of an interval from the period
double worst_deviation_us(const Instants& instants)
{
    double worst = 0;
    for (size_t i = 1; i < instants.size(); ++i)
        worst = std::max(worst, std::abs(double(instants[i] - instants[i - 1] - period_ns)) / 1000);
    return worst;
}

/// Intervals that differ from the period by more than a thread takes to wake on a processor that nothing else holds,
/// many times over: how often a timer met a stall, where the worst tells only the longest one.
int late_cycles(const Instants& instants)
{
    constexpr int64_t late_ns = 200'000;
    int late = 0;
    for (size_t i = 1; i < instants.size(); ++i)
        late += std::abs(instants[i] - instants[i - 1] - period_ns) > late_ns;
    return late;
}

double mean_period_error_percent(const Instants& instants)
{
    const double mean = double(instants.back() - instants.front()) / double(instants.size() - 1);
    return 100 * (mean / double(period_ns) - 1);
}

double median_deviation_us(const Instants& instants)
{
    std::vector<double> deviations;
    for (size_t i = 1; i < instants.size(); ++i)
        deviations.push_back(std::abs(double(instants[i] - instants[i - 1] - period_ns)) / 1000);
    return median(deviations);
}

/// With the environment variable ZEL_BENCH_CYCLES set, the timers note with each beat the processor that it came on
/// and their thread's page faults and preemptions so far, and the worst cycles of each are printed with the instants
/// at which they ended: what a late cycle waited for.
bool traces_cycles()
{
    static const bool traced = std::getenv("ZEL_BENCH_CYCLES") != nullptr;
    return traced;
}

struct CycleNote {
    int processor = -1;
    long page_faults = 0;
    long preemptions = 0;
};

CycleNote note_cycle()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {sched_getcpu(), usage.ru_minflt + usage.ru_majflt, usage.ru_nivcsw};
}

void print_worst_cycles(const std::string& name, const Instants& instants, const std::vector<CycleNote>& notes)
{
    if (notes.size() != instants.size() || instants.size() < 2)
        return;
    std::vector<size_t> cycles(instants.size() - 1);
    std::iota(cycles.begin(), cycles.end(), 1);
    const auto deviation_us = [&](size_t cycle) {
        return std::abs(double(instants[cycle] - instants[cycle - 1] - period_ns)) / 1000;
    };
    constexpr size_t shown = 5;
    const auto last = cycles.begin() + std::ptrdiff_t(std::min(shown, cycles.size()));
    std::ranges::partial_sort(cycles, last, std::greater{}, deviation_us);
    std::set<int> processors;
    for (const CycleNote& note : notes)
        processors.insert(note.processor);
    std::fprintf(stderr, "%s: beats on %zu processors\n", name.c_str(), processors.size());
    for (auto cycle = cycles.begin(); cycle != last; ++cycle) {
        const CycleNote& before = notes[*cycle - 1];
        const CycleNote& after = notes[*cycle];
        // The monotonic clock's instant, by which a trace of the system's scheduler is read for the cycle
        std::fprintf(stderr,
                     "  cycle %4zu at %.6f s: %7.1f us off, processor %d -> %d, %ld page faults, %ld preemptions\n",
                     *cycle, double(instants[*cycle]) / std::nano::den, deviation_us(*cycle), before.processor,
                     after.processor, after.page_faults - before.page_faults, after.preemptions - before.preemptions);
    }
}

double processor_seconds(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / std::nano::den;
}

struct BareRun {
    Instants instants;
    std::vector<CycleNote> notes;
    double processor_seconds = 0;
};

enum class Pinning { none, first_processor, last_processor };

/// What this machine does for a thread that only waits for a periodic timer, with the program's timer thread's
/// priority, slack and slices. It stays where the scheduler puts it: unlike the program's thread at real-time priority,
/// it does not move to another processor after a late tick. Its first tick comes a period after it starts, or at the
/// instant given.
BareRun run_bare_timer(std::chrono::nanoseconds tick, size_t ticks, Pinning pinning = Pinning::none,
                       bool realtime = true, std::optional<int64_t> first_tick_ns = std::nullopt)
{
    const auto run = [=] {
        platform::minimise_timer_slack();
        // Without it, a bare thread of normal priority waits on a busy processor for a slice to end, which the
        // program's timer thread does not, and the comparison would favour the program.
        platform::request_short_slices();
        if (pinning == Pinning::first_processor)
            platform::pin_thread_to_first_processor();
        else if (pinning == Pinning::last_processor)
            platform::pin_thread_to_last_processor();
        if (realtime)
            platform::set_thread_realtime(true);
        platform::PeriodicTimer timer;
        timer.start(first_tick_ns ? std::chrono::nanoseconds(*first_tick_ns - platform::monotonic_ns()) : tick, tick);

        BareRun result;
        result.instants.reserve(ticks + 1);
        if (traces_cycles())
            result.notes.reserve(ticks + 1);
        while (result.instants.size() <= ticks) {
            platform::wait_for_any(std::array{timer.handle()}, platform::wait_forever);
            result.instants.push_back(platform::monotonic_ns());
            if (traces_cycles())
                result.notes.push_back(note_cycle());
            timer.acknowledge();
        }
        result.processor_seconds = processor_seconds(CLOCK_THREAD_CPUTIME_ID);
        return result;
    };
    return std::async(std::launch::async, run).get();
}

/// Notes the first so many beats of a timer, which may come as the values of a signal. Until it is told from when to
/// note them, it notes only the instant of the first.
class Stopwatch : public ZelSignalConsumer {
public:
    explicit Stopwatch(ZelSignal* signal = nullptr) : signal_(signal)
    {
        instants_.reserve(periods + 1);
        if (traces_cycles())
            notes_.reserve(periods + 1);
    }

    ZelSignal* signal() const override { return signal_; }
    void process_value(const ZelSignalValue&) override { beat(); }

    void beat()
    {
        const int64_t now = platform::monotonic_ns();
        if (first_beat_ns_.load(std::memory_order_relaxed) == no_beat_yet) {
            first_beat_ns_.store(now, std::memory_order_release);
            first_beat_.set();
        }
        if (now < notes_from_ns_.load(std::memory_order_relaxed) || instants_.size() > periods)
            return;
        instants_.push_back(now);
        if (traces_cycles())
            notes_.push_back(note_cycle());
        if (instants_.size() > periods)
            full_.set();
    }

    int64_t wait_for_first_beat()
    {
        first_beat_.wait();
        return first_beat_ns_.load(std::memory_order_acquire);
    }

    /// Notes the beats from that instant on.
    void note_from(int64_t instant_ns) { notes_from_ns_.store(instant_ns, std::memory_order_relaxed); }

    void report_when_full(benchmark::State& state, const std::string& name)
    {
        full_.wait();
        state.counters[name + "_drift_percent"] = mean_period_error_percent(instants_);
        state.counters[name + "_deviation_us"] = median_deviation_us(instants_);
        state.counters[name + "_worst_us"] = worst_deviation_us(instants_);
        state.counters[name + "_late_cycles"] = late_cycles(instants_);
        if (traces_cycles())
            print_worst_cycles(name, instants_, notes_);
    }

private:
    static constexpr int64_t no_beat_yet = std::numeric_limits<int64_t>::max();

    ZelSignal* signal_;
    std::atomic<int64_t> first_beat_ns_ = no_beat_yet;
    std::atomic<int64_t> notes_from_ns_ = no_beat_yet;
    ZelEvent first_beat_;
    Instants instants_;
    std::vector<CycleNote> notes_;
    ZelEvent full_;
};

/// The instant at which the first of a timer's beats that are still to come falls due, the time base's tick of the
/// millisecond in which an earlier beat came, so many periods on. Far enough ahead for a thread to start and wait for
/// it.
int64_t next_beat_due_ns(int64_t beat_ns)
{
    constexpr int64_t millisecond_ns = 1'000'000;
    const int64_t origin_ns = platform::monotonic_ns() - current_time().to_microseconds() * 1000;
    const int64_t due_ns = origin_ns + (beat_ns - origin_ns) / millisecond_ns * millisecond_ns;
    constexpr int64_t least_lead_ns = 2 * millisecond_ns;
    const int64_t periods_on = (platform::monotonic_ns() + least_lead_ns - due_ns) / period_ns + 1;
    return due_ns + periods_on * period_ns;
}

/// The threads of this process, by the system's numbers
std::set<pid_t> thread_ids()
{
    std::set<pid_t> ids;
    for (const QString& name : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.insert(pid_t(name.toInt()));
    return ids;
}

/// The processors that the thread may run on
std::optional<cpu_set_t> allowed_processors(pid_t thread)
{
    cpu_set_t allowed;
    if (sched_getaffinity(thread, sizeof allowed, &allowed) != 0)
        return std::nullopt;
    return allowed;
}

/// Moves the threads that the measurement started since `before` from the processor that the program chose to the
/// pinning asked for. Answers how many threads were moved.
int repin_measurement_threads(const std::set<pid_t>& before, Pinning pinning)
{
    const std::optional<cpu_set_t> all = allowed_processors(0);
    if (!all)
        return 0;
    std::vector<pid_t> started;
    std::ranges::set_difference(thread_ids(), before, std::back_inserter(started));
    cpu_set_t wanted = *all;
    if (pinning != Pinning::none) {
        int chosen = pinning == Pinning::last_processor ? CPU_SETSIZE - 1 : 0;
        while (!CPU_ISSET(chosen, &*all))
            chosen += pinning == Pinning::last_processor ? -1 : 1;
        CPU_ZERO(&wanted);
        CPU_SET(chosen, &wanted);
    }
    int moved = 0;
    for (const pid_t thread : started)
        moved += sched_setaffinity(thread, sizeof wanted, &wanted) == 0;
    return moved;
}

/// 10 ms timers for 10 s: one on the wheel, one of a script, and a bare one to compare them with, all at real-time
/// priority or none of them. A script arms its timer again only after the wheel has moved, so whenever the system
/// holds the thread up, that one falls behind. The measurement's threads stay on the processor that the program
/// chooses, or are moved to another pinning, to compare the choices; the bare timer is pinned to none. It ticks when
/// the script's beats fall due, so that both meet the same moments of a busy machine. Beside it, more bare loops may
/// tick at the same instants: where one bare loop misses the goal against another as often as the script against the
/// first, a single run's ratio tells the machine's stalls, not the program's.
void ten_millisecond_timers(benchmark::State& state)
{
    const bool realtime = state.range(0) != 0;
    // Left where the program puts it, or moved
    const bool moved = state.range(1) >= 0;
    const auto pinning = static_cast<Pinning>(std::max<int64_t>(state.range(1), 0));
    const int64_t bare_loops = std::max<int64_t>(state.range(2), 1);
    constexpr const char* pinning_names[] = {"none", "first processor", "last processor"};
    state.SetLabel(moved ? std::string("moved to ") + pinning_names[int(pinning)] : "as the program pins");
    const ScopedStartupOptions options({.no_realtime = !realtime});
    const TempDir dir;
    FakeHost host;
    FakeInterface interface(host);
    const QString script = dir.write("beat.zts", ten_millisecond_beat_script);
    if (interface.load_script(script) != 0) {
        state.SkipWithError(qPrintable(host.log()));
        return;
    }

    ZelMeasurement measurement(host);
    for (auto _ : state) {
        Stopwatch script_watch(interface.signal_list().find("beat"));
        Stopwatch wheel_watch;
        ZelCallbackTimer timer([&] {
            wheel_watch.beat();
            measurement.timer_wheel().add_timer(timer, period.count());
        });
        interface.register_signal_consumer(&script_watch);
        const std::set<pid_t> threads_before = thread_ids();
        measurement.start();
        if (moved) {
            // The timer thread has chosen its processor before it first moves the wheel.
            const uint32_t start_time = measurement.timer_wheel().current_time();
            for (int wait = 0; wait < 1000 && measurement.timer_wheel().current_time() == start_time; ++wait)
                std::this_thread::sleep_for(1ms);
            state.counters["threads_moved"] = repin_measurement_threads(threads_before, pinning);
        }
        measurement.timer_wheel().add_timer(timer, period.count());

        // The bare timer ticks when the script's beats fall due, for as many beats as the script's watch notes.
        const int64_t first_tick_ns = next_beat_due_ns(script_watch.wait_for_first_beat());
        script_watch.note_from(first_tick_ns - period_ns / 2);
        wheel_watch.note_from(first_tick_ns - period_ns / 2);
        // The first bare loop is the one compared with; the others, ticking at the same instants, tell how far this
        // machine's own stalls set loops apart that do the same.
        std::vector<std::future<BareRun>> other_bare_runs;
        for (int64_t other = 1; other < bare_loops; ++other) {
            other_bare_runs.push_back(std::async(std::launch::async, [=] {
                return run_bare_timer(period, periods, Pinning::none, realtime, first_tick_ns);
            }));
        }
        const BareRun bare_run = run_bare_timer(period, periods, Pinning::none, realtime, first_tick_ns);
        const Instants& bare = bare_run.instants;
        if (traces_cycles())
            print_worst_cycles("bare", bare, bare_run.notes);
        state.counters["bare_deviation_us"] = median_deviation_us(bare);
        state.counters["bare_worst_us"] = worst_deviation_us(bare);
        state.counters["bare_late_cycles"] = late_cycles(bare);
        wheel_watch.report_when_full(state, "wheel");
        script_watch.report_when_full(state, "script");
        // How many times the bare timer's figures, of the same run, the median and the worst
        for (const std::string name : {"wheel", "script"}) {
            for (const std::string figure : {"deviation", "worst"}) {
                const double bare_figure = std::max(state.counters["bare_" + figure + "_us"].value, 1.0);
                state.counters[name + "_" + figure + "_per_bare"] =
                    state.counters[name + "_" + figure + "_us"] / bare_figure;
            }
        }
        state.counters["goal_held"] = state.counters["script_worst_per_bare"] <= most_worst_per_bare;
        if (!other_bare_runs.empty()) {
            std::vector<double> bare_worst_us{state.counters["bare_worst_us"]};
            for (auto& run : other_bare_runs)
                bare_worst_us.push_back(worst_deviation_us(run.get().instants));
            const double script_worst_us = state.counters["script_worst_us"];
            state.counters["bare_loops_median_worst_us"] = median(bare_worst_us);
            state.counters["bare_loops_most_worst_us"] = std::ranges::max(bare_worst_us);
            state.counters["script_worst_per_median_bare"] =
                script_worst_us / std::max(state.counters["bare_loops_median_worst_us"].value, 1.0);
            // Of the bare loops, those that were later at their worst than the script
            state.counters["bare_loops_worse"] =
                double(std::ranges::count_if(bare_worst_us, [&](double worst) { return worst > script_worst_us; }));
            state.counters["bare_loops_missing_goal"] = double(std::ranges::count_if(bare_worst_us, [&](double worst) {
                return worst > most_worst_per_bare * std::max(state.counters["bare_loops_median_worst_us"].value, 1.0);
            }));
        }
        measurement.stop();
    }
}

/// A bare periodic timer's worst lateness for each pinning, at real-time priority and without: what the timer thread's
/// pinning is chosen by. Each run is the first one thread of this process makes of its processor.
void timer_pinning(benchmark::State& state)
{
    constexpr size_t ticks = 1000;
    const struct {
        Pinning pinning;
        const char* name;
    } pinnings[] = {{Pinning::none, "none"}, {Pinning::first_processor, "first"}, {Pinning::last_processor, "last"}};
    for (auto _ : state) {
        for (const bool realtime : {true, false}) {
            for (const auto& [pinning, name] : pinnings) {
                const Instants instants = run_bare_timer(period, ticks, pinning, realtime).instants;
                const std::string key = std::string(realtime ? "rt_" : "nort_") + name;
                state.counters[key + "_worst_us"] = worst_deviation_us(instants);
                state.counters[key + "_median_us"] = median_deviation_us(instants);
            }
        }
    }
}

/// Ten bare timers at once, ticking at the same instants for 10 s: how far this machine's own stalls set threads that
/// do the same apart. A pair misses the goal when one's worst lateness is more than twice the other's.
void bare_timers_side_by_side(benchmark::State& state)
{
    constexpr int timers = 10;
    const bool realtime = state.range(0) != 0;
    for (auto _ : state) {
        constexpr int64_t lead_ns = 20'000'000;
        const int64_t first_tick_ns = platform::monotonic_ns() + lead_ns;
        std::vector<std::future<BareRun>> runs;
        for (int timer = 0; timer < timers; ++timer) {
            runs.push_back(std::async(std::launch::async, [=] {
                return run_bare_timer(period, periods, Pinning::none, realtime, first_tick_ns);
            }));
        }
        std::vector<double> worst_us;
        for (auto& run : runs)
            worst_us.push_back(worst_deviation_us(run.get().instants));
        int pairs = 0;
        int missed = 0;
        for (int first = 0; first < timers; ++first) {
            for (int second = first + 1; second < timers; ++second) {
                ++pairs;
                const auto [least, most] = std::minmax(worst_us[first], worst_us[second]);
                missed += most > most_worst_per_bare * std::max(least, 1.0);
            }
        }
        std::ranges::sort(worst_us);
        state.counters["least_worst_us"] = worst_us.front();
        state.counters["median_worst_us"] = median(worst_us);
        state.counters["most_worst_us"] = worst_us.back();
        state.counters["pairs_missing_goal_percent"] = 100.0 * missed / pairs;
    }
}

/// The processor time of a measurement in which nothing happens, beside that of a bare 1 ms timer.
void idle_measurement(benchmark::State& state)
{
    constexpr size_t ticks = 5000;
    const ScopedStartupOptions options({.no_timebase = state.range(0) == 0});
    FakeHost host;
    const FakeInterface primary(host);
    const FakeInterface second(host);
    ZelMeasurement measurement(host);
    measurement.start();

    for (auto _ : state) {
        const double before = processor_seconds(CLOCK_PROCESS_CPUTIME_ID);
        const BareRun bare = run_bare_timer(1ms, ticks);
        const double used = processor_seconds(CLOCK_PROCESS_CPUTIME_ID) - before - bare.processor_seconds;
        const double elapsed = double(bare.instants.back() - bare.instants.front()) / std::nano::den;
        state.counters["core_percent"] = 100 * used / elapsed;
        state.counters["bare_core_percent"] = 100 * bare.processor_seconds / elapsed;
        state.counters["core_per_bare"] = used / std::max(bare.processor_seconds, 1e-9);
    }
}

/// One value to one consumer.
void notify_consumer(benchmark::State& state)
{
    struct Sink : ZelSignalConsumer {
        ZelSignal* wanted = nullptr;
        ZelSignal* signal() const override { return wanted; }
        void process_value(const ZelSignalValue& value) override { benchmark::DoNotOptimize(value.to_double()); }
    } sink;
    FakeHost host;
    FakeInterface interface(host);
    sink.wanted = &interface.add_signal("speed");
    interface.register_signal_consumer(&sink);

    const ZelSignalValue value(1.0);
    for (auto _ : state)
        sink.wanted->notify_consumers(value);
}

} // namespace

/// As the program pins its timer thread, and moved to the first and to the last processor, at both priorities
void program_and_other_pinnings(benchmark::internal::Benchmark* benchmark)
{
    constexpr int64_t as_the_program_pins = -1;
    benchmark->ArgNames({"realtime", "pinning", "bare_loops"})
        ->ArgsProduct(
            {{1, 0}, {as_the_program_pins, int64_t(Pinning::first_processor), int64_t(Pinning::last_processor)}, {1}})
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
}

/// As the program pins its timer thread, at both priorities, beside ten bare loops that tick at the same instants
void program_beside_bare_loops(benchmark::internal::Benchmark* benchmark)
{
    constexpr int64_t as_the_program_pins = -1;
    benchmark->ArgNames({"realtime", "pinning", "bare_loops"})
        ->ArgsProduct({{1, 0}, {as_the_program_pins}, {10}})
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
}
BENCHMARK(ten_millisecond_timers)->Apply(program_and_other_pinnings);
BENCHMARK(ten_millisecond_timers)->Apply(program_beside_bare_loops);
BENCHMARK(timer_pinning)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(bare_timers_side_by_side)->ArgName("realtime")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(idle_measurement)->ArgName("timebase")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(notify_consumer);
