#include "interfaces/db_signal.h"
#include "netdb/db_signal.h"
#include "support/allocations.h"
#include "support/fake_interface.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace test_support;
using testing::ElementsAre;

namespace {

QStringList names_in(const ZelSignalList& list)
{
    QStringList names;
    for (const ZelSignal* signal : list)
        names.append(signal->name());
    return names;
}

class CountingConsumer : public ZelSignalConsumer {
public:
    explicit CountingConsumer(ZelSignal& signal) : signal_(&signal) {}
    ZelSignal* signal() const override { return signal_; }
    void process_value(const ZelSignalValue&) override { ++count; }

    int count = 0;

private:
    ZelSignal* signal_;
};

} // namespace

TEST(Signal, SplitsItsNameAndNoticesOnlyRealChanges)
{
    ZelSignal signal("Engine.Speed.Raw");
    EXPECT_EQ(signal.name_part_count(), 3);
    EXPECT_EQ(signal.name_part(1), "Speed");
    EXPECT_EQ(signal.name_part(-4), "Engine");
    EXPECT_TRUE(signal.name_part(5).isNull());

    signal.clear_flags(ZelSignal::changed);
    signal.set_name("Engine.Speed.Raw");
    signal.set_min(0);
    EXPECT_FALSE(signal.has_flag(ZelSignal::changed));
    signal.set_max(1);
    EXPECT_TRUE(signal.has_flag(ZelSignal::changed));
}

TEST(Signal, ReportsAStoredValueAsFreshOnce)
{
    using enum ZelSignal::ChangeState;
    ZelSignal signal;
    ZelSignalValue value;
    EXPECT_EQ(signal.fetch_value(value), no_value);

    signal.set_value({1, {7, 0}});
    signal.set_double(2.5);
    EXPECT_EQ(signal.fetch_value(value), fresh);
    EXPECT_EQ(value.to_double(), 2.5);
    EXPECT_EQ(value.time.seconds, 7);
    EXPECT_EQ(signal.fetch_value(value), fetched);

    // A new measurement forgets the state but not the value.
    signal.clear_change();
    EXPECT_EQ(signal.fetch_value(value), no_value);
    EXPECT_EQ(signal.fetch_value(value), no_value);
    EXPECT_EQ(value.to_double(), 2.5);
    signal.set_int(3);
    EXPECT_EQ(signal.fetch_value(value), fresh);
    EXPECT_TRUE(value.is_integer());
    EXPECT_EQ(value.time.seconds, 7);
    EXPECT_EQ(signal.fetch_value(value), fetched);
}

// Readers on several threads share the change state: whichever fetches a value first has it fresh, the others not.
TEST(Signal, ReportsEachValueFreshOnceAmongReadersOnSeveralThreads)
{
    constexpr int values = 20'000;
    constexpr int reader_count = 3;
    ZelSignal signal;
    std::atomic<int> fetches = 0;
    std::atomic<bool> is_done = false;
    std::vector<std::vector<int>> fresh_values(reader_count);
    std::vector<std::thread> readers;
    for (auto& fresh : fresh_values) {
        readers.emplace_back([&signal, &fetches, &is_done, &fresh] {
            ZelSignalValue value;
            while (!is_done.load()) {
                if (signal.fetch_value(value) == ZelSignal::ChangeState::fresh)
                    fresh.push_back(value.to_int());
                ++fetches;
            }
        });
    }
    for (int i = 1; i <= values; ++i) {
        signal.set_int(i);
        // Each value stands until the readers have fetched it a few times.
        for (const int seen = fetches.load(); fetches.load() < seen + 2 * reader_count;)
            std::this_thread::yield();
    }
    is_done = true;
    for (auto& reader : readers)
        reader.join();

    std::vector<int> all;
    for (const auto& fresh : fresh_values)
        all.insert(all.end(), fresh.begin(), fresh.end());
    std::ranges::sort(all);
    EXPECT_EQ(std::ranges::adjacent_find(all), all.end()) << "a value was fresh twice";
}

TEST(DbSignal, ShowsUnitAndValueTextsOnlyWhileDefined)
{
    CANdbSignal description;
    description.value_type = CANdbValueType::unsigned_int;
    description.factor = 0.5;
    description.unit = "°C";
    description.value_descriptions = {{.raw = 0xffffffff, .text = "invalid"}};

    ZelDbSignal signal(&description);
    EXPECT_TRUE(signal.has_flag(ZelSignal::has_value_texts));
    EXPECT_EQ(signal.factor(), 0.5);
    EXPECT_TRUE(signal.unit().isNull());
    EXPECT_TRUE(signal.value_text(-1).isNull());

    signal.set_flags(ZelSignal::defined);
    EXPECT_EQ(signal.unit(), "°C");
    EXPECT_EQ(signal.value_text(-1), "invalid");
    EXPECT_TRUE(signal.value_text(0).isNull());

    signal.set_db_signal(nullptr);
    EXPECT_FALSE(signal.has_flag(ZelSignal::has_value_texts));
    EXPECT_EQ(signal.factor(), 1);
}

TEST(SignalList, ReusesFreedIndicesAndKeepsTheOrderOfAdding)
{
    ZelSignalList list;
    for (const char* name : {"a", "b", "c", "d", "e"})
        list.add(std::make_unique<ZelSignal>(name));
    list.remove(list.find("d"));
    list.remove(list.find("b"));
    EXPECT_EQ(list.find("d"), nullptr);
    EXPECT_EQ(list.at(3), nullptr);

    EXPECT_EQ(list.add(std::make_unique<ZelSignal>("f")), 1);
    EXPECT_EQ(list.add(std::make_unique<ZelSignal>("g")), 3);
    EXPECT_EQ(list.add(std::make_unique<ZelSignal>("h")), 5);
    EXPECT_THAT(names_in(list), ElementsAre("a", "c", "e", "f", "g", "h"));
    EXPECT_EQ(list.at(3), list.find("g"));
    EXPECT_EQ(list.at(-1), nullptr);
    EXPECT_EQ(list.at(6), nullptr);
}

TEST(SignalRegistration, ReachesEachConsumerOnceWithoutAllocating)
{
    FakeHost host;
    FakeInterface interface(host);
    ZelSignal& signal = interface.add_signal("speed");
    CountingConsumer first(signal);
    CountingConsumer second(signal);
    for (ZelSignalConsumer* consumer : {&first, &second, &first})
        EXPECT_EQ(interface.register_signal_consumer(consumer), 0);

    const size_t allocations = allocation_count();
    signal.notify_consumers(ZelSignalValue(1));
    EXPECT_EQ(allocation_count(), allocations);

    interface.release_output_timers();
    signal.notify_consumers(ZelSignalValue(2));
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 1);
}

TEST(SignalRegistration, KeepsASharedConsumerAliveUntilTheRelease)
{
    FakeHost host;
    FakeInterface interface(host);
    auto consumer = std::make_shared<CountingConsumer>(interface.add_signal("speed"));
    const std::weak_ptr<CountingConsumer> watcher = consumer;

    interface.register_signal_consumer(std::move(consumer));
    EXPECT_FALSE(watcher.expired());
    interface.release_output_timers();
    EXPECT_TRUE(watcher.expired());
}

TEST(SignalRegistration, RefusesUndefinedSignalsAndWritesThatCannotGoOut)
{
    FakeHost host;
    FakeInterface interface(host);
    FakeInterface other(host);
    ZelSignal& signal = interface.add_signal("speed");
    RecordingConsumer consumer(&signal);
    RecordingConsumer without_signal(nullptr);
    const ZelSignalValue value(1);

    EXPECT_EQ(interface.register_signal_consumer(&without_signal), -1);
    signal.clear_flags(ZelSignal::defined);
    EXPECT_EQ(interface.register_signal_consumer(&consumer), -1);
    EXPECT_EQ(interface.write_signal(&signal, value), -1);

    signal.set_flags(ZelSignal::defined);
    EXPECT_EQ(interface.register_signal_consumer(&consumer), 0);
    EXPECT_EQ(interface.write_signal(&signal, value), 0);
    EXPECT_EQ(other.write_signal(&signal, value), -1);
    signal.set_direction(ZelSignalDirection::input);
    EXPECT_EQ(interface.write_signal(&signal, value), -1);
}
