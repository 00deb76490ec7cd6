/*
 * Compares what the graph window has on the screen after scrolling and partial repaints with a
 * fresh paint from grab(), and checks single pixels to see how curves are drawn. GraphPainting
 * supplies both views, and GraphOnline runs the long scrolling test once for each signal mode.
 * Expected positions come from pixel(), which turns a time and a value into a point for a signal.
 * The last tests send screenshots through the scripted prompts, which have to be filled before the
 * action that asks for them.
 */
#include "support/files.h"
#include "support/gui.h"
#include "widgets/graph/graph_fixture.h"
#include "widgets/graph/graph_legend.h"

#include <QClipboard>
#include <QImageReader>
#include <QScreen>

namespace {

// Brings a screen grab, a widget grab and a loaded file to one pixel format, since QImage counts
// images of different formats as unequal. The alpha channel drops out of the comparison as well.
QImage image_of(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts instead of returning a bool, so a failure tells how much differs. QRect::bottom() and
// right() still belong to the rectangle, hence the <= in both loops. The area has to lie within
// both images.
int differing_pixels(const QImage& first, const QImage& second, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += first.pixel(x, y) != second.pixel(x, y) ? 1 : 0;
    }
    return count;
}

class GraphPainting : public GraphFixture {
protected:
    /// What the scrolling and the partial repaints have left on the screen; `grab` would paint afresh.
    QImage screen()
    {
        // Pending updates are delivered first; otherwise the grab could show the state before the
        // last change.
        QApplication::sendPostedEvents();
        return image_of(graph.screen()->grabWindow(graph.winId()));
    }

    // Paints afresh on every call, so it tells how a curve is drawn but nothing about what
    // scrolling left behind.
    bool shows(const QGraphSignal& signal, const QPoint& point)
    {
        return graph.grab().toImage().pixel(point) == signal.color().rgb();
    }
};

class GraphOnline : public GraphPainting, public testing::WithParamInterface<QGraphSignalMode> {};

} // namespace

TEST_P(GraphOnline, ScrolledCurvesStandWhereAFreshPaintPutsThem)
{
    VectorSignal& sine = add("sine");
    VectorSignal& square = add("square");
    square.set_draw_mode(QGraphDrawMode::digital);
    graph.set_signal_mode(GetParam());
    graph.toggle_region_selection(&sine);
    graph.set_online(true);

    QGraphXAxis& axis = *graph.x_axis();
    const auto sine_at = [](double time) { return 6 * std::sin(time); };
    const auto square_at = [](double time) { return std::fmod(time, 4) < 2 ? 8.5 : -8.5; };
    double time = 0;
    int comparisons = 0;
    // Ends by distance, not by tick count: the lower end of the time axis has to move past 2300
    // pixels' worth of time.
    for (int tick = 0; axis.lower() < 2300 * axis.time_per_pixel(); ++tick) {
        time = tick * 0.07;
        sine.record(time, sine_at(time));
        // The square wave gets only every fifth tick, one sample per 0.35 of time, so the two
        // curves end at different times while scrolling.
        if (tick % 5 == 0)
            square.record(time, square_at(time));
        // The graph moves only by what the newest sample overshoots the right end; until the curve
        // gets there the step is 0.
        graph.scroll_time(std::max(time - axis.upper(), 0.0));
        QApplication::processEvents();

        // 97 leaves a remainder of 2 when divided by 5, so successive comparisons fall on
        // different distances from the last square sample.
        if (tick % 97 == 0) {
            // At the left edge a fresh paint lets the curves enter instead of continuing them.
            const QRect area = graph.rect().adjusted(axis.geometry().left() + 30, 0, 0, 0);
            EXPECT_EQ(differing_pixels(screen(), image_of(graph.grab()), area), 0) << "at " << time;
            // Only comparisons made with a scrolled picture count. The check after the loop then
            // fails if nearly all of them saw an unscrolled one.
            comparisons += axis.scrolled_pixels() > 0 ? 1 : 0;
        }
    }
    EXPECT_GE(comparisons, 4);

    const QImage shown = screen();
    // Rounds down to a tick at which both signals got a sample: 1234 / 5 * 5 gives 1230. A
    // quotient that falls just below a whole number leads to an earlier multiple of 5, which was
    // recorded too.
    const int last_tick = static_cast<int>(time / 0.07) / 5 * 5;
    for (int tick = last_tick - 100; tick < last_tick; tick += 5) {
        const double at = tick * 0.07;
        const QRgb on_sine = shown.pixel(pixel(sine, at, sine_at(at)));
        // A digital curve jumps at the earlier of two samples, and this vertical edge can cover
        // the sine there. At 1.75 the square is 8.5 and at 2.10 it is -8.5, so at 1.75 the
        // square's colour is accepted as well.
        const bool crossed_by_edge = square_at(at) != square_at(at + 0.35);
        EXPECT_TRUE(on_sine == sine.color().rgb() || (crossed_by_edge && on_sine == square.color().rgb())) << at;
        EXPECT_EQ(shown.pixel(pixel(square, at, square_at(at))), square.color().rgb()) << at;
    }

    const test_support::TempDir folder;
    prompts.files = {{folder.filePath("plot.png")}};
    choose("Screenshot to File");
    // PNG is lossless, so the file has to match pixel by pixel.
    EXPECT_EQ(image_of(QPixmap(folder.filePath("plot.png"))), image_of(graph.grab()));
    test_support::screenshot(graph, QString("graph_mode_%1").arg(static_cast<int>(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(SignalModes, GraphOnline, testing::ValuesIn(all_signal_modes));

TEST_F(GraphPainting, DrawModesJoinAndMarkSamples)
{
    // The first two samples have the same value, so a line joining them runs level into the sample
    // at 2.
    VectorSignal& signal = add("a", {{-1, 3}, {2, 3}, {6, 7}});
    const QPoint first = pixel(signal, 2, 3);
    const QPoint second = pixel(signal, 6, 7);
    // The flags name the places that must have the curve's colour: left of the sample at 2,
    // halfway on the straight join, halfway at the height of the later sample, just right of the
    // last sample, and below the last sample at value 1.
    const struct {
        QGraphDrawMode mode;
        bool entry, slope, step, marker, bar;
    } cases[] = {
        {QGraphDrawMode::none, true, true, false, false, false},
        {QGraphDrawMode::continuous_line, true, true, false, false, false},
        {QGraphDrawMode::connect_samples, true, true, false, true, false},
        {QGraphDrawMode::digital, true, false, true, true, false},
        {QGraphDrawMode::bars, false, false, false, false, true},
        {QGraphDrawMode::dots, false, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        graph.set_draw_mode_of_selected(c.mode);
        const QPoint middle = (first + second) / 2;
        EXPECT_EQ(shows(signal, first - QPoint(20, 0)), c.entry);
        // Halving the points rounds to whole pixels, so the sloping line may pass one pixel above
        // or below.
        EXPECT_EQ(shows(signal, middle) || shows(signal, middle - QPoint(0, 1)) || shows(signal, middle + QPoint(0, 1)),
                  c.slope);
        EXPECT_EQ(shows(signal, {middle.x(), second.y()}), c.step);
        EXPECT_EQ(shows(signal, second + QPoint(2, 0)), c.marker);
        EXPECT_EQ(shows(signal, pixel(signal, 6, 1)), c.bar);
        EXPECT_TRUE(shows(signal, second));
    }
}

TEST_F(GraphPainting, HugeSamplesLeaveThePlotOnTheirOwnSide)
{
    // Seen at this scale, the lines to and from 1e300 are vertical at times 2 and 5. They have to
    // leave through the top; a pixel coordinate that overflowed could change sign and send them
    // down, which the check at -9 would catch.
    VectorSignal& signal = add("a", {{2, 0}, {3, 1e300}, {4, 1e300}, {5, 0}});
    const auto shows_near = [&](const QPoint& point) {
        return shows(signal, point) || shows(signal, point + QPoint(1, 0)) || shows(signal, point - QPoint(1, 0));
    };
    EXPECT_TRUE(shows_near(pixel(signal, 2, 9)));
    EXPECT_TRUE(shows_near(pixel(signal, 5, 9)));
    EXPECT_FALSE(shows_near(pixel(signal, 2, -9)));
}

TEST_F(GraphPainting, LinesOfEverySlopeHaveNoGapsAndStayThin)
{
    graph.set_grid(false);
    for (const double end_time : {1.001, 1.02, 1.1, 4.0, 9.0}) {
        for (const double end_value : {-9.0, 0.2, 9.0}) {
            graph.delete_all_signals();
            const VectorSignal& signal = add("a", {{0.98, 0}, {end_time, end_value}});
            const QImage image = image_of(graph.grab());
            QImage without_line = image;
            without_line.fill(graph.background_color());

            const QPoint way = pixel(signal, end_time, end_value) - pixel(signal, 0.98, 0);
            // With the grid off, only the line differs from the background. A thin line without
            // gaps has one pixel per step along its longer direction: 30 across and 12 up make 31
            // pixels.
            EXPECT_EQ(differing_pixels(image, without_line, signal.geometry()),
                      std::max(way.x(), std::abs(way.y())) + 1)
                << end_time << " " << end_value;
        }
    }
}

TEST_F(GraphPainting, TheLastOfHundredsOfCurvesLiesOnTop)
{
    for (int index = 0; index < 260; ++index)
        add_level("below", 3);
    VectorSignal& last = add_level("last", 3);
    // All curves lie at the same level, so this colour tells whether the last one covers the
    // others.
    graph.set_signal_color(&last, QColor(1, 2, 3));
    EXPECT_TRUE(shows(last, pixel(last, 5, 3)));
}

TEST_F(GraphPainting, DraggingLeavesNoTraces)
{
    VectorSignal& signal = add("a", {{0, -5}, {9, 5}});
    add_level("b", 7);
    const auto is_clean = [&] {
        // The screen is read before the fresh paint, so it holds just what the drag left.
        const QImage shown = screen();
        return shown == image_of(graph.grab());
    };

    drag({200, 100}, {300, 200});
    EXPECT_TRUE(is_clean());
    drag({250, 150}, {400, 120});
    EXPECT_TRUE(is_clean());
    drag(graph.common_y_axis()->centre(), graph.common_y_axis()->centre() + QPoint(0, 33));
    EXPECT_TRUE(is_clean());
    click(signal.legend()->centre());
    graph.set_cursor_mode(true);
    // The image is dropped; the call delivers the posted events, so the cursors are up to date
    // before the drag begins.
    screen();
    drag(pixel(signal, 10.0 / 3, 0), {150, 50});
    EXPECT_TRUE(is_clean());
    test_support::screenshot(graph, "graph_cursors");
}

TEST_F(GraphPainting, ScreenshotFormatFollowsTheName)
{
    const test_support::TempDir folder;
    const struct {
        const char* typed;
        const char* saved;
        // A known suffix counts in any case. A missing or unknown one gets .bmp appended, not
        // replaced, so c.xyz becomes c.xyz.bmp.
        const char* format;
    } cases[] = {{"a.PNG", "a.PNG", "png"}, {"b", "b.bmp", "bmp"}, {"c.xyz", "c.xyz.bmp", "bmp"}};
    for (const auto& c : cases) {
        prompts.files = {{folder.filePath(c.typed)}};
        graph.make_screenshot_file();
        EXPECT_EQ(QImageReader::imageFormat(folder.filePath(c.saved)), c.format);
    }
    EXPECT_TRUE(prompts.messages.empty());

    // The last saved name is proposed for the next prompt. After a prompt that yields no file, the
    // one that follows starts empty.
    graph.make_screenshot_file();
    EXPECT_EQ(prompts.file_prompts.back().start_path, folder.filePath("c.xyz.bmp"));
    graph.make_screenshot_file();
    EXPECT_EQ(prompts.file_prompts.back().start_path, "");

    choose("Screenshot to Clipboard");
    EXPECT_EQ(image_of(QApplication::clipboard()->pixmap()), image_of(graph.grab()));
}

TEST_F(GraphPainting, ScreenshotAsksBeforeOverwritingAndReportsFailure)
{
    const test_support::TempDir folder;
    folder.write("plot.bmp", "precious");
    // The typed name has no suffix, so the question about overwriting must concern the completed
    // name plot.bmp. The folder of the third name is never created, which makes the writing fail.
    prompts.files = {{folder.filePath("plot")}, {folder.filePath("plot")}, {folder.filePath("missing/plot.png")}};
    // The first answer keeps the old file and the second lets it be replaced, as the contents
    // show: "BM" opens every BMP file.
    prompts.buttons = {1, 0};

    graph.make_screenshot_file();
    EXPECT_EQ(folder.read("plot.bmp"), "precious");
    graph.make_screenshot_file();
    EXPECT_TRUE(folder.read("plot.bmp").startsWith("BM"));
    graph.make_screenshot_file();
    EXPECT_EQ(prompts.messages.back().text, "Writing of file '" + folder.filePath("missing/plot.png") + "' failed.");
}
