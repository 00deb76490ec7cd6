/*
 * Checks the message logs: lines may come from several threads, are numbered and stored, and are
 * drawn or copied by the display. Most tests call add_line and let the display fetch the new
 * lines, either with update_from_store or by waiting while the event loop runs. They then read the
 * clipboard, the grabbed pixels or the tool tip. The last test covers a log whose tab is removed
 * and created again while another thread writes.
 */
#include "core/packets/packet_display.h"
#include "core/sys_log.h"
#include "support/fake_prompts.h"
#include "support/gui.h"
#include "support/window_rig.h"

#include <QClipboard>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>

#include <thread>

using namespace test_support;

namespace {

class RtLog : public testing::Test {
protected:
    RtLog()
    {
        log.set_column_count(1);
        log.set_column(0, "Message", "Output Message", 250);
        // The column settings are made first and then put into effect together.
        log.apply_format();
        log.resize(900, 200);
    }

    QStringList copied_lines()
    {
        FakePrompts prompts;
        prompts.menu_choices = {"Copy All Messages to Clipboard"};
        emit log.display().show_context_menu({});
        // Each copied line ends with a line break, so the empty piece after the last one is left
        // out.
        return QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    }

    bool shows_red()
    {
        // Fetches waiting lines first, as the picture would otherwise show an older state.
        log.display().update_from_store();
        const QImage image = log.display().viewport()->grab().toImage();
        // Reads the image as one run of 32-bit pixels, which holds for image formats of that
        // depth, whose rows have no padding. The limits leave room for the blended edges of
        // letters.
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constBits());
        return std::any_of(pixels, pixels + image.width() * image.height(),
                           [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; });
    }

    ZelRtLog log{nullptr, "rt_log"};
};

} // namespace

TEST_F(RtLog, KeepsTheNewestLinesOfSeveralThreadsInOrder)
{
    log.show();
    {
        const auto print = [this] {
            for (int count = 0; count < 30000; ++count)
                log.add_line(0, {"tick\n"});
        };
        const std::jthread first(print), second(print);
        // The total also counts lines already pushed out, so it reaches 2 * 30000 although fewer
        // are kept. Waiting here lets the display collect while both threads print.
        ASSERT_TRUE(wait_until([&] { return log.display().lines().total_lines() == 60000; }));
    }
    const QScrollBar& rows = *log.display().verticalScrollBar();
    // The view has followed the newest line.
    EXPECT_EQ(rows.value(), rows.maximum());

    const QStringList lines = copied_lines();
    ASSERT_EQ(lines.size(), 50000);
    // Of 60000 lines the newest 50000 remain, so the numbers run from 10001 without a gap or a
    // swap. The time between the tabs is empty without a wheel, and the line break has become a
    // space.
    for (int counter = 10001; const QString& line : lines)
        ASSERT_EQ(line, QString("%1\t\ttick ").arg(counter++, 9));
}

TEST_F(RtLog, StampsLinesWhileItHasAWheelAndCountsAnewAfterClearing)
{
    log.add_line(0, {"gone"});
    log.clear();
    const ZelTimerWheel wheel(1000, 83456);
    log.set_timer_wheel(&wheel);
    // The log has one column, so the second and third text are dropped. The number is 1 again
    // after the clearing, and the time comes from the wheel.
    log.add_line(0, {"one", "two", "three"});
    log.display().update_from_store();
    EXPECT_EQ(copied_lines(), QStringList("        1\t      83.456\tone"));
}

TEST_F(RtLog, DrawsWarningsInRed)
{
    log.show();
    log.add_line(0, {"System 1: Größe 温度\n"});
    // Makes sure that nothing else in the view is red, without which the check after the warning
    // would prove nothing.
    EXPECT_FALSE(shows_red());
    log.add_line(ZelRtLog::red_line, {"Warning in CAN 1: bus off\n"});
    EXPECT_TRUE(shows_red());
    screenshot(log, "rt_log");
}

TEST_F(RtLog, ALineThatIsCutOffShowsWholeInATip)
{
    log.show();
    // A hundred letters cannot fit into the column, and the angle bracket must reach the tip
    // escaped.
    log.add_line(0, {(std::string(100, 'x') + " a<b\n").c_str()});
    log.display().update_from_store();

    // Section 2 is the message column, after number and time; the point lies a little inside its
    // first row.
    const QPoint point(child<QHeaderView>(log).sectionViewportPosition(2) + 5, 2);
    QHelpEvent request(QEvent::ToolTip, point, log.mapToGlobal(point));
    QCoreApplication::sendEvent(log.display().viewport(), &request);
    EXPECT_EQ(QToolTip::text(), "<p>" + QString(100, 'x') + " a&lt;b</p>");
}

TEST_F(RtLog, RestoresItsColumnsWhateverInterfaceIsNamed)
{
    PnxConfig config;
    // The index is the place on screen: section 0 goes to place 2, 1 to 0 and 2 to 1, so the
    // header starts with section 1, then 2. Section 9 does not exist and is ignored, as is the
    // named interface.
    config.parse("[rt_log]\nsif=\"CAN1\"\nfont_size=12\ncol_params=( ( {section}0 {width}70 {index}2 ) "
                 "( {section}1 {width}90 {index}0 ) ( {section}2 {width}500 {index}1 ) ( {section}9 {index}-4 ) )\n");
    int changes = 0;
    QObject::connect(&log, &ZelRtLog::configuration_changed, [&] { ++changes; });
    log.read_configuration(config);

    auto& header = child<QHeaderView>(log);
    ASSERT_EQ(header.count(), 3);
    EXPECT_EQ(std::tuple(header.logicalIndex(0), header.logicalIndex(1), header.sectionSize(2)), std::tuple(1, 2, 500));
    EXPECT_EQ(log.display().font_size(), 12);
    // Reading a configuration must not report a change, while the resizing below, as by a user,
    // reports one.
    EXPECT_EQ(changes, 0);
    header.resizeSection(2, 400);
    EXPECT_EQ(changes, 1);
}

TEST(SysLog, TakesLinesFromAnotherThreadWhileItsTabComesAndGoes)
{
    ZelSysLog log("Plug-in");
    // Leaving the test asks this thread to stop and joins it before the log it writes to is
    // destroyed.
    const std::jthread writer([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            log.add_line({"a", "b"});
            std::this_thread::yield();
        }
    });

    WindowRig rig; // goes first, with the last tab
    QTabWidget& tabs = *rig.message_tabs();
    // Lines always carry two values while the log has one, two and then three columns, so both
    // surplus and missing values occur.
    for (int columns = 1; columns <= 3; ++columns) {
        log.remove_window();
        EXPECT_EQ(tabs.count(), 0);
        log.add_column("Column", "", 20);
        log.create_window();
        // A second call must not add another tab.
        log.create_window();
        ASSERT_EQ(tabs.count(), 1);
        // Fetched anew in each round, because the display before went with its tab.
        const ZelPacketLines& lines = child<ZelPacketDisplay>(tabs).lines();
        EXPECT_EQ(lines.format().column_count(), columns);
        EXPECT_TRUE(wait_until([&] { return lines.total_lines() > 0; }));
    }
    EXPECT_EQ(tabs.tabText(0), "Plug-in");
}
