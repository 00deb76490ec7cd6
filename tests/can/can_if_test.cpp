/*
 * Tests CAN interfaces from sending to receiving, and the statistics and virtual channels on their
 * own. An interface test adds interfaces to a rig, attaches recorders or consumers, starts the
 * measurement, sends frames and compares what came out with literal texts. Frames arrive beside
 * the test's own thread, so a test waits for a number of frames or stops the rig before it judges
 * the results. Virtual channels carry the frames in most interface tests; where a test needs a
 * chosen controller state, timestamp or refused write, a simulated card is put in the provider
 * list by the fixture.
 */
#include "can/providers/hw_provider.h"
#include "can/providers/virtual_channel.h"
#include "can/statistics.h"
#include "can_databases.h"
#include "config/config.h"
#include "interfaces/hw_user_names.h"
#include "interfaces/scripting/env_var_list.h"
#include "interfaces/signal_list.h"
#include "support/can_rig.h"
#include "support/gui.h"

#include <gmock/gmock.h>

#include <thread>

using namespace test_support;
using testing::ElementsAre;

namespace {

void enable_fd(CanSettings& settings)
{
    settings.canfd = true;
}

/// One card with a serial number, whose controller state and frames the test sets.
class Hardware final : public CANhwProvider {
public:
    // Keeps only a reference to its card, so the card must outlive each channel opened on it.
    // Every write is refused with a full queue, which lets the tests see how an interface reports
    // that.
    struct Channel final : CANhwChannel {
        explicit Channel(Hardware& card) : card(card) {}
        CanHwStatus write(const CanFrame&) override { return CanHwStatus::ErrorTxQueueFull; }
        std::size_t read(std::span<CanFrame> frames) override
        {
            // Takes the waiting frames out of the card and copies them to the front of the span,
            // so they are delivered once and the next read gives 0. The count is how far the
            // output iterator moved: two waiting frames give 2. The copy has no bound of its own,
            // so the span must have room for all that wait.
            return std::size_t(std::ranges::copy(std::exchange(card.waiting, {}), frames.begin()).out - frames.begin());
        }
        // With no handle to wait on, the channel cannot wake its reader; frames and state changes
        // are found only when the interface looks for them.
        platform::Handle notification_handle() const override { return platform::no_handle; }
        CanControllerState controller_state() const override { return {card.status, 130, 7, card.frames_lost}; }
        Hardware& card;
    };

    Hardware() : CANhwProvider("Test", "Test Hardware") {}
    // The serial number, 4711, is what the user name test gets back as the key 000004711.
    std::vector<CanChannelInfo> enumerate_channels() override { return {{"Card 1", "my_card", 1, 4711}}; }
    OpenResult create_channel(const CanChannelInfo&, const CanSettings&) override
    {
        return {std::make_unique<Channel>(*this)};
    }

    // The state and the loss flag are atomic because tests change them while a measurement is
    // reading them.
    std::atomic<CanBusStatus> status = CanBusStatus::active;
    std::atomic<bool> frames_lost = false;
    // Not atomic, so a test fills it before the start and leaves it alone while a channel may be
    // read.
    std::vector<CanFrame> waiting;
};

class CanHardware : public testing::Test {
protected:
    // Members are initialized before this body runs, so the card is already in the provider list
    // when the channels are enumerated.
    CanHardware() { ZelCanIf::enumerate(); }
    ~CanHardware() override
    {
        // The order matters: open channels refer to the card, so the measurement has to end before
        // the card leaves the list. The rig itself is destroyed only after this body.
        rig.stop();
        CANhwProvider::remove_from_list(card);
    }

    CanRig rig;
    // The list takes ownership of the card; the reference serves the tests until the destructor
    // removes it.
    Hardware& card = static_cast<Hardware&>(CANhwProvider::add_to_list(std::make_unique<Hardware>()));
};

} // namespace

TEST(CanInterface, ReceiveOnlyInterfaceReceivesButRefusesToSend)
{
    CanRig rig;
    ZelCanIf& sender = rig.add();
    ZelCanIf& listener = rig.add({.type = "CAN-RX"});
    FrameRecorder& at_sender = rig.record(sender);
    FrameRecorder& at_listener = rig.record(listener);
    ASSERT_TRUE(rig.start());

    EXPECT_EQ(sender.send_message(can_frame(0x123, {1, 2})), 0);
    // Waiting for one frame also makes sure that it has arrived before the rig stops.
    EXPECT_THAT(at_listener.texts(1), ElementsAre("123h 01 02"));
    EXPECT_EQ(listener.send_message(can_frame(0x124)), -1);
    rig.stop();

    EXPECT_TRUE(rig.host.logged("Transmission of CAN packets not allowed"));
    // The sender's recorder stays empty for two reasons: its own frame did not ask for an
    // acknowledgement, and the listener's frame was refused. The last check shows that an ordinary
    // interface refuses to send as well once the measurement has stopped.
    EXPECT_THAT(at_sender.texts(), ElementsAre());
    EXPECT_EQ(sender.send_message(can_frame(0x123)), -1);
}

TEST(CanInterface, AcknowledgesToTheSenderAloneAndKeepsCardsApart)
{
    CanRig rig;
    ZelCanIf& sender = rig.add();
    FrameRecorder& own = rig.record(sender);
    FrameRecorder& same_card = rig.record(rig.add());
    FrameRecorder& other_card = rig.record(rig.add());
    ASSERT_TRUE(rig.start());
    // Frame times are kept in steps of microseconds_per_fraction, so a time rounded down can lie
    // up to one step before the clock value read here. The lower bound is widened by that step.
    const int64_t before = can_time_now_us() - CanFrame::microseconds_per_fraction;
    // The overrun flag is set on purpose although it has no meaning for a frame being sent:
    // neither the echo nor the received frame may carry it.
    sender.send_message(can_frame(0x10, {7}, CANMSG_FLAG_TXACK | CANMSG_FLAG_SW_OVERRUN));
    const int64_t after = can_time_now_us();

    const CanFrame echo = own.frames(1).at(0);
    const CanFrame received = same_card.frames(1).at(0);
    rig.stop();
    // Each copy carries the index of the interface that delivers it: 0 for the echo at the sender,
    // 1 for its neighbour on the same card. Only the echo keeps the acknowledgement flag.
    EXPECT_EQ(std::pair(echo.flags, echo.channel), std::pair(CANMSG_FLAG_TXACK, uint8_t(0)));
    EXPECT_EQ(std::pair(received.flags, received.channel), std::pair(0u, uint8_t(1)));
    EXPECT_THAT(received.time_us(), testing::AllOf(testing::Ge(before), testing::Le(after)));
    EXPECT_THAT(other_card.texts(), ElementsAre());
}

TEST(CanInterface, ShapesFramesForTheBusAndReportsEachRefusalOnce)
{
    CanRig rig;
    ZelCanIf& fd = rig.add({.adjust = enable_fd});
    ZelCanIf& classic = rig.add();
    FrameRecorder& seen = rig.record(classic);
    ASSERT_TRUE(rig.start());

    // Bit 31 of the identifier asks for an extended frame, so 0x80000005 arrives as 5 with an x.
    // The array holds twelve ones but the length says nine. CAN FD has no length of nine, so the
    // frame grows to twelve, and the three added bytes must be zeros, not the ones left in the
    // array.
    CanFrame padded = can_frame(0x80000005, std::vector<uint8_t>(12, 1));
    padded.dlc = 9;
    EXPECT_EQ(fd.send_message(padded), 0);
    // A remote or error frame carries no payload: the 9 given here must not show up at the
    // receiver, and the FD flag of the remote frame is dropped.
    EXPECT_EQ(fd.send_message(can_frame(6, {9}, CANMSG_FLAG_REMOTE | CANMSG_FLAG_FDF)), 0);
    EXPECT_EQ(fd.send_message(can_frame(7, {9}, CANMSG_FLAG_ERROR)), 0);
    // Two refusals that do not depend on FD being enabled: a length of 200, and the identifier
    // 0x800 without the extended flag, one more than eleven bits can hold.
    EXPECT_EQ(fd.send_message({.id = 1, .dlc = 200}), -1);
    EXPECT_EQ(fd.send_message(can_frame(0x800)), -1);
    // Sent twice so that the log can be checked: both calls fail, but the reason is logged once.
    EXPECT_EQ(classic.send_message(padded), -1);
    EXPECT_EQ(classic.send_message(padded), -1);
    rig.stop();

    EXPECT_THAT(seen.texts(), ElementsAre("5hxl 01 01 01 01 01 01 01 01 01 00 00 00", "6hr 00", "ERROR FRAME"));
    EXPECT_EQ(rig.host.log().count("CAN FD is not enabled"), 1);
}

TEST(CanInterface, FiltersFramesAndGivesSubscribersOnlyData)
{
    // Records only payload lengths, which is enough to tell the two data frames apart: one byte
    // goes out as a standard frame, two as an extended one. The subscribers are declared before
    // the rig and so outlive the interface that points to them.
    struct Subscriber final : ZelFrameSubscriber {
        using ZelFrameSubscriber::ZelFrameSubscriber;
        void receive(std::span<const uint8_t> data, ZelTimestamp, const ZelFrameRecord&) override
        {
            lengths.push_back(data.size());
        }
        std::vector<std::size_t> lengths;
    } standard({0}), extended({0x80000000});

    CanRig rig;
    ZelCanIf& sender = rig.add();
    ZelCanIf& filtered = rig.add({.adjust = [](CanSettings& settings) {
        // A standard frame passes if its identifier masked with 0x700 equals 0x100: 0x0ff gives
        // 0x000 and 0x200 gives 0x200, so both fall out, while 0x100 and 0x1ff pass. The extended
        // 0x100 is stopped by block_all, whatever its identifier.
        settings.filter_std = {.code = 0x100, .mask = 0x700};
        settings.filter_ext.block_all = true;
    }});
    FrameRecorder& seen = rig.record(filtered);
    sender.add_frame_subscriber(&standard);
    sender.add_frame_subscriber(&extended);
    ASSERT_TRUE(rig.start());
    for (const uint32_t id : {0x0ffu, 0x100u, 0x1ffu, 0x200u, 0x80000100u})
        sender.send_message(can_frame(id));
    filtered.send_message(can_frame(0, {1}));
    filtered.send_message(can_frame(0, {1, 2}, CANMSG_FLAG_EXT_ID));
    // Remote and error frames have no data to hand on, so neither subscriber may get an entry for
    // them, though the remote frame has the identifier that the standard one asks for.
    filtered.send_message(can_frame(0, {}, CANMSG_FLAG_REMOTE));
    filtered.send_message(can_frame(0, {}, CANMSG_FLAG_ERROR));
    rig.stop();

    EXPECT_THAT(seen.texts(), ElementsAre("100h", "1FFh"));
    EXPECT_THAT(standard.lengths, ElementsAre(1));
    EXPECT_THAT(extended.lengths, ElementsAre(2));
}

TEST(CanInterface, KeepsOrderWhileSendersRaceAndReceiversComeAndGo)
{
    constexpr uint32_t frames_each = 10'000;
    CanRig rig;
    ZelCanIf& sender = rig.add();
    ZelCanIf& receiver = rig.add();
    FrameRecorder& seen = rig.record(receiver);
    ASSERT_TRUE(rig.start());
    {
        std::vector<std::jthread> threads;
        for (const uint8_t source : {0, 1, 2}) {
            // The source is captured by value because the loop variable changes while the threads
            // run. It travels as the data byte, and the extended flag is needed because the
            // numbers go up to 9999, beyond the eleven bits of a standard identifier.
            threads.emplace_back([&sender, source] {
                for (uint32_t number = 0; number < frames_each; ++number)
                    sender.send_message(can_frame(number, {source}, CANMSG_FLAG_EXT_ID));
            });
        }
        for (int i = 0; i < 1000; ++i) {
            const auto passing = std::make_unique<FrameRecorder>();
            // Adding and removing a receiver races with delivery. After the removal returns, the
            // recorder is destroyed at once, so no thread may still be using it by then.
            receiver.add_receiver(passing.get());
            receiver.remove_receiver(passing.get());
        }
    }

    // Holds the number expected next from each source. Frames of different sources may interleave
    // freely, but within one source a lost, doubled or swapped frame breaks the count at the first
    // wrong identifier.
    std::array<uint32_t, 3> next{};
    for (const CanFrame& frame : seen.frames(3 * frames_each))
        ASSERT_EQ(frame.id, next.at(frame.data[0])++);
    EXPECT_THAT(next, testing::Each(frames_each));
}

TEST(CanInterface, ServesALateConsumerAndWritesIntoTheDefaultMessage)
{
    // Lends the interface its own frame as the message's data, so a written signal lands directly
    // in the bytes that are sent later. The acknowledgement flag brings the sent frame back to the
    // same interface, where the consumer can see it.
    struct Row final : CANdbDefaultMessageData {
        void data_changed() override { changed = true; }
        void message_changed() override {}
        uint8_t* message_data() override { return frame.data.data(); }
        CanFrame frame{.id = 0x123, .dlc = 8, .flags = CANMSG_FLAG_TXACK};
        std::atomic<bool> changed = false;
    } row;

    CanRig rig;
    ZelCanIf& can = rig.add({.database = engine_dbc});
    row.attach(can.databases().find_message_by_name("Engine"));
    ZelSignal* distance = can.signal_list().find("net.Engine.Distance");
    RecordingConsumer consumer(distance);
    ASSERT_TRUE(rig.start());
    // Registered after the start on purpose: a consumer that joins a running measurement must be
    // served too.
    ASSERT_EQ(can.register_signal_consumer(&consumer), 0);

    ASSERT_EQ(can.write_signal(distance, ZelSignalValue(4e9)), 0);
    // The bytes of the row may be read only once the change has been reported; the atomic flag
    // makes the written data visible to this thread.
    ASSERT_TRUE(wait_until([&] { return row.changed.load(); }));
    can.send_message(row.frame);
    rig.stop();

    // 4e9 is 0xEE6B2800, stored with the low byte first in the last four bytes. It does not fit a
    // signed 32-bit integer, so a signed conversion on the way would show.
    EXPECT_EQ(row.frame.data_text(), "00 00 00 00 00 28 6B EE");
    ASSERT_EQ(consumer.values().size(), 1u);
    EXPECT_EQ(consumer.values()[0].to_double(), 4e9);
}

TEST(CanInterface, ConnectedInterfaceSharesTheThreadAndTheReceivers)
{
    CanRig rig;
    // Interfaces are named in the order they are added, so CAN3 is the carrier, which does not
    // exist yet when the guest is configured. The name is looked up later.
    const auto connect = [](CanSettings& settings) { settings.connect_to = "CAN3"; };
    ZelCanIf& guest = rig.add({.script = R"(on start { printf("> start\n"); }
                                            on message 2 { this.flags |= CANMSG_FLAG_FILTER; })",
                               .adjust = connect});
    ZelCanIf& sender = rig.add();
    ZelCanIf& carrier = rig.add({.script = R"(on message * { printf("> %d on %d\n", this.id, this.channel); })"});
    FrameRecorder& seen = rig.record(carrier);

    for (std::size_t run = 1; run <= 2; ++run) {
        ASSERT_TRUE(rig.start());
        EXPECT_FALSE(guest.is_primary());
        // The frame with identifier 2 goes first, so once frame 1 has arrived the other has been
        // dealt with. The guest's hook filters it out before the carrier's hook and recorder could
        // get it.
        sender.send_message(can_frame(2));
        sender.send_message(can_frame(1));
        // The recorder keeps its frames across both runs, so it holds one frame after the first
        // and two after the second.
        EXPECT_EQ(seen.frames(run).size(), run);
        rig.stop();
    }
    EXPECT_THAT(rig.printed(guest), ElementsAre("start", "start"));
    // The channel is 0, the guest's index, although the carrier's script printed it: a shared
    // frame keeps the interface it came in on.
    EXPECT_THAT(rig.printed(carrier), ElementsAre("1 on 0", "1 on 0"));
}

TEST(CanInterface, AConnectedInterfaceIsReadByOneThreadWhileEitherStopsFirst)
{
    /// Whether the frames came in the order sent, each once.
    struct Sequence final : CanFrameReceiver {
        void put(const CanFrame& frame) override
        {
            // A relaxed load is enough because one thread at a time is meant to call this. The
            // release store pairs with the acquire load in the flood loop. Identifiers wrap after
            // CAN_MAX_STD_ID, so frame 2048 is expected with identifier 0 again; in_order never
            // returns to true once a frame was wrong.
            const uint32_t count = received.load(std::memory_order_relaxed);
            in_order = in_order && frame.id == count % (CAN_MAX_STD_ID + 1);
            received.store(count + 1, std::memory_order_release);
        }
        std::atomic<uint32_t> received = 0;
        std::atomic<bool> in_order = true;
    };

    // The interface made first is stopped first. Frames keep coming while the measurement stops, so that those of the
    // connected interface are read at every step of its stop.
    for (const bool guest_first : {true, false}) {
        Sequence sequence;
        CanRig rig;
        const auto on_channel = [](const char* channel, const char* connect_to) {
            return [=](CanSettings& settings) {
                settings.channel = channel;
                settings.connect_to = connect_to;
            };
        };
        // The name to connect to depends on the order of creation: with the guest first the
        // carrier becomes CAN2, otherwise it is CAN1. The sender shares a card with the guest
        // only, so the carrier's receiver gets these frames through the connection alone.
        if (guest_first)
            rig.add({.adjust = on_channel("Virtual #1 (Channel 1)", "CAN2")});
        ZelCanIf& carrier = rig.add({.adjust = on_channel("Virtual #2 (Channel 1)", "")});
        if (!guest_first)
            rig.add({.adjust = on_channel("Virtual #1 (Channel 1)", "CAN1")});
        ZelCanIf& sender = rig.add({.adjust = on_channel("Virtual #1 (Channel 2)", "")});
        carrier.add_receiver(&sequence);
        ASSERT_TRUE(rig.start());

        std::atomic<bool> stopped = false;
        std::jthread flood([&] {
            for (uint32_t number = 0; !stopped;) {
                // Keeps the sender at most 1001 frames ahead of the receiver. Without this limit a
                // queue could fill up and drop frames, which would look like an error in the
                // order.
                if (number - sequence.received.load(std::memory_order_acquire) > 1000) {
                    std::this_thread::yield();
                    continue;
                }
                // Sending fails once the interface has stopped, which ends the loop even before
                // the flag is set.
                if (sender.send_message(can_frame(number % (CAN_MAX_STD_ID + 1))) != 0)
                    break;
                ++number;
            }
        });
        ASSERT_TRUE(wait_until([&] { return sequence.received > 2000; }));
        rig.stop();
        stopped = true;
        flood.join();
        carrier.remove_receiver(&sequence);
        EXPECT_TRUE(sequence.in_order) << (guest_first ? "guest first" : "carrier first");
    }
}

TEST(CanInterface, CountsEveryFrameSentWhileMeasurementsStartAndStopUnderASender)
{
    CanRig rig;
    ZelCanIf& sender = rig.add();
    rig.add();
    // The traffic uses identifiers up to CAN_MAX_STD_ID without the extended flag, so this one
    // counter covers all of it.
    ZelSignal* counted = sender.signal_list().find("Statistic.StandardMessages");
    ASSERT_TRUE(counted);

    // The sender's thread has nothing in common with the measurement's but the interface, so a frame that it is still
    // sending when a measurement stops must not be counted in the next, nor be lost between them.
    std::atomic<bool> done = false;
    std::atomic<uint64_t> sent = 0;
    std::jthread traffic([&] {
        for (uint32_t number = 0; !done; ++number) {
            // A frame refused between two measurements returns an error and is not counted, so the
            // total is that of accepted frames only.
            if (sender.send_message(can_frame(number % (CAN_MAX_STD_ID + 1))) == 0)
                sent.fetch_add(1, std::memory_order_relaxed);
        }
    });
    uint64_t published = 0;
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(rig.start());
        // The run time cycles through 0, 200, 400, 600 and 800 µs, so stops meet the sender at
        // different moments, including right after the start.
        std::this_thread::sleep_for(std::chrono::microseconds(round % 5 * 200));
        rig.stop();
        ZelSignalValue value;
        // Read after each stop and before the next start, because a start sets the counter back to
        // zero. The forty values add up to the total.
        counted->fetch_value(value);
        published += uint64_t(value.to_double());
    }
    done = true;
    traffic.join();
    // Guards against an empty success: with no frame accepted, the two totals would agree at zero.
    EXPECT_GT(sent, 0u);
    EXPECT_EQ(published, sent);
}

TEST(CanInterface, FailsToStartOnAChannelThatCannotBeOpened)
{
    for (const char* channel : {"can77", "Virtual LIN #1 (Channel 1)"}) {
        CanRig rig;
        rig.add({.adjust = [&](CanSettings& settings) { settings.channel = channel; }});
        EXPECT_FALSE(rig.start());
        EXPECT_TRUE(rig.host.log(ZelLogLevel::error).contains(channel));
    }
}

TEST(CanInterface, KeepsItsConfiguration)
{
    CanRig rig;
    ZelCanIf& lin = rig.add({.type = "LIN", .script = "on start {}", .adjust = [](CanSettings& settings) {
                                 settings.bitrate = 10417;
                                 settings.lin_master = false;
                                 settings.enhanced_checksum = true;
                                 settings.enhanced_checksum_ids.set(1).set(60);
                                 settings.break_length = 3;
                                 settings.connect_to = "CAN1";
                             }});
    ZelCanIf& can = rig.add({.database = engine_dbc, .adjust = [](CanSettings& settings) {
                                 settings.canfd = true;
                                 settings.data_bitrate = 4'000'000;
                                 settings.protocol = "J1939";
                                 settings.filter_ext = {0x1234, 0x1fffffff, true, true, false};
                             }});
    PnxConfig saved;
    ZelSignalIf::write_all_configurations(saved);
    // Copies of the settings, taken while the interfaces exist; the references to them are invalid
    // after the removals.
    const std::array settings{lin.settings(), can.settings()};
    const QString script = lin.script_file();
    rig.remove(lin);
    rig.remove(can);

    PnxConfig loaded;
    // The appended group has an older form of the channel name, which counts from zero: card 1,
    // channel 0 becomes card #2, channel 1. Its bitrate of 0 must give way to the default.
    loaded.parse(saved.to_text() + "[old]\nchannel=\"Virtual 1 (Channel 0)\"\nbitrate=0\n");
    // The LIN interface is created before the CAN interface it is connected to, so the connection
    // has to be found by name when asked for.
    const ZelCanIf& new_lin = rig.create("LIN", loaded.get_group("LIN"));
    const ZelCanIf& new_can = rig.create("CAN", loaded.get_group("CAN"));
    EXPECT_EQ((std::array{new_lin.settings(), new_can.settings()}), settings);
    EXPECT_EQ(new_lin.script_file(), script);
    EXPECT_EQ(new_lin.connected_interface(), &new_can);
    EXPECT_TRUE(new_can.databases().find_message_by_name("Wide"));
    EXPECT_EQ(rig.create("CAN", loaded.get_group("old")).settings(), CanSettings{.channel = "Virtual #2 (Channel 1)"});
}

TEST(CanInterface, AnnouncesItsDeletionWhileItsDatabasesExist)
{
    CanRig rig;
    ZelCanIf& can = rig.add({.database = engine_dbc});
    EXPECT_EQ(global_env_vars().find("Ambient")->value_double(), 21.5);

    bool was_whole = false;
    QObject::connect(&rig.host.notification, &ZelSignalIfNotification::interface_removed, [&](const QString& key) {
        // Looks up the interface from within the notification. The cast to a reference throws if
        // the object is no longer a whole ZelCanIf, and the message is found only while the
        // databases are still loaded.
        was_whole = dynamic_cast<ZelCanIf&>(*ZelSignalIf::find_by_name(key)).databases().find_message(0x123) != nullptr;
    });
    rig.remove(can);
    EXPECT_TRUE(was_whole);
    EXPECT_FALSE(global_env_vars().find("Ambient"));
}

TEST(CanStatistics, ComputesLoadAndRateFromTheFramesOfEachSecond)
{
    FakeHost host;
    FakeInterface owner(host);
    CanStatistics statistics(owner);
    const auto value_of = [&](const char* name) {
        ZelSignalValue value;
        owner.signal_list().find(QString("Statistic.") + name)->fetch_value(value);
        return value.to_double();
    };

    // Sent and received frames make the same figures together.
    statistics.start(CanBusKind::can, {}, 0);
    for (int i = 0; i < 1000; ++i) {
        statistics.count_received({.dlc = 8}); // 222 µs
        statistics.count_sent(
            {.dlc = 64, .flags = CANMSG_FLAG_EXT_ID | CANMSG_FLAG_FDF | CANMSG_FLAG_BRS}); // 96 + 275 µs
    }
    statistics.count_received({.flags = CANMSG_FLAG_ERROR}); // 34 µs
    // The bus was busy for 1000 * (222 + 371) + 34 = 593034 µs of 2000000, which is 29.6517 % and
    // is published as 29.652. The 2000 data frames in two seconds give the rate of 1000; the error
    // frame adds to the load but to neither message counter.
    statistics.update({}, 2'000'000);
    EXPECT_DOUBLE_EQ(value_of("BusLoad"), 29.652);
    EXPECT_EQ(value_of("MessageRate"), 1000);
    EXPECT_EQ(value_of("ErrorFrames"), 1);

    // A second without frames brings load and rate to zero, while the totals of the measurement
    // stay.
    statistics.update({}, 3'000'000);
    EXPECT_EQ(value_of("BusLoad"), 0);
    EXPECT_EQ(value_of("MessageRate"), 0);
    EXPECT_EQ(value_of("StandardMessages"), 1000);
    EXPECT_EQ(value_of("ExtendedMessages"), 1000);

    // A new measurement counts from nothing again.
    statistics.start(CanBusKind::can, {}, 3'000'000);
    for (int i = 0; i < 1000; ++i)
        statistics.count_received({.dlc = 8});
    statistics.update({}, 4'000'000);
    // 1000 frames of 222 µs fill 222000 µs of one second.
    EXPECT_DOUBLE_EQ(value_of("BusLoad"), 22.2);
    EXPECT_EQ(value_of("MessageRate"), 1000);
    EXPECT_EQ(value_of("StandardMessages"), 1000);
    EXPECT_EQ(value_of("ExtendedMessages"), 0);
}

TEST(VirtualChannel, MarksTheFrameAfterAFullQueueAndIsReadableUntilAReadFindsNone)
{
    const auto bus = std::make_shared<VirtualBus>();
    VirtualCanChannel sender(bus);
    VirtualCanChannel receiver(bus);
    // A timeout of 0 only asks for the present state; the result 0 is the index of the handle that
    // is signalled.
    const auto is_readable = [&] { return platform::wait_for_any(std::array{receiver.notification_handle()}, 0) == 0; };
    for (uint32_t id = 0; id < VirtualChannel::queue_capacity + 5; ++id)
        sender.write({.id = id});

    // The buffer has room for all frames written, so the count read shows the limit of the queue
    // and not that of the buffer. The last five frames were dropped.
    std::vector<CanFrame> frames(VirtualChannel::queue_capacity + 5);
    EXPECT_TRUE(is_readable());
    EXPECT_EQ(receiver.read(frames), VirtualChannel::queue_capacity);
    // The handle stays signalled after a read that empties the queue; it takes this further read,
    // which finds nothing, to reset it.
    EXPECT_EQ(receiver.read(frames), 0u);
    EXPECT_FALSE(is_readable());
    sender.write({.id = 1});
    EXPECT_TRUE(is_readable());
    ASSERT_EQ(receiver.read(frames), 1u);
    EXPECT_EQ(frames[0].flags, CANMSG_FLAG_SW_OVERRUN);
}

TEST(VirtualChannel, WakesAReaderThatWaitsForEveryFrame)
{
    // Short bursts, each sent once the reader has had the last one: a burst's end that does not wake the reader
    // shows as a wait that times out.
    constexpr uint32_t bursts = 3000;
    const auto bus = std::make_shared<VirtualBus>();
    VirtualCanChannel sender(bus);
    VirtualCanChannel receiver(bus);
    std::atomic<std::size_t> received = 0;
    std::atomic<bool> reader_gave_up = false;
    std::size_t sent = 0;
    std::jthread writer([&] {
        for (uint32_t burst = 0; burst < bursts && !reader_gave_up; ++burst) {
            // Bursts have one to five frames, three on average. As 3000 is a multiple of 5, the
            // total is exactly 9000, the number the reader waits for.
            for (uint32_t i = 0; i <= burst % 5; ++i, ++sent)
                sender.write({.id = burst % (CAN_MAX_STD_ID + 1)});
            while (received < sent && !reader_gave_up)
                std::this_thread::yield();
        }
    });

    std::vector<CanFrame> frames(256);
    while (received < 3 * bursts) {
        if (platform::wait_for_any(std::array{receiver.notification_handle()}, 5000) != 0) {
            // Releases the writer from both of its loops, so that the join below cannot hang after
            // a timeout.
            reader_gave_up = true;
            break;
        }
        received += receiver.read(frames);
    }
    writer.join();
    EXPECT_EQ(received, sent);
    EXPECT_FALSE(reader_gave_up);
}

TEST_F(CanHardware, ReportsBusOffAndNeverLetsTimeRunBackwards)
{
    // The second frame is older than the first by its timestamp; it must be delivered with 20, not
    // 10.
    card.waiting = {{.id = 1, .timestamp = 20}, {.id = 2, .timestamp = 10}};
    ZelCanIf& can = rig.add({.script = R"(on busOff { printf("> off\n"); })",
                             .adjust = [](CanSettings& settings) { settings.channel = "Card 1"; }});
    FrameRecorder& seen = rig.record(can);
    ZelSignal* status = can.signal_list().find("Statistic.BusStatus");
    RecordingConsumer consumer(status);
    can.register_signal_consumer(&consumer);
    ASSERT_TRUE(rig.start());

    EXPECT_EQ(seen.frames(2).at(1).timestamp, 20u);
    EXPECT_EQ(can.send_message(can_frame(1)), -1);
    card.status = CanBusStatus::bus_off;
    EXPECT_TRUE(wait_until([&] { return !rig.printed(can).empty(); }));
    rig.stop();

    // The card stays in bus-off until the stop, yet the hook runs once: it answers the change, not
    // the state.
    EXPECT_THAT(rig.printed(can), ElementsAre("off"));
    EXPECT_EQ(status->value_text(consumer.values().back().to_int()), "BUSOFF");
    EXPECT_TRUE(rig.host.logged("ErrorTxQueueFull"));
}

TEST_F(CanHardware, ReportsFramesLostWithoutAFrameAfterThem)
{
    rig.add({.adjust = [](CanSettings& settings) { settings.channel = "Card 1"; }});
    ASSERT_TRUE(rig.start());
    // No frame follows that could carry an overrun flag, so the loss can be learned only from the
    // controller state.
    card.frames_lost = true;
    EXPECT_TRUE(wait_until([&] { return rig.host.logged("Receive overrun: messages were lost."); }));
}

TEST_F(CanHardware, AFailedStartRunsNoHookForTheFramesThatCameMeanwhile)
{
    const ZelCanIf& can = rig.add({.script = R"(on message * { printf("> frame\n"); })",
                                   .adjust = [](CanSettings& settings) { settings.channel = "Card 1"; }});
    // No provider offers this channel, so the start fails as a whole even though the first
    // interface has its card and a frame is waiting there.
    rig.add({.adjust = [](CanSettings& settings) { settings.channel = "Unplugged"; }});
    card.waiting = {can_frame(1)};
    EXPECT_FALSE(rig.start());
    EXPECT_THAT(rig.printed(can), ElementsAre());
}

TEST_F(CanHardware, AFullQueueIsReportedForALostFrameButNotForOneThatIsTriedAgain)
{
    ZelCanIf& can = rig.add(
        {.script = R"(on start { byte data[1]; canTpSend(canTpOpen("ISO", 1, 2), data, 1); printf("> sent\n"); })",
         .adjust = [](CanSettings& settings) { settings.channel = "Card 1"; }});
    ASSERT_TRUE(rig.start());
    // The printed text shows that the script got past its transport protocol send. The card
    // refused that frame too, but it is kept for another try, so nothing is lost or logged yet.
    ASSERT_TRUE(wait_until([&] { return !rig.printed(can).empty(); }));
    EXPECT_FALSE(rig.host.logged("ErrorTxQueueFull"));
    EXPECT_EQ(can.send_message(can_frame(0x123)), -1);
    EXPECT_TRUE(rig.host.logged("123h: ErrorTxQueueFull"));
}

TEST_F(CanHardware, ListsChannelsWithASerialNumberUnderTheirUserNames)
{
    HwUserNames names;
    rig.registry.call_list_hardware(names);
    ASSERT_EQ(names.entries().size(), 1u);
    // The name is given through one list and read back through a new one, so it must have been
    // kept outside the first.
    names.set_user_name(0, "Powertrain");

    HwUserNames later;
    rig.registry.call_list_hardware(later);
    EXPECT_EQ(later.entries().at(0).user_name, "Powertrain");
    EXPECT_EQ(HwUserNames::list_keys("CAN", "my_card", "Powertrain"), "000004711");
    // The hardware name has to match in full; a mere beginning of it finds no key.
    EXPECT_EQ(HwUserNames::list_keys("CAN", "my", "Powertrain"), "");
}
