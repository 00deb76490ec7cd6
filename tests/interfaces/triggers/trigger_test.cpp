#include "base/key_code.h"
#include "base/timer_wheel.h"
#include "config/config.h"
#include "interfaces/global_accel.h"
#include "interfaces/triggers/frame_condition_table.h"
#include "interfaces/triggers/trigger_cond_handlers.h"
#include "interfaces/triggers/trigger_cond_type.h"
#include "interfaces/triggers/trigger_list.h"
#include "support/fake_interface.h"

#include <gtest/gtest.h>

namespace {

/// Writes down what a trigger reports: '1' for set, '0' for reset.
struct Recorder {
    explicit Recorder(ZelTrigger* trigger) : consumer(trigger, "Test", [this](bool set) { seen += set ? '1' : '0'; }) {}

    std::string seen;
    ZelTriggerConsumer consumer;
};

constexpr auto chain_configuration = R"([triggers]
triggers=( ( {name}"T1" ) ( {name}"T2" ) ( {name}"T3" ) ( {name}"Cancel" ) )
conditions=(
  ( {trigger}"T1" {action}1 {type}1 {key}4198449 )
  ( {trigger}"T2" {action}1 {type}4 {inp_trigger}"T1" {timeout}500 {cancel_active}true {cancel_trigger}"Cancel" )
  ( {trigger}"T3" {action}3 {type}3 {signal_data}(
      ( {sif}"Fake1" {name}"a" {relation}2 {value}"10" ) ( {sif}"Fake1" {name}"b" {relation}0 {value}"3" ) ) )
  ( {trigger}"Cancel" {action}1 {type}3 {signal_data}(
      ( {sif}"Fake1" {name}"a" {relation}1 {value}"1234567" ) ( {sif}"Fake1" {name}"missing" ) ) )
  ( {trigger}"Gone" {action}4 {type}9 ) )
)";

class TriggerChain : public testing::Test {
protected:
    TriggerChain()
    {
        register_trigger_condition_types();
        PnxConfig config;
        config.parse(chain_configuration);
        load(config);
    }
    ~TriggerChain() override
    {
        global_accel().set_enabled(false);
        fake.release_output_timers();
    }

    void load(const PnxConfig& config)
    {
        triggers.clear();
        conditions.clear();
        triggers.read_configuration(*config.first_group());
        conditions.read_configuration(*config.first_group());
    }

    std::string saved() const
    {
        PnxConfig config;
        triggers.write_configuration(*config.add_group("triggers"));
        conditions.write_configuration(*config.first_group());
        return config.to_text();
    }

    void start()
    {
        fake.set_timer_wheel(&wheel, true);
        handlers.start_key_conditions();
        handlers.start_signal_conditions();
        handlers.start_timer_conditions(wheel);
        global_accel().set_enabled(true);
    }

    ZelTrigger& trigger(const char* name) { return *triggers.find(name); }

    ZelTimerWheel wheel;
    test_support::FakeHost host;
    test_support::FakeInterface fake{host};
    ZelSignal& a = fake.add_signal("a");
    ZelSignal& b = fake.add_signal("b");
    ZelTriggerList triggers;
    ZelTriggerCondList conditions{triggers};
    ZelTriggerCondHandlers handlers{conditions};
};

} // namespace

TEST(Trigger, ReportsOnlyRealChanges)
{
    auto trigger = std::make_unique<ZelTrigger>("T");
    Recorder recorder(trigger.get());
    using enum ZelTriggerAction;
    const std::pair<ZelTriggerAction, const char*> steps[] = {{reset, ""},  {pulse, "10"}, {set, "1"},   {set, ""},
                                                              {pulse, "0"}, {toggle, "1"}, {toggle, "0"}};
    for (const auto& [action, reported] : steps) {
        trigger->apply(action);
        EXPECT_EQ(std::exchange(recorder.seen, ""), reported) << int(action);
    }
    trigger.reset();
    EXPECT_EQ(recorder.consumer.trigger(), nullptr);
}

TEST(Trigger, NamesEachStoredActionAndMarksOtherNumbers)
{
    const struct {
        int number;
        const char* text;
    } cases[] = {
        {1, "SetTrigger"}, {4, "PulseTrigger"}, {0, "???"}, {5, "???"}, {-1, "???"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(action_to_text(ZelTriggerAction(c.number)), c.text) << c.number;
}

TEST(Trigger, EachLockKeepsTheOtherSideOutAndRecovers)
{
    ZelTrigger trigger("T");
    Recorder recorder(&trigger);
    ASSERT_EQ(trigger.gui_lock(), 0);
    trigger.pulse();
    trigger.set();
    trigger.gui_unlock();
    EXPECT_TRUE(trigger.is_set());

    ASSERT_EQ(trigger.rt_lock(), 0);
    EXPECT_EQ(trigger.gui_lock(2), -1);
    trigger.rt_unlock();
    trigger.reset();
    EXPECT_EQ(recorder.seen, "0");
}

TEST_F(TriggerChain, AKeySetsOneTriggerAndTheTimerTheNextUnlessCancelled)
{
    start();
    EXPECT_FALSE(global_accel().dispatch(key_code::f1 + 1));
    EXPECT_TRUE(global_accel().dispatch(key_code::ctrl + key_code::f1 + 1));
    wheel.advance(300);
    trigger("Cancel").pulse();
    wheel.advance(1000);
    EXPECT_FALSE(trigger("T2").is_set());

    for (const uint32_t time : {1300, 1799}) {
        trigger("T1").reset();
        trigger("T1").set();
        wheel.advance(time);
    }
    EXPECT_FALSE(trigger("T2").is_set());
    wheel.advance(1800);
    EXPECT_TRUE(trigger("T2").is_set());
}

TEST_F(TriggerChain, ASignalConditionFiresOncePerRisingEdge)
{
    start();
    const Recorder toggled(&trigger("T3"));
    const std::pair<ZelSignal*, double> values[] = {{&a, 11}, {&b, 3}, {&a, 12}, {&b, 3}, {&a, 10}, {&a, 10.5}};
    for (const auto& [signal, value] : values)
        signal->notify_consumers(ZelSignalValue(value));
    EXPECT_EQ(toggled.seen, "10");
    EXPECT_FALSE(trigger("Cancel").is_set());

    fake.release_output_timers();
    handlers.stop_signal_conditions();
    EXPECT_EQ(a.use_count(), 0);
}

TEST_F(TriggerChain, SavesWhatItLoadedAndForgetsARemovedTrigger)
{
    const std::string first = saved();
    PnxConfig config;
    config.parse(first);
    load(config);
    EXPECT_EQ(saved(), first);
    EXPECT_EQ(first.find("Running"), first.npos);

    QStringList descriptions;
    for (const ZelTriggerCond& condition : conditions)
        descriptions << (condition.data ? condition.data->description() : "none");
    EXPECT_EQ(descriptions.join('|'),
              "Key=CTRL+F2|Timeout=500ms, after trigger 'T1' has been Set; Cancel when Trigger 'Cancel' has been Set.|"
              "(Fake1::a > 10) && (Fake1::b == 3)|(Fake1::a != 1234567) && (Fake1::missing == 0)|none");

    triggers.remove(&trigger("T1"));
    EXPECT_EQ(conditions.begin()->execute_action(), -1);
}

TEST(FrameConditionTable, MatchesIdentifiersRangesAndBytes)
{
    ZelTriggerList triggers;
    ZelTriggerCondList conditions(triggers);
    std::string fired;
    std::list<ZelTriggerConsumer> consumers;
    const auto add = [&](char name, const char* interface, const char* start, const char* end) -> auto&
    {
        auto data = std::make_unique<ZelTriggerCondCanData>();
        std::tie(data->can_if, data->message_id_start, data->message_id_end) = std::tuple(interface, start, end);
        auto& tests = data->byte_tests;
        ZelTrigger& trigger = triggers.add(QChar(name));
        consumers.emplace_back(&trigger, "Test", [&fired, name](bool) { fired += name; });
        conditions.add({.action = ZelTriggerAction::toggle, .trigger = &trigger, .data = std::move(data)});
        return tests;
    };
    add('r', "CAN1", "300", "100");
    add('a', "CAN1", "100", "100");
    add('b', "CAN1", "100", "100")[7] = {.enabled = true, .value = 0x7f, .relation = Relation::greater};
    add('o', "CAN2", "100", "100");
    add('u', "CAN1", "Unknown", "Unknown");

    ZelFrameConditionTable table;
    const auto resolve = [](const QString& start, const QString& end) {
        const ZelFrameConditionTable::KeyRange keys{start.toUInt(), end.toUInt()};
        return keys.start != 0 ? std::optional(keys) : std::nullopt;
    };
    table.build("CAN1", resolve, conditions);

    const std::tuple<uint32_t, uint8_t, const char*> frames[] = {{100, 0x80, "bar"}, {100, 0x7f, "ar"}, {300, 0, "r"},
                                                                 {301, 0, ""},       {2148, 0x80, ""},  {0, 0, ""}};
    for (const auto& [key, last_byte, expected] : frames) {
        table.evaluate(key, std::array<uint8_t, 8>{0, 0, 0, 0, 0, 0, 0, last_byte});
        EXPECT_EQ(std::exchange(fired, ""), expected) << key;
    }
}

TEST(GlobalAccel, SurvivesAReceiverThatDeletesItemsAndTellsAnyKeyItemsToo)
{
    ZelGlobalAccel accel;
    auto older = std::make_unique<ZelGlobalAccelItem>(&accel, 'A');
    auto newer = std::make_unique<ZelGlobalAccelItem>(&accel, 'A');
    ZelGlobalAccelItem any(&accel, key_code::any);
    std::string seen;
    QObject::connect(older.get(), &ZelGlobalAccelItem::activated, [&] { seen += "older"; });
    QObject::connect(newer.get(), &ZelGlobalAccelItem::activated, [&] { older.reset(), newer.reset(); });
    QObject::connect(&any, &ZelGlobalAccelItem::activated, [&](uint32_t code) { seen += char(code); });

    EXPECT_FALSE(accel.dispatch('A'));
    accel.set_enabled(true);
    EXPECT_TRUE(accel.dispatch('A'));
    EXPECT_FALSE(accel.dispatch('B'));
    EXPECT_EQ(seen, "AB");
}
