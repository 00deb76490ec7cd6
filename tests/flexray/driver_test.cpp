#include "flexray/flexcard_driver.h"
#include "support/fake_host.h"
#include "support/fake_interface.h"
#include "support/flexray_rig.h"

#include <gmock/gmock.h>

using namespace test_support;
using testing::ElementsAre;

namespace {

constexpr const char* buffers =
    "MESSAGE_BUFFER(TX, 18, 8);\nMESSAGE_BUFFER(RX, 20, 4);\nMESSAGE_BUFFER(FIFO, 0, 16);\n";

class Driver : public testing::Test {
protected:
    /// Opened and configured with the three buffers.
    void open()
    {
        ASSERT_EQ(driver.open(""), FlexRayDriver::done);
        ASSERT_EQ(driver.configure(buffers), FlexRayDriver::done);
    }

    std::vector<FrFrame> received()
    {
        std::vector<FrFrame> frames;
        FrFrame frame;
        while (driver.receive(frame) == FlexRayDriver::done)
            frames.push_back(frame);
        return frames;
    }

    SimulatedCards cards;
    FakeHost host;
    FakeInterface owner{host};
    FlexCardDriver driver{&owner};
};

} // namespace

TEST_F(Driver, ListsAndOpensCardsByName)
{
    QStringList names;
    ASSERT_EQ(driver.enumerate_cards(names), FlexRayDriver::done);
    EXPECT_EQ(names, QStringList({"FlexCard #1", "FlexCard #2"}));

    // A name that matches no card opens the first one.
    for (const auto& [name, card] : {std::pair{"FlexCard #2", 102u}, {"", 101u}, {"FlexCard #7", 101u}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(driver.open(name), FlexRayDriver::done);
        EXPECT_EQ(cards.opened_card(), card);
        EXPECT_EQ(driver.close(), FlexRayDriver::done);
    }
    EXPECT_EQ(driver.close(), FlexRayDriver::not_open);
    EXPECT_EQ(driver.transmit({}), FlexRayDriver::not_open);
}

TEST_F(Driver, AnswersNoLibraryWithoutOne)
{
    FlexCardDriver::set_library_name("fcBase-missing");
    FlexCardDriver missing(&owner);
    EXPECT_TRUE(host.logged("Unable to load DLL 'fcBase.dll'"));
    QStringList names;
    FrFrame frame;
    for (const int status : {missing.is_available(), missing.enumerate_cards(names), missing.open(""), missing.close(),
                             missing.configure(""), missing.set_event(-1), missing.start(false, false, false),
                             missing.stop(), missing.transmit(frame), missing.receive(frame)})
        EXPECT_EQ(status, FlexRayDriver::no_library);
}

TEST_F(Driver, ListsTheMessageBuffersAndReportsCardErrors)
{
    open();
    EXPECT_TRUE(host.logged("Message buffer  1 (TX): id=18, length=8/8, txmode=0, ppi=0, syfi=0, safi=0, txacke=1, "
                            "txackpl=1"));
    EXPECT_TRUE(host.logged("Message buffer  2 (RX): id=20, length=4"));
    EXPECT_TRUE(host.logged("Message buffer  3 (FIFO): idfil=0, mask=7ff, length=16, rjct_is=0, rjct_nf=0"));

    cards.fail_next("fcbChiCcConfiguration", 11);
    EXPECT_EQ(driver.configure(buffers), FlexRayDriver::library_error);
    EXPECT_TRUE(host.log(ZelLogLevel::error).contains("FlexCard error (11), 'Invalid parameter'."));
    cards.fail_next("fcbMonitoringStart", 99);
    EXPECT_EQ(driver.start(true, true, false), FlexRayDriver::library_error);
    EXPECT_TRUE(host.log(ZelLogLevel::error).contains("FlexCard error (99)."));
}

TEST_F(Driver, StopsListingBuffersOfALibraryThatNeverRunsOutOfThem)
{
    ASSERT_EQ(driver.open(""), FlexRayDriver::done);
    ASSERT_EQ(driver.configure("ENDLESS_BUFFERS();\nMESSAGE_BUFFER(TX, 18, 8);\n"), FlexRayDriver::done);
    EXPECT_TRUE(host.logged("Message buffer 2048 (TX): id=18"));
    EXPECT_FALSE(host.logged("Message buffer 2049"));
}

TEST_F(Driver, MonitoringStartsWithoutColdstartAndWakeup)
{
    open();
    std::array<uint32_t, 5> arguments{};
    ASSERT_EQ(driver.start(true, true, false), FlexRayDriver::done);
    cards.start_arguments(arguments.data());
    EXPECT_THAT(arguments, ElementsAre(0, 1, 0, 1, 1));
    ASSERT_EQ(driver.start(true, true, true), FlexRayDriver::done);
    cards.start_arguments(arguments.data());
    EXPECT_THAT(arguments, ElementsAre(2, 1, 0, 0, 0));
}

TEST_F(Driver, TransmitsWholeWordsAndRefusesWhatTheCardCannotSend)
{
    open();
    FrFrame frame{.id = 18, .length = 3};
    frame.data = {1, 2, 3, 4};
    ASSERT_EQ(driver.transmit(frame), FlexRayDriver::done);
    const SimulatedCards::Transmission sent = cards.transmission(0);
    EXPECT_EQ(sent.buffer, 1u);
    EXPECT_EQ(sent.words, 2);
    EXPECT_THAT(sent.data, ElementsAre(1, 2, 3, 0)); // the byte behind the payload is not sent

    const struct {
        uint32_t id;
        uint8_t length;
        const char* message;
    } refusals[] = {
        {2048, 2, "Id 2048 out of range"},
        {20, 2, "No TX buffer for Id 20."},
        {18, 255, "TX packet too long (payload=255)"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.message);
        EXPECT_EQ(driver.transmit({.id = refusal.id, .length = refusal.length}), FlexRayDriver::library_error);
        EXPECT_TRUE(host.log(ZelLogLevel::error).contains(refusal.message));
    }
    EXPECT_EQ(cards.transmission_count(), 1);
}

TEST_F(Driver, TimesFramesFromTheCardsCounterAndClearsBehindThePayload)
{
    open();
    ASSERT_EQ(driver.start(false, false, false), FlexRayDriver::done);
    cards.queue_timestamp(1'000'000);
    cards.queue_frame(5, 7, 1, std::vector<uint8_t>(20, 0xee));
    cards.queue_unknown();
    cards.queue_frame(6, 8, 2, {0xd0, 0x07}, SimulatedCards::not_null | 0x1800, 0x0f);
    cards.deliver();
    cards.queue_timestamp(2'000'001); // a second and a microsecond after the last whole second
    cards.deliver();
    cards.queue_frame(7, 9, 3, {}, 0x4000, 0);
    cards.deliver();

    const std::vector<FrFrame> frames = received();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].time_sec, 0u);
    EXPECT_EQ(frames[0].time_usec, 1'000'000u);
    EXPECT_EQ(frames[0].flags, FRMSG_FLAG_TIMESTAMP | FRMSG_FLAG_VALID_FRAME);
    EXPECT_EQ(frames[0].length, 20);

    EXPECT_EQ(frames[1].id, 6u);
    EXPECT_EQ(frames[1].cycle, 8);
    EXPECT_EQ(frames[1].channel, 2);
    EXPECT_EQ(frames[1].flags, FRMSG_FLAG_STARTUP | FRMSG_FLAG_SYNC | FRMSG_FLAG_VALID_FRAME | FRMSG_FLAG_SYNTAX_ERROR |
                                   FRMSG_FLAG_CONTENT_ERROR | FRMSG_FLAG_SLOT_BOUNDARY_VIOLATION);
    EXPECT_THAT(std::span(frames[1].data).first(4), ElementsAre(0xd0, 0x07, 0, 0));

    // A list of time stamps alone is read through, and the next list is fetched in the same call.
    EXPECT_EQ(frames[2].time_sec, 2u);
    EXPECT_EQ(frames[2].time_usec, 1u);
    EXPECT_EQ(frames[2].flags, FRMSG_FLAG_TIMESTAMP | FRMSG_FLAG_NULL_FRAME | FRMSG_FLAG_PAYLOAD_PREAMBLE);
    EXPECT_EQ(cards.outstanding_lists(), 0);

    // A restart begins the time again.
    ASSERT_EQ(driver.start(false, false, false), FlexRayDriver::done);
    cards.queue_frame(8, 0, 1, {1, 2});
    cards.deliver();
    const std::vector<FrFrame> later = received();
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].time_sec + later[0].time_usec, 0u);
}

TEST_F(Driver, AnAcknowledgeCarriesTheSlotAndCycleAndNoData)
{
    open();
    cards.set_cycle(42);
    FrFrame frame{.id = 18, .length = 8};
    frame.data.fill(0x55);
    ASSERT_EQ(driver.transmit(frame), FlexRayDriver::done);

    FrFrame acknowledge;
    acknowledge.data.fill(0xaa); // what an earlier frame left
    ASSERT_EQ(driver.receive(acknowledge), FlexRayDriver::done);
    EXPECT_EQ(acknowledge.id, 18u);
    EXPECT_EQ(acknowledge.cycle, 42);
    EXPECT_EQ(acknowledge.channel, 0);
    EXPECT_EQ(acknowledge.length, 0);
    EXPECT_EQ(acknowledge.flags, FRMSG_FLAG_TXACK);
    EXPECT_TRUE(std::ranges::all_of(acknowledge.data, [](uint8_t byte) { return byte == 0; }));
    EXPECT_EQ(driver.receive(acknowledge), FlexRayDriver::no_frame);
}

TEST_F(Driver, ANoFrameAfterAFailedFetchAndFreesAHeldListWhenClosed)
{
    open();
    cards.queue_frame(5, 0, 1, {1, 2});
    cards.queue_frame(6, 0, 1, {1, 2});
    cards.deliver();
    cards.fail_next("fcbReceive", 3);
    FrFrame frame;
    EXPECT_EQ(driver.receive(frame), FlexRayDriver::no_frame);

    ASSERT_EQ(driver.receive(frame), FlexRayDriver::done);
    EXPECT_EQ(frame.id, 5u);
    EXPECT_EQ(cards.outstanding_lists(), 1);
    EXPECT_EQ(driver.close(), FlexRayDriver::done);
    EXPECT_EQ(cards.outstanding_lists(), 0);
}
