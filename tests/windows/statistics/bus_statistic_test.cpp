#include "interfaces/signal_list.h"
#include "support/can_window_rig.h"
#include "support/gui.h"
#include "windows/statistics/bus_statistic.h"
#include "windows/statistics/bus_statistic_item.h"

#include <QToolButton>

using namespace test_support;

namespace {

class Statistics : public testing::Test {
protected:
    Statistics() { register_statistics_window(); }

    static QString cell(const ZelDataWindow& window, int row, int column)
    {
        return child<QTreeWidget>(window).topLevelItem(row)->text(column);
    }

    CanWindowRig rig;
    ZelCanIf& can = rig.add_can();
};

TEST_F(Statistics, HasALineForEachCanInterface)
{
    rig.add_can({}, ZelCanIf::Kind::lin);
    auto& window = rig.open("Statistics");
    const ZelCanIf& listener = rig.add_can({}, ZelCanIf::Kind::can_receive_only);
    rig.add_interface(rig.host);
    EXPECT_EQ(child<QTreeWidget>(window).topLevelItemCount(), 2);

    rig.remove_interface(can);
    ASSERT_EQ(child<QTreeWidget>(window).topLevelItemCount(), 1);
    EXPECT_EQ(cell(window, 0, statistic_column::name), listener.display_name());
    EXPECT_EQ(cell(window, 0, statistic_column::info), listener.channel_name());
}

TEST_F(Statistics, CountsTheFramesOfAMeasurement)
{
    rig.add_can();
    auto& window = rig.open("Statistics");
    ASSERT_TRUE(rig.start());
    for (const uint32_t flags : {0u, 0u, CANMSG_FLAG_EXT_ID})
        can.send_message(can_frame(1, {1, 2}, flags));
    EXPECT_TRUE(wait_until([&] { return cell(window, 1, statistic_column::extended) == "1"; }));
    rig.stop();
    EXPECT_EQ(cell(window, 1, statistic_column::standard), "2");
    EXPECT_EQ(cell(window, 1, statistic_column::bus_status), "ACTIVE");

    ASSERT_TRUE(rig.start());
    EXPECT_EQ(cell(window, 1, statistic_column::standard), "-");
}

TEST_F(Statistics, ShowsTheLatestValuesAfterAPause)
{
    auto& window = rig.open("Statistics");
    const auto deliver = [&](const char* name, auto value) {
        can.signal_list().find(name)->notify_consumers(ZelSignalValue(value));
        window.update_signals();
    };
    window.startup();
    deliver("Statistic.BusStatus", 1);
    deliver("Statistic.BusLoad", 12.5);
    window.pause_button()->click();
    deliver("Statistic.BusStatus", 7);
    EXPECT_EQ(cell(window, 0, statistic_column::bus_status), "PASSIVE");
    EXPECT_EQ(cell(window, 0, statistic_column::bus_load), "12.5");

    window.pause_button()->click();
    window.update_signals();
    EXPECT_EQ(cell(window, 0, statistic_column::bus_status), "7");
}

TEST_F(Statistics, RestoresAnyColumnOrder)
{
    auto& window = rig.load("[Statistics]\ncol_index_name = 2\ncol_index_busstatus = 3\ncol_index_busload = 1\n"
                            "col_index_rate = 0\ncol_index_info = 10\ncol_width_rate = 133\n");
    const QHeaderView& header = *child<QTreeWidget>(rig.reopen(window)).header();
    std::vector<int> positions;
    for (int column = 0; column < header.count(); ++column)
        positions.push_back(header.visualIndex(column));
    EXPECT_THAT(positions, testing::ElementsAre(2, 3, 1, 0, 4, 5, 6, 7, 8, 9));
    EXPECT_EQ(header.sectionSize(statistic_column::rate), 133);
}

} // namespace
