/*
 * Checks what signal interfaces have in common, with a fake interface and a host that records log
 * lines and events. Interfaces register themselves in a global list while they exist, so their
 * names and numbers depend on which others are alive at that moment. The tests follow an interface
 * from its creation through a type registry to its saved and restored configuration, and then to
 * failure reports and the delivery of frames. The last test uses two more threads, which are kept
 * in step by latches.
 */
#include "config/config.h"
#include "interfaces/runtime_events.h"
#include "support/fake_interface.h"
#include "support/files.h"

#include <QSignalSpy>
#include <gmock/gmock.h>

#include <future>
#include <latch>

using namespace test_support;
using namespace std::chrono_literals;
using testing::ElementsAre;

namespace {

class CallbackSubscriber : public ZelFrameSubscriber {
public:
    CallbackSubscriber(ZelFrameKey key, std::function<void(const ZelFrameRecord&)> callback)
        : ZelFrameSubscriber(key), callback_(std::move(callback))
    {
    }
    void receive(std::span<const uint8_t>, ZelTimestamp, const ZelFrameRecord& record) override { callback_(record); }

private:
    std::function<void(const ZelFrameRecord&)> callback_;
};

class SignalIf : public testing::Test {
protected:
    FakeHost host;
};

} // namespace

TEST_F(SignalIf, TakesTheLowestFreeNumberOfItsType)
{
    FakeInterface first(host, "CAN");
    auto second = std::make_unique<FakeInterface>(host, "CAN");
    FakeInterface third(host, "CAN");
    FakeInterface lin(host, "LIN");
    EXPECT_EQ(third.display_name(), "CAN 3");
    EXPECT_EQ(lin.name(), "LIN1");

    // Frees number 2 for the next interface of this type. The list keeps the order of creation, so
    // the new CAN2 still comes last.
    second.reset();
    FakeInterface fourth(host, "CAN");
    EXPECT_THAT(ZelSignalIf::interfaces(), ElementsAre(&first, &third, &lin, &fourth));
    EXPECT_EQ(ZelSignalIf::find_by_name("CAN2"), &fourth);
    // The lookup uses the name without a space. The display name does not count.
    EXPECT_EQ(ZelSignalIf::find_by_name("CAN 1"), nullptr);
    EXPECT_EQ(ZelSignalIf::find_by_type("CAN"), &first);
    // The number is that of the interface, not its place among those of its type: by place, the
    // third CAN interface would now be the fourth one created.
    EXPECT_EQ(ZelSignalIf::find_by_type("CAN", 3), &third);
}

TEST_F(SignalIf, IsCreatedAnnouncedAndConfiguredThroughItsType)
{
    ZelSignalIfRegistry registry;
    registry.append({.name = "Bare"});
    registry.append({.name = "CAN", .factory = [&](auto...) { return std::make_unique<FakeInterface>(host, "CAN"); }});
    const auto create = [&](const char* type) {
        return ZelSignalIf::create(type, nullptr, &host, &host.notification, registry);
    };
    QSignalSpy created(&host.notification, &ZelSignalIfNotification::interface_created);

    // Type names are case-sensitive, and a type without a factory cannot be created. Neither
    // attempt may be announced, as the spy below holds a single signal.
    EXPECT_EQ(create("can"), nullptr);
    EXPECT_EQ(create("Bare"), nullptr);
    const auto interface = create("CAN");
    ASSERT_NE(interface, nullptr);
    EXPECT_THAT(created, ElementsAre(QVariantList{"CAN1"}));

    EXPECT_FALSE(interface->configure());
    // The dialog is added after the interface was created, so it is looked up in the registry at
    // the time of the call. Its result is passed on to the caller.
    registry.set_settings_dialog("CAN", [&](ZelSignalIf& edited, QWidget*) { return &edited == interface.get(); });
    EXPECT_TRUE(interface->configure());
}

TEST_F(SignalIf, PrefixesAndCutsItsLogLines)
{
    FakeInterface interface(host, "CAN");
    interface.log_info("open");
    interface.log_warning_printf("%s at %.1f\n", "Störung", 1.5);
    // The text is cut to 500 characters, and the prefix does not count towards them. The printf
    // variants add no line break, whereas log_info() does.
    interface.log_error_printf("%s", std::string(600, 'x').c_str());

    EXPECT_EQ(host.log(ZelLogLevel::info), "CAN 1: open\n");
    EXPECT_EQ(host.log(ZelLogLevel::warning), "Warning in CAN 1: Störung at 1.5\n");
    EXPECT_EQ(host.log(ZelLogLevel::error), "Error in CAN 1: " + QString(500, 'x'));
}

TEST_F(SignalIf, SavesUndefinedSignalsThatAreInUseAsPlaceholders)
{
    PnxConfig written;
    {
        // Exists just to take number 1, so the saved interface is Fake2. Both are gone when the
        // configuration is read, so that name can come only from the file.
        FakeInterface first(host);
        FakeInterface interface(host);
        interface.set_display_name("Prüfstand");
        // Of the three signals only the last is saved: the first is in use but defined, and the
        // second is undefined but not in use.
        interface.add_signal("defined").add_use();
        interface.add_signal("unused").clear_flags(ZelSignal::defined);
        ZelSignal& shown = interface.add_signal("shown");
        shown.clear_flags(ZelSignal::defined);
        shown.add_use();
        shown.set_min(-0.25);
        shown.set_max(1e9);
        shown.set_rate(20);
        interface.write_configuration(written);
    }
    PnxConfig config;
    config.parse(written.to_text());

    FakeInterface restored(host);
    // Switched off beforehand, so the active state checked below must come from the configuration.
    restored.set_active(false);
    restored.read_common_configuration(*config.get_group("Fake"));
    EXPECT_TRUE(restored.is_active());
    EXPECT_EQ(restored.name(), "Fake2");
    EXPECT_EQ(restored.display_name(), "Prüfstand");

    ASSERT_EQ(restored.signal_list().count(), 1);
    const ZelSignal* signal = restored.signal_list().find("shown");
    ASSERT_NE(signal, nullptr);
    EXPECT_FALSE(signal->is_defined());
    EXPECT_TRUE(signal->has_flag(ZelSignal::placeholder));
    EXPECT_EQ(signal->owner(), &restored);
    EXPECT_EQ(std::tuple(signal->min(), signal->max(), signal->rate()), std::tuple(-0.25, 1e9, 20));
    EXPECT_EQ(signal->value_type(), ZelSignalType::real);
    EXPECT_EQ(signal->direction(), ZelSignalDirection::input_output);
    EXPECT_EQ(signal->characteristic(), ZelSignalCharacteristic::continuous);
    EXPECT_EQ(signal->mode(), ZelSignalMode::event);
}

TEST_F(SignalIf, KeepsItsScriptWhenTheConfigurationMoves)
{
    const TempDir dir;
    const QString script = dir.write("cfg/scripts/a.zts", "");
    // Creates the directory that serves as a new location below.
    dir.write("cfg/sub/other", "");
    // Relative paths start from the old configuration directory cfg. Seen from cfg/sub,
    // scripts/a.zts becomes ../scripts/a.zts. Backslashes are turned into slashes, a move to /usr
    // gives the absolute path, and absolute or empty paths stay as they are.
    const struct {
        QString path, new_directory, expected;
    } cases[] = {
        {"scripts/a.zts", dir.filePath("cfg/sub"), "../scripts/a.zts"},
        {"scripts\\a.zts", dir.path(), "cfg/scripts/a.zts"},
        {"scripts/a.zts", "/usr", script},
        {script, dir.path(), script},
        {"", dir.path(), ""},
    };
    FakeInterface interface(host);
    for (const auto& c : cases) {
        interface.set_script_file(c.path);
        interface.rebase_file_paths(dir.filePath("cfg"), c.new_directory);
        EXPECT_EQ(interface.script_file(), c.expected);
    }
}

TEST_F(SignalIf, ReportsABrokenConnectionAsItsFailActionSays)
{
    FakeInterface interface(host);
    // Seven codes lead to four events, so three of them are no failure. Codes without a text of
    // their own are reported as unknown.
    for (const int code : {0, 1, 2, -1, -6, -7, 3})
        interface.communication_failed(code);
    QStringList reasons;
    for (const auto* event : host.events<ZelCommunicationFailedEvent>())
        reasons.append(event->message());
    EXPECT_THAT(reasons, ElementsAre("Timeout", "Invalid address", "Unknown", "Unknown"));
    EXPECT_EQ(host.log(), "");

    interface.set_fail_action(ZelFailAction::log_only);
    interface.communication_failed(communication_device_busy);
    EXPECT_EQ(host.log(), "Error in Fake 1: Communication with target broken, reason: Device busy\n");
    // Still the four events from before: with this action the failure is written to the log and no
    // event is sent.
    EXPECT_EQ(host.events<ZelCommunicationFailedEvent>().size(), 4U);
}

TEST_F(SignalIf, DispatchesFramesByKeyToSubscribersThatMayLeaveMeanwhile)
{
    FakeInterface interface(host);
    std::vector<int> calls;
    // Removes itself from within its own callback. That must neither block on the dispatch it is
    // part of nor keep the next subscriber from its frame.
    CallbackSubscriber leaving(packet_frame_key, [&](auto&) {
        calls.push_back(1);
        interface.remove_frame_subscriber(&leaving);
    });
    CallbackSubscriber staying(packet_frame_key, [&](auto& record) { calls.push_back(record.sender_port); });
    CallbackSubscriber other_key({1, 0, 0, 1}, [&](auto&) { calls.push_back(-1); });
    for (auto* subscriber : {&leaving, &staying, &other_key})
        interface.add_frame_subscriber(subscriber);

    interface.dispatch_frame({}, {}, {.sender_port = 5555}, packet_frame_key);
    interface.dispatch_frame({}, {}, {.sender_port = 5556}, packet_frame_key);
    // The first frame reaches both subscribers in the order they were added, the second just the
    // one that stayed. A -1 would mean a frame was delivered under the wrong key.
    EXPECT_THAT(calls, ElementsAre(1, 5555, 5556));
}

TEST_F(SignalIf, RemovingASubscriberWaitsForTheDispatchInProgress)
{
    FakeInterface interface(host);
    std::latch entered(1);
    std::latch may_return(1);
    CallbackSubscriber subscriber(packet_frame_key, [&](auto&) {
        entered.count_down();
        may_return.wait();
    });
    interface.add_frame_subscriber(&subscriber);

    const auto dispatch =
        std::async(std::launch::async, [&] { interface.dispatch_frame({}, {}, {}, packet_frame_key); });
    // The removal may start only when the callback is running, otherwise it could finish before
    // the dispatch and prove nothing.
    entered.wait();
    const auto removal = std::async(std::launch::async, [&] { interface.remove_frame_subscriber(&subscriber); });
    // Has to stay an EXPECT: an ASSERT would return before the latch is released, and the
    // destructors of the two futures would then wait forever.
    EXPECT_EQ(removal.wait_for(30ms), std::future_status::timeout);
    // Lets the callback return and with it the removal. The futures are destroyed before the
    // subscriber and wait for their threads, so neither thread can use it after its end.
    may_return.count_down();
}
