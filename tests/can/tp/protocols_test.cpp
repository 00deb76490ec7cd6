/*
 * Drives the transport protocols over a simulated bus whose clock jumps, so that minutes of
 * protocol time cost little real time. The first group runs general demands over several links:
 * delivery in order, both directions at once, recovery after faults. The later tests play the peer
 * by hand with inject() or compare the exact frames. Messages, errors and frames all gather in the
 * bus, so a test reads them there after run().
 */
#include "simulated_bus.h"

#include <random>

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// One side sends with `there` and listens to `back`; its peer opens the same link with the two
// swapped. `longest` is the largest message that send() accepts.
struct Link {
    const char* key;
    uint32_t there;
    uint32_t back;
    std::size_t longest;
};

constexpr Link iso{"ISO", 0x7e0, 0x7e8, 4095};
constexpr Link j1939_direct{"J1939", 0x98ef2080, 0x98ef8020, 1785};
constexpr Link j1939_broadcast{"J1939", 0x98feca80, 0x98feca20, 1785};
constexpr Link vw{"VWTP-2.0", 0x200, 0x201, 4096};
constexpr Link vw_without_setup{"VWTP-2.0", 0x740, 0x300, 4096};
constexpr Link links[] = {iso, j1939_direct, j1939_broadcast, vw, vw_without_setup};

// The channels live in the base class, which is built first and keeps them at fixed addresses, so
// the references stay valid.
struct Pair : SimulatedBus {
    explicit Pair(const Link& link) : a(open(link.key, link.there, link.back)), b(open(link.key, link.back, link.there))
    {
    }
    ZelTransportChannel& a;
    ZelTransportChannel& b;
};

struct Alone : SimulatedBus {
    explicit Alone(const Link& link) : channel(open(link.key, link.there, link.back)) {}
    ZelTransportChannel& channel;
};

TEST(Transport, QueuedMessagesOfEveryLengthArriveInOrderThroughABusyController)
{
    for (const Link& link : links) {
        SCOPED_TRACE(link.there);
        Pair bus(link);
        // Refuses three attempts and lets each fourth through, so every frame has to be offered
        // again without being lost or doubled.
        bus.is_controller_busy = [calls = 0]() mutable { return ++calls % 4 != 0; };
        std::vector<Bytes> sent;
        // The lengths sit at the edges of frames: 7 and 8 around an ISO single frame, 8 and 9
        // around a plain J1939 message, 5 and 6 around the first VWTP-2.0 frame. 103 is 5 + 14 *
        // 7, fifteen full VWTP-2.0 frames, and 112 is 16 * 7.
        for (const std::size_t length : {1UL, 5UL, 6UL, 7UL, 8UL, 9UL, 13UL, 14UL, 103UL, 112UL, link.longest})
            EXPECT_TRUE(bus.a.send(sent.emplace_back(counting_bytes(length))));
        EXPECT_FALSE(bus.a.send(counting_bytes(link.longest + 1)));
        EXPECT_FALSE(bus.a.send({}));
        bus.run(60s);
        EXPECT_EQ(bus.messages, sent);
        EXPECT_EQ(bus.errors.join(' ').toStdString(), "");
    }
}

TEST(Transport, BothSidesMaySendAtOnce)
{
    for (const Link& link : links) {
        SCOPED_TRACE(link.there);
        Pair bus(link);
        bus.a.send(counting_bytes(200));
        bus.b.send(counting_bytes(300));
        bus.run(10s);
        // Which message is finished first depends on the protocol, so the order is left open.
        EXPECT_THAT(bus.messages, testing::UnorderedElementsAre(counting_bytes(200), counting_bytes(300)));
        EXPECT_EQ(bus.errors.join(' ').toStdString(), "");
    }
}

TEST(Transport, AnyLostOrMisnumberedFrameEndsInAnErrorOrTheRightMessage)
{
    const Bytes message = counting_bytes(130);
    for (const Link& link : links) {
        // A broadcast whose announcement is lost is no message to anybody.
        for (int victim = link.there == j1939_broadcast.there ? 1 : 0; victim < 30; ++victim) {
            for (const bool lost : {true, false}) {
                SCOPED_TRACE(testing::Message() << link.there << " frame " << victim << " lost " << lost);
                Pair bus(link);
                // Counts frames of both directions, so answers are hit too. Flipping bit 2 turns,
                // for example, the ISO sequence byte 21 into 25. A victim beyond the last frame
                // disturbs nothing.
                bus.disturb = [&, count = 0](CanFrame& frame) mutable {
                    if (count++ != victim)
                        return true;
                    frame.data[0] ^= 4;
                    return !lost;
                };
                bus.a.send(message);
                bus.run(20s);
                EXPECT_THAT(bus.messages, testing::AnyOf(IsEmpty(), ElementsAre(message)));
                // Silence is not allowed: without the message there has to be an error.
                EXPECT_TRUE(!bus.messages.empty() || !bus.errors.empty());

                bus.messages.clear();
                bus.disturb = {};
                bus.a.send(message);
                bus.run(20s);
                EXPECT_THAT(bus.messages, ElementsAre(message)) << "the channel recovers";
            }
        }
    }
}

TEST(Transport, SurvivesABabblingPeer)
{
    // The fixed seed makes each run repeat the same faults. A length of up to 12 also tests frames
    // that claim more than eight bytes.
    std::mt19937 random(1);
    for (const Link& link : links) {
        Pair bus(link);
        bus.disturb = [&](CanFrame& frame) {
            if (random() % 8 == 0)
                frame.data[random() % 8] = uint8_t(random());
            if (random() % 32 == 0)
                frame.dlc = uint8_t(random() % 13);
            return true;
        };
        for (int round = 0; round < 500; ++round) {
            (round % 3 ? bus.a : bus.b).send(counting_bytes(random() % 60 + 1));
            bus.run(300ms);
        }
        // Contents are not compared, since changed bytes may get through; the count only shows
        // that the channels keep working.
        EXPECT_GT(bus.messages.size(), 20U);
    }
}

TEST(Transport, AControllerThatNeverTakesAFrameIsReportedOnce)
{
    Alone bus(iso);
    bus.is_controller_busy = [] { return true; };
    bus.channel.send(counting_bytes(20));
    bus.run(5s);
    EXPECT_EQ(bus.errors, QStringList{"Unable to send a frame."});
}

TEST(IsoTp, ObeysWaitBlockSizeAndSeparationTime)
{
    Alone bus(iso);
    bus.channel.send(counting_bytes(22));
    bus.run(900ms);
    // 31 asks for more time and restarts the wait, so 1.8 s in all pass without a timeout.
    bus.inject("7E8h 31 00 00");
    bus.run(900ms);
    EXPECT_THAT(bus.take_frames(), ElementsAre("7E0h 10 16 01 02 03 04 05 06"));
    // Allows a block of two frames, 0x14 = 20 ms apart: the first leaves at once, the second not
    // within 19 ms, and the third needs a new flow control.
    bus.inject("7E8h 30 02 14");
    bus.run(19ms);
    EXPECT_THAT(bus.take_frames(), ElementsAre("7E0h 21 07 08 09 0A 0B 0C 0D"));
    bus.run(500ms);
    EXPECT_THAT(bus.take_frames(), ElementsAre("7E0h 22 0E 0F 10 11 12 13 14"));
    bus.inject("7E8h 30 00 F5");
    EXPECT_THAT(bus.take_frames(), ElementsAre("7E0h 23 15 16 CC CC CC CC CC"));
    EXPECT_THAT(bus.errors, IsEmpty());

    bus.channel.send(counting_bytes(22));
    bus.inject("7E8h 32 00 00");
    EXPECT_EQ(bus.errors, QStringList{"The receiver has no room for 22 bytes."});
}

TEST(IsoTp, ReceivesUnpaddedAndFdFramesAndRefusesWhatIsTooLong)
{
    Alone bus(iso);
    bus.inject("7E8h 02 01 02");
    // Announces seven bytes but brings two, so it is ignored.
    bus.inject("7E8h 07 01 02");
    bus.inject("7E8hl 00 09 01 02 03 04 05 06 07 08 09 CC");
    bus.inject("7E8h 10 08 01 02 03 04 05 06");
    bus.inject("7E8h 21 07 08");
    // A zero length in the first two bytes means that four bytes of length follow: 0x00010000 is
    // 65536, which is answered with 32 for overflow.
    bus.inject("7E8h 10 00 00 01 00 00 01 02");
    EXPECT_THAT(bus.messages, ElementsAre(counting_bytes(2), counting_bytes(9), counting_bytes(8)));
    EXPECT_THAT(bus.frames, ElementsAre("7E0h 30 00 00 CC CC CC CC CC", "7E0h 32 00 00 CC CC CC CC CC"));
}

TEST(J1939Tp, FramesOfBothModes)
{
    Pair direct(j1939_direct);
    direct.a.send(counting_bytes(9));
    // Waits until the first message is acknowledged and then goes out as a single frame without
    // padding.
    direct.a.send(counting_bytes(2));
    direct.run();
    EXPECT_THAT(direct.frames, ElementsAre("1CEC2080hx 10 09 00 02 FF 00 EF 00", "1CEC8020hx 11 02 01 FF FF 00 EF 00",
                                           "1CEB2080hx 01 01 02 03 04 05 06 07", "1CEB2080hx 02 08 09 FF FF FF FF FF",
                                           "1CEC8020hx 13 09 00 02 FF 00 EF 00", "18EF2080hx 01 02"));

    Pair broadcast(j1939_broadcast);
    broadcast.a.send(counting_bytes(9));
    // Nobody confirms a broadcast, so time alone paces it: the second data packet is due at
    // exactly 100 ms.
    broadcast.run(99ms);
    EXPECT_THAT(broadcast.take_frames(),
                ElementsAre("1CECFF80hx 20 09 00 02 FF CA FE 00", "1CEBFF80hx 01 01 02 03 04 05 06 07"));
    broadcast.run(1ms);
    EXPECT_THAT(broadcast.take_frames(), ElementsAre("1CEBFF80hx 02 08 09 FF FF FF FF FF"));
}

TEST(J1939Tp, HoldsRepeatsAndAbortsAsTheReceiverAsks)
{
    Alone bus(j1939_direct);
    bus.channel.send(counting_bytes(9));
    bus.take_frames();
    // Clearing zero packets holds the sender without an error. The next two requests both name
    // packet 1, so it is sent twice, and the silence after that ends in an abort with reason 3, a
    // timeout.
    bus.inject("1CEC8020hx 11 00 FF FF FF 00 EF 00");
    bus.run(1s);
    bus.inject("1CEC8020hx 11 01 01 FF FF 00 EF 00");
    bus.inject("1CEC8020hx 11 01 01 FF FF 00 EF 00");
    bus.run(2s);
    EXPECT_THAT(bus.frames, ElementsAre("1CEB2080hx 01 01 02 03 04 05 06 07", "1CEB2080hx 01 01 02 03 04 05 06 07",
                                        "1CEC2080hx FF 03 FF FF FF 00 EF 00"));
    EXPECT_EQ(bus.errors.size(), 1);
}

TEST(VwTp20, FramesOfARequestAndItsAnswer)
{
    Pair bus(vw);
    bus.a.send(Bytes{0x10, 0x89});
    bus.run(10ms);
    bus.b.send(counting_bytes(8));
    bus.run(1s);
    bus.a.close();
    bus.run(10s);
    // The setup answer gives the channel identifiers low byte first: 00 03 is 0x300 and 40 07 is
    // 0x740. B1 and B2 acknowledge by naming the next expected number. A3 is the test of an idle
    // connection, and A8 closes it from both sides.
    EXPECT_THAT(bus.frames,
                ElementsAre("200h 01 C0 00 10 00 03 01", "201h 00 D0 00 03 40 07 01", "740h A0 0F 8A FF 32 FF",
                            "300h A1 0F 8A FF 32 FF", "740h 10 00 02 10 89", "300h B1", "300h 20 00 08 01 02 03 04 05",
                            "300h 11 06 07 08", "740h B2", "740h A3", "300h A1 0F 8A FF 32 FF", "740h A8", "300h A8"));
    EXPECT_THAT(bus.messages, ElementsAre(Bytes{0x10, 0x89}, counting_bytes(8)));
}

TEST(VwTp20, ReportsAnAbsentARefusingAndAVanishedPeer)
{
    Alone bus(vw);
    bus.channel.send(Bytes{1});
    bus.run(2s);
    bus.channel.send(Bytes{1});
    bus.inject("201h 00 D8");
    bus.channel.send(Bytes{1});
    // Accepts the third attempt, with 0x7A8 as the identifier to send on, and acknowledges its
    // message. After that nobody answers the connection tests, so the channel gives up with A8.
    for (const char* frame : {"201h 00 D0 00 03 A8 07 01", "300h A1 0F 8A FF 4A FF", "300h B1"})
        bus.inject(frame);
    bus.run(10s);
    EXPECT_EQ(bus.frames.back(), "7A8h A8");
    EXPECT_EQ(bus.errors, (QStringList{"Timeout while opening the connection.", "The connection was refused (0xd8).",
                                       "The peer no longer answers."}));
}

} // namespace
