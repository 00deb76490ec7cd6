/*
 * Tests the small parts of the main window by themselves, without a configuration or a
 * measurement. The layout and geometry functions are compared with worked-out rectangles, the line
 * assembler and the label with the text they give back, and the countdown through the signals it
 * sends while the event loop runs.
 */
#include "core/main_window/line_assembler.h"
#include "core/main_window/main_geometry.h"
#include "core/main_window/prefix_label.h"
#include "core/main_window/standard_layout.h"
#include "core/main_window/start_countdown.h"
#include "support/gui.h"

using namespace std::chrono_literals;

TEST(StandardLayout, StacksOrCascadesTheWindowsOfEachBox)
{
    // Frames are expected in the order of the types, not of their places on screen. In 1000 by
    // 600, Trace, Other and the empty type share the right half with 200 each, and CanSend lies
    // above Scope on the left with 300 each. Four Statistics windows cascade in steps of 25, which
    // leaves each a width of 500 - 3 * 25 = 425. A height of 605 is shared as 200, 200 and 205, so
    // the lowest window takes the remainder.
    const struct {
        QStringList types;
        QSize workspace;
        std::vector<QRect> frames;
    } cases[] = {
        {{}, {1000, 600}, {}},
        {{"Trace", "Scope", "Other", "CanSend", ""},
         {1000, 600},
         {{500, 0, 500, 200}, {0, 300, 500, 300}, {500, 200, 500, 200}, {0, 0, 500, 300}, {500, 400, 500, 200}}},
        {{"Statistics", "Statistics", "Statistics", "Statistics", "Trace"},
         {1000, 600},
         {{500, 0, 425, 75}, {525, 25, 425, 75}, {550, 50, 425, 75}, {575, 75, 425, 75}, {500, 120, 500, 480}}},
        {{"Tune", "Graphic", "CanSend"}, {301, 605}, {{0, 400, 200, 205}, {0, 200, 200, 200}, {0, 0, 200, 200}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(standard_layout_frames(c.types, c.workspace), c.frames) << qPrintable(c.types.join(' '));
}

TEST(MainGeometry, PullsAWindowOntoTheDesktopWithoutResizingIt)
{
    const QRect desktop(0, 0, 1024, 768);
    EXPECT_EQ(pull_onto_desktop({-30, 10, 800, 600}, desktop), QRect(20, 10, 800, 600));
    // The far edges end 20 short of the desktop size: 205 + 800 - 1 = 1004 = 1024 - 20, and 149 +
    // 600 - 1 = 748 = 768 - 20. The last window is too wide for that, and its left edge takes
    // precedence.
    EXPECT_EQ(pull_onto_desktop({3000, 2000, 800, 600}, desktop), QRect(205, 149, 800, 600));
    EXPECT_EQ(pull_onto_desktop({100, 0, 2000, 600}, desktop), QRect(20, 0, 2000, 600));
}

TEST(LineAssembler, HoldsPiecesBackUntilTheLineEndsOrGrowsTooLong)
{
    ZelLineAssembler lines;
    EXPECT_EQ(lines.append("a"), std::nullopt);
    EXPECT_EQ(lines.append(""), std::nullopt);
    EXPECT_EQ(lines.append("b\n"), "ab\n");
    // Exactly 1000 characters are still held back, and the next one releases them all. This also
    // shows that the finished line before has left the buffer empty.
    EXPECT_EQ(lines.append(QString(1000, 'x')), std::nullopt);
    EXPECT_EQ(lines.append("x"), QString(1001, 'x'));
}

TEST(PrefixLabel, ShowsTheEndOfALongTextAndEscapesIt)
{
    ZelPrefixLabel label("<nobr>File:</nobr>");
    label.resize(200, 20);
    label.set_text("a<b");
    EXPECT_EQ(label.text(), "<nobr>File:</nobr> <b>a&lt;b</b>");
    label.set_text(QString(200, 'x') + "/end.zel");
    EXPECT_THAT(label.text().toStdString(), testing::ContainsRegex(R"(<b>\.\.\.x+/end\.zel</b>)"));
    // Qt holds back the resize event of a hidden widget until it is shown, hence the show before
    // the check. The prefix uses up the 30 pixels, and nothing of the text remains.
    label.resize(30, 20);
    label.show();
    EXPECT_EQ(label.text(), "<nobr>File:</nobr> <b></b>");
}

TEST(StartCountdown, LimitsTheDelayAndReportsEachStepButTheLast)
{
    ZelStartCountdown countdown;
    QStringList lines;
    bool elapsed = false;
    QObject::connect(&countdown, &ZelStartCountdown::progress, [&](const QString& line) { lines.append(line); });
    QObject::connect(&countdown, &ZelStartCountdown::elapsed, [&] { elapsed = true; });

    // The delay is cut to 3600 seconds, and the second start replaces the first. That one reports
    // 2 and then 1 second, and at zero just elapsed is sent.
    countdown.start(5000s, 5s);
    countdown.start(2s, 1s);
    ASSERT_TRUE(test_support::wait_until([&] { return elapsed; }));
    EXPECT_EQ(lines,
              QStringList({"Starting measurement in 3600 seconds ....\n", "Starting measurement in 2 seconds ....\n",
                           "Remaining time until start of measurement: 1 seconds ....\n"}));
}
