/*
 * Exercises the store that takes CAN frames from a feeding thread and hands them to TraceRows on
 * fetch. The tests cover how frames are grouped into table lines, cycle times, identifier filters
 * and the long scroll list with its selection. Others run a feeder thread against clearing,
 * filtering, fetching and the change of loggers. A put becomes visible in the rows after a fetch,
 * so the tests fetch before they look. Loggers that delay or block their writes make the timing
 * between the threads observable.
 */
#include "can/id_filter_list.h"
#include "logging/frames/log_facilities.h"
#include "logging/frames/log_facility.h"
#include "logging/frames/log_file_binary.h"
#include "support/allocations.h"
#include "support/can_rig.h"
#include "support/files.h"
#include "windows/trace/trace_message_store.h"
#include "windows/trace/trace_rows.h"

#include <future>
#include <thread>

using namespace test_support;
using testing::ElementsAre;

namespace {

// Fixture with one set of rows and its store. The store is made ready in the constructor, so a
// test can put frames at once.
class TraceStore : public testing::Test {
protected:
    TraceStore() { store.prepare_for_measurement(); }

    void put(uint32_t id, uint32_t flags = 0, int64_t time_us = 0)
    {
        // The frame carries one data byte, left at zero; the tests tell frames apart by
        // identifier, flags and time.
        CanFrame frame{.id = id, .dlc = 1, .flags = flags};
        frame.set_time_us(time_us);
        store.put(frame);
    }

    /// Like "123hx*2" for each line.
    std::vector<std::string> table()
    {
        // Without this fetch the lines would lack the frames put since the last one.
        rows.fetch();
        std::vector<std::string> lines;
        for (const TraceRow& row : rows.table())
            lines.push_back(row.frame.id_text() + '*' + std::to_string(row.counter));
        return lines;
    }

    // Has to stay above store, which is a reference obtained from it during construction.
    TraceRows rows;
    TraceMessageStore& store = rows.store();
};

TEST_F(TraceStore, KindsOfFramesGetLinesOfTheirOwn)
{
    // The second round must find the lines of the first rather than add new ones. Plain and FD
    // frames share a line, hence 2 x 2 = 4, and its text shows the latest frame, the FD one.
    for (int round = 0; round < 2; ++round) {
        for (const uint32_t flags : {0u, CANMSG_FLAG_EXT_ID, CANMSG_FLAG_REMOTE, CANMSG_FLAG_TXACK, CANMSG_FLAG_FDF})
            put(0x123, flags);
        put(0);
        put(7 + round, CANMSG_FLAG_ERROR);
    }
    EXPECT_THAT(table(), ElementsAre("123hl*4", "123hx*2", "123hr*2", "123h*2", "0h*2", testing::EndsWith("*2")));
    // The error frames were put with the identifiers 7 and 8 and a dlc of 1, yet they share a line
    // whose frame equals one with nothing but the error flag.
    EXPECT_EQ(rows.table().back().frame, (CanFrame{.flags = CANMSG_FLAG_ERROR}));
}

TEST_F(TraceStore, AMessageTypeDecidesWhatOneMessageIs)
{
    register_message_protocols();
    const auto j1939 = ScriptMessageProtocol::create("J1939");
    store.set_interface(nullptr, j1939.get());
    // In J1939 the first two identifiers differ in priority (6 and 3) and source address (00 and
    // 2a) but carry the same parameter group, so they count as one message. The third has another
    // group.
    for (const uint32_t id : {0x18fef100, 0x0cfef12a, 0x18fef200})
        put(id, CANMSG_FLAG_EXT_ID);
    EXPECT_EQ(table().size(), 2u);
    EXPECT_EQ(rows.table()[0].counter, 2);
}

TEST_F(TraceStore, AFullTableSharesItsLastLineAndSaysSoOncePerClear)
{
    CanRig rig;
    store.set_interface(&rig.add(), nullptr);
    for (int clears = 1; clears <= 2; ++clears) {
        for (uint32_t id = 0; id < 2051; ++id)
            put(id, CANMSG_FLAG_EXT_ID);
        put(5, CANMSG_FLAG_EXT_ID);
        const auto lines = table();
        ASSERT_EQ(lines.size(), 2048u);
        EXPECT_EQ(lines[5], "5hx*2");
        EXPECT_EQ(lines.back(), "802hx*4");
        EXPECT_EQ(rig.host.log().count("message list is full"), clears);
        rows.clear();
    }
}

TEST_F(TraceStore, CycleTimesLagByOneFrame)
{
    // The newest interval is not yet counted: 100, 100, 100, 110, 900 gives 410 / 4 = 102 and
    // shares of 3/4 and 1/4. Intervals of zero or below are left out, and so is one of 1000 s. The
    // 1.5 s interval enters the average but not the report. Ten followed by seven twenties expects
    // 20, not the plain mean of 18.75, and shares are cut, 12.5% to 12%. Five intervals of 900 s
    // already add up to more than 32 bits hold.
    const struct {
        std::vector<int64_t> intervals_us;
        uint32_t average;
        const char* report;
    } cases[] = {
        {{100}, 0, ""},
        {{100, 100, 100, 110, 900}, 102, "100µs:3(75%), 110µs:1(25%)"},
        {{250, 1250, 1}, 750, "0.3ms:1(50%), 1.3ms:1(50%)"},
        {{20'000, 0, -5000, 1}, 20'000, "20ms:1(100%)"},
        {{500'000, 1'500'000, 1'000'000'010, 1}, 1'000'000, "500ms:1(100%)"},
        {{10, 20, 20, 20, 20, 20, 20, 20, 1}, 20, "10µs:1(12%), 20µs:7(87%)"},
        {std::vector<int64_t>(9, 900'000'000), 900'000'000, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.intervals_us));
        rows.clear();
        // Times are running sums, so a negative interval puts a frame earlier than the one before
        // it.
        int64_t time = 0;
        put(256, 0, time);
        for (const int64_t interval : c.intervals_us)
            put(256, 0, time += interval);
        rows.fetch();
        EXPECT_EQ(rows.at(1).average_interval_us, c.average);
        EXPECT_EQ(store.cycle_time_report().join(""), QString("ID=256: %1\n").arg(c.report));
    }
}

TEST_F(TraceStore, EachFilterActsOnItsOwnKindOfIdentifier)
{
    CanIdFilterList standard(false, CanIdFilterType::pass);
    standard.add_range(2, 3);
    CanIdFilterList extended(true, CanIdFilterType::block);
    extended.add_id(2);
    // Standard identifiers pass if they are 2 or 3, extended ones unless they are 2. Blocking the
    // standard frame 3 then takes it out of the passing range without touching the extended 3.
    // Three of six frames remain, and last_frame counts just those.
    store.set_filters(standard, extended);
    store.block_identifier(can_frame(3));
    for (const uint32_t id : {1, 2, 3}) {
        put(id);
        put(id, CANMSG_FLAG_EXT_ID);
    }
    EXPECT_THAT(table(), ElementsAre("1hx*1", "2h*1", "3hx*1"));
    EXPECT_EQ(rows.last_frame(), 3);
}

TEST_F(TraceStore, TheScrollListKeepsTheNewestFramesAndStopsAllocating)
{
    rows.set_scroll_mode(true);
    uint32_t number = 0;
    // At 20,000 frames a second, with a fetch every 250 ms, and one at the end.
    const auto feed = [&](int count) {
        for (int i = 1; i <= count; ++i, ++number) {
            put(number % 100, 0, number * 10);
            if (i % 5000 == 0)
                rows.fetch();
        }
        rows.fetch();
    };
    // The list holds 200'000 frames. Frame 200'001 therefore pushes out frame 1 together with its
    // selection, and the one at 150'000 stays selected.
    feed(200'000);
    rows.toggle_selection(1);
    rows.toggle_selection(150'000);
    feed(1);
    EXPECT_EQ(std::pair(rows.first(), rows.last()), (std::pair<int64_t, int64_t>(2, 200'001)));
    EXPECT_EQ(rows.selected_count(), 1);

    // Feeds the full list further before taking the count, so that any memory still to be claimed
    // at this size is claimed outside the measured part.
    feed(50'000);
    const std::size_t allocations = allocation_count();
    for (int i = 0; i < 3; ++i)
        feed(20'000);
    EXPECT_EQ(allocation_count(), allocations);

    // Frames that arrive under the display filter join the selection: 150'000 is followed by the
    // two new ones. Its previous time is that of frame 149'999, which the filter hides.
    rows.set_display_filter(true);
    feed(2);
    ASSERT_EQ(rows.count(), 3);
    EXPECT_EQ(rows.at(1).counter, 150'000);
    EXPECT_EQ(rows.at(1).previous_time_us, 1'499'980);
    // The list now ends at 360'003 and starts at 160'004, so frame 150'000 is gone and 310'002
    // comes first. The selection is 2 + 50'000.
    feed(50'000);
    EXPECT_EQ(rows.at(1).counter, 310'002);
    rows.set_display_filter(false);
    EXPECT_EQ(rows.selected_count(), 50'002);
}

TEST_F(TraceStore, StaysConsistentWhileItIsFedClearedAndFiltered)
{
    std::jthread feeder([this](const std::stop_token& stop) {
        for (uint32_t number = 0; !stop.stop_requested(); ++number) {
            // Time is tied to the identifier, so a row mixing two frames would show up in the
            // comparison below.
            put(number % 100, 0, number % 100 * 10);
            std::this_thread::yield();
        }
    });
    CanIdFilterList blocked;
    blocked.add_range(0, 49);
    for (int round = 0; round < 300; ++round) {
        rows.clear();
        blocked.set_active(round % 2 == 0);
        store.set_filters(blocked, CanIdFilterList(true));
        // Waits for something new after the clear; otherwise the loop over the table could pass on
        // no rows at all.
        while (!rows.fetch())
            std::this_thread::yield();
        for (const TraceRow& row : rows.table())
            ASSERT_EQ(row.frame.time_us(), row.frame.id * 10);
    }
    // Assigning an empty thread requests the stop and joins, so no put can fall between the last
    // fetch and the sum.
    feeder = {};

    rows.fetch();
    int64_t counted = 0;
    for (const TraceRow& row : rows.table())
        counted += row.counter;
    // Holds if frames from before the last clear, and filtered ones, enter neither side.
    EXPECT_EQ(counted, rows.last_frame());
}

/// Takes its time over each frame, and counts those that it is still writing after the store has let it go.
class SlowLogger : public LogFileBinary {
public:
    using LogFileBinary::LogFileBinary;

    // Set by the test thread and read on the feeding thread, hence atomic, as is the count.
    std::atomic<bool> let_go = false;
    std::atomic<int> late_frames = 0;

protected:
    bool write_frame(const CanFrame& frame) override
    {
        // Stretches the write, so that set_logger(nullptr) is likely to be called in the middle of
        // one.
        for (int i = 0; i < 50; ++i)
            std::this_thread::yield();
        if (let_go)
            ++late_frames;
        return LogFileBinary::write_frame(frame);
    }
};

TEST_F(TraceStore, AFormerLoggerIsLetGoOnlyAfterTheFrameThatItIsWriting)
{
    register_log_facilities();
    const TempDir folder;
    std::atomic<int64_t> put_count = 0;
    // Declared after put_count, so it is stopped and joined before the counter that it uses goes
    // away.
    std::jthread feeder([&](const std::stop_token& stop) {
        for (uint32_t number = 0; !stop.stop_requested(); ++number) {
            put(number % 100, 0, number);
            ++put_count;
        }
    });
    for (int round = 0; round < 40; ++round) {
        SlowLogger logger(*LogFacility::find("ZEL-BINARY"));
        logger.set_settings(
            {.filename = folder.filePath(QString("%1.zbl").arg(round)), .write_mode = LogWriteMode::overwrite});
        ASSERT_EQ(logger.open(), LogFileError::Success);
        logger.set_stopped(false);
        store.set_logger(&logger);
        // One put may have begun before the logger was set. The second one to finish began
        // afterwards, so the logger has been given a frame by then.
        for (const int64_t from = put_count; put_count < from + 2;)
            std::this_thread::yield();
        // This call must not return while a frame is being written: the logger is closed and
        // destroyed in the same round. A write that ends after let_go is set counts as late.
        store.set_logger(nullptr);
        logger.let_go = true;
        ASSERT_EQ(logger.close(), LogFileError::Success);
        EXPECT_EQ(logger.late_frames, 0);
    }
}

/// Holds the frame that it is given until it is let go, like a file on a disk that has stopped answering.
class StalledLogger : public LogFileBinary {
public:
    using LogFileBinary::LogFileBinary;

    void let_go()
    {
        // The value changes before the notification, because a waiter that still finds false goes
        // back to waiting. It stays true, so later frames pass straight through.
        let_go_ = true;
        let_go_.notify_all();
    }
    void wait_for_a_frame() const { writing_.wait(false); }

protected:
    bool write_frame(const CanFrame& frame) override
    {
        writing_ = true;
        writing_.notify_all();
        let_go_.wait(false);
        return LogFileBinary::write_frame(frame);
    }

private:
    std::atomic<bool> writing_ = false;
    std::atomic<bool> let_go_ = false;
};

TEST_F(TraceStore, TheWindowReadsTheTableWhileTheLoggerWaitsForItsFile)
{
    register_log_facilities();
    const TempDir folder;
    StalledLogger logger(*LogFacility::find("ZEL-BINARY"));
    logger.set_settings({.filename = folder.filePath("stalled.zbl"), .write_mode = LogWriteMode::overwrite});
    ASSERT_EQ(logger.open(), LogFileError::Success);
    logger.set_stopped(false);
    // A frame that the window has yet to fetch, and one that the logger is writing
    put(0x12);
    store.set_logger(&logger);
    // This put blocks inside the logger, so it needs a thread of its own.
    std::jthread feeder([this] { put(0x12); });
    logger.wait_for_a_frame();

    // The window's update, given far more time than it takes
    auto update = std::async(std::launch::async, [this] { return table(); });
    const bool updated = update.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Comes before any check on the result. If the update were stuck behind the logger, get() and
    // join() could otherwise wait forever.
    logger.let_go();
    EXPECT_TRUE(updated);
    // The count of 2 includes the frame still being written, so the table takes a frame in without
    // waiting for the file.
    EXPECT_THAT(update.get(), ElementsAre("12h*2"));
    feeder.join();
    store.set_logger(nullptr);
    EXPECT_EQ(logger.close(), LogFileError::Success);
}

TEST_F(TraceStore, ALateUpdateAtABusyBusLosesNothing)
{
    uint32_t number = 0;
    const auto feed = [&](int count) {
        for (int i = 0; i < count; ++i, ++number)
            put(number % 100, 0, number * 10);
    };
    // 20,000 frames a second with a fetch every 250 ms, until the list holds all that it keeps.
    for (int update = 0; update < 60; ++update) {
        feed(5000);
        rows.fetch();
    }
    // Then the window is blocked for over a second, and its update comes a second and a half after the last.
    feed(30'000);
    rows.fetch();
    // None of the 60 x 5000 + 30'000 frames may be dropped, though the last batch is six times the
    // usual one.
    EXPECT_EQ(store.lost_count(), 0u);
    EXPECT_EQ(rows.last_frame(), 330'000);
}

} // namespace
