/*
 * Works a visible graph with the mouse and checks selection, the rubber band, dragging and scaling
 * of axes, and the cursors. Points come from pixel() or from the centre of a part on the graph, so
 * the tests hold for other layouts; fixed points are used where only the distance dragged counts
 * or any place on the curves will do. Many steps build on the state left by the step before,
 * including the undo stack. Some checks switch the graph online, where the user may no longer
 * change the time range.
 */
#include "support/gui.h"
#include "widgets/graph/graph_crossing.h"
#include "widgets/graph/graph_fixture.h"
#include "widgets/graph/graph_legend.h"
#include "widgets/graph/graph_rubber.h"

#include <QUndoStack>

namespace {

class GraphMouse : public GraphFixture {
protected:
    // A delta of 120 is one notch of a common wheel.
    void turn_wheel(const QPoint& at, int delta, Qt::KeyboardModifiers modifiers = {})
    {
        QWheelEvent event(at, at, {}, {0, delta}, {}, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&graph, &event);
    }
};

} // namespace

TEST_F(GraphMouse, ClicksSelectTheCurveCloseBy)
{
    VectorSignal& high = add_level("high", 5);
    VectorSignal& low = add_level("low", -5);
    const QPoint on_high = pixel(high, 5, 5);
    const QPoint on_low = pixel(low, 5, -5);
    // Each row starts with the selection that the row above left. Ten pixels from a curve still
    // hit it and twenty miss. Control adds or removes one curve, the legend selects all of them, a
    // plain click keeps only the one hit, and a miss clears the selection.
    const struct {
        QPoint at;
        Qt::KeyboardModifier modifier;
        std::vector<QGraphSignal*> selected;
    } steps[] = {
        {on_high + QPoint(0, 10), Qt::NoModifier, {&high}},
        {on_high, Qt::NoModifier, {&high}},
        {on_low, Qt::ControlModifier, {&high, &low}},
        {on_high, Qt::ControlModifier, {&low}},
        {high.legend()->centre(), Qt::NoModifier, {&high, &low}},
        {on_high, Qt::NoModifier, {&high}},
        {on_high + QPoint(0, 20), Qt::NoModifier, {}},
    };
    for (const auto& step : steps) {
        click(step.at, step.modifier);
        EXPECT_EQ(graph.selected_curves(), step.selected) << "step " << &step - steps;
    }
}

TEST_F(GraphMouse, RubberBandZoomsBothAxesAsOneStep)
{
    for (const QGraphSignalMode mode : all_signal_modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        // The level of -8 keeps the curve away from the band, which covers -2 to 4.
        VectorSignal& signal = add_level("a", -8);
        graph.set_signal_mode(mode);
        // The band is pulled from right to left and upwards, so its corners have to be sorted
        // before they become a range. The double click inside it then applies the zoom.
        drag(pixel(signal, 6, -2), pixel(signal, 2, 4));
        double_click(pixel(signal, 4, 0));

        EXPECT_FALSE(graph.rubber()->is_visible());
        EXPECT_NEAR(graph.x_axis()->lower(), 2, 0.05);
        EXPECT_NEAR(graph.x_axis()->upper(), 6, 0.05);
        EXPECT_NEAR(signal.y_axis()->lower(), -2, 0.1);
        EXPECT_NEAR(signal.y_axis()->upper(), 4, 0.1);

        // One undo must bring back both axes.
        graph.undo_stack()->undo();
        EXPECT_EQ(graph.x_axis()->range(), (QGraphRange{10, 0}));
        EXPECT_EQ(signal.y_axis()->range(), (QGraphRange{10, -10}));
        graph.remove_signal(&signal);
    }
}

TEST_F(GraphMouse, RubberBandNeedsASizeAndStaysOnItsCurve)
{
    VectorSignal& signal = add("a");
    const QPoint start(200, 100);
    // Both sides have to be long enough: 9 by 9 and 2 by 40 are dropped, 9 by 40 stays.
    const std::pair<QPoint, bool> cases[] = {{{9, 9}, false}, {{2, 40}, false}, {{9, 40}, true}};
    for (const auto& [size, stays] : cases) {
        drag(start, start + size);
        EXPECT_EQ(graph.rubber()->is_visible(), stays) << size.x() << " x " << size.y();
    }
    // The drag ends far outside the window, and the band stops in the corner of the curve's area.
    drag(graph.rubber()->centre(), {2000, -500});
    EXPECT_EQ(graph.rubber()->geometry().topRight(), signal.geometry().topRight());

    graph.set_online(true);
    graph.remove_signal(&signal);
    add("added online");
    drag(start, start + QPoint(50, 50));
    EXPECT_FALSE(graph.rubber()->is_visible());
}

TEST_F(GraphMouse, NothingRefersToARemovedSignal)
{
    // Before the signal goes, this collects what can refer to it: an applied zoom on the undo
    // stack, a second band left open, a cursor, and a mouse button pressed on its own axis.
    graph.set_signal_mode(QGraphSignalMode::separate);
    VectorSignal& signal = add_level("a", 0);
    drag({200, 50}, {300, 100});
    double_click({250, 75});
    drag({200, 50}, {300, 100});
    graph.set_cursor_mode(true);
    const QPoint on_axis = signal.y_axis()->centre();
    move_mouse(on_axis);
    QTest::mousePress(&graph, Qt::LeftButton, {}, on_axis);

    graph.remove_signal(&signal);
    EXPECT_FALSE(graph.rubber()->is_visible());
    EXPECT_EQ(graph.current_region(), nullptr);
    EXPECT_EQ(graph.crossing(0)->y_axis(), nullptr);

    // Finishes the drag on an axis that is gone. The undo step also concerns the time axis, and
    // that half must still work.
    move_mouse(on_axis + QPoint(0, 20), Qt::LeftButton);
    QTest::mouseRelease(&graph, Qt::LeftButton, {}, on_axis);
    graph.undo_stack()->undo();
    EXPECT_EQ(graph.x_axis()->range(), (QGraphRange{10, 0}));
    // From here on the calls have no checks of their own; they have to run without touching the
    // removed signal.
    graph.undo_stack()->redo();
    move_mouse({250, 75});
    drag(graph.crossing(0)->centre(), {250, 75});
    double_click({260, 90});
    graph.grab();
}

TEST_F(GraphMouse, DraggingAnAxisTakesTheCurvesAlong)
{
    VectorSignal& signal = add("a");
    QGraphXAxis& x = *graph.x_axis();
    QGraphYAxis& y = *graph.common_y_axis();
    const QPoint before = pixel(signal, 5, 0);

    move_mouse(x.centre());
    EXPECT_EQ(graph.cursor().shape(), Qt::SizeHorCursor);
    drag(x.centre(), x.centre() + QPoint(40, 0));
    // Dragging the time axis takes effect a little later, so the test waits for the range to
    // change.
    ASSERT_TRUE(test_support::wait_until([&] { return x.lower() != 0; }));
    EXPECT_EQ(pixel(signal, 5, 0).x(), before.x() + 40);
    drag(y.centre(), y.centre() + QPoint(0, 30));
    EXPECT_NEAR(pixel(signal, 5, 0).y(), before.y() + 30, 1);
    // Each drag makes one undo step, however many moves it had.
    EXPECT_EQ(graph.undo_stack()->count(), 2);

    // With Control a drag scales instead of moving, so the widths grow from 20 and 10.
    drag(y.centre(), y.centre() - QPoint(0, 30), Qt::ControlModifier);
    drag(x.centre(), x.centre() - QPoint(30, 0), Qt::ControlModifier);
    EXPECT_GT(y.range_width(), 21);
    EXPECT_GT(x.range_width(), 10.5);

    graph.set_online(true);
    const QGraphRange online_range = x.range();
    drag(x.centre(), x.centre() + QPoint(40, 0));
    // Called directly, so that a scroll still pending from the drag would show up now rather than
    // after the comparison.
    x.deferred_scroll();
    turn_wheel(x.centre(), 120, Qt::ControlModifier);
    EXPECT_EQ(x.range(), online_range);
}

TEST_F(GraphMouse, WheelScrollsAndScalesByWholeNotches)
{
    QGraphYAxis& y = *graph.common_y_axis();
    // Half a notch changes nothing. A whole one moves the axis by a twentieth of its width, from
    // -10 to -9, and with Control it scales by a tenth, from 20 to 22.
    turn_wheel(y.centre(), 60);
    EXPECT_FALSE(graph.undo_stack()->canUndo());
    turn_wheel(y.centre(), -120);
    EXPECT_NEAR(y.lower(), -9, 0.1);
    turn_wheel(y.centre(), 120, Qt::ControlModifier);
    EXPECT_NEAR(y.range_width(), 22, 0.2);
    // Taking off a tenth of 22 fifteen times over would pass zero, so each notch has to work on
    // the width that is left.
    turn_wheel(y.centre(), -120 * 15, Qt::ControlModifier);
    EXPECT_GT(y.range_width(), 0);
}

TEST_F(GraphMouse, CursorsReadWhereTheyStandAndSnapToCurves)
{
    VectorSignal& signal = add_level("a", 6);
    choose("Cursor Mode");
    QGraphCrossing& crossing = *graph.crossing(0);
    // The two cursors start at one third and two thirds of the area. Over -10 to 10 that gives the
    // second one a value of -10 + 20 * 2 / 3 = 3.33.
    EXPECT_NEAR(crossing.x_value(), 10.0 / 3, 0.02);
    EXPECT_NEAR(graph.crossing(1)->y_value(), 10.0 / 3, 0.1);

    // Gripping the vertical line away from the crossing moves only the time; the value stays
    // although the mouse ends at another height.
    drag({crossing.centre().x(), 20}, {pixel(signal, 2, 0).x(), 60});
    EXPECT_NEAR(crossing.x_value(), 2, 0.02);
    EXPECT_NEAR(crossing.y_value(), -10.0 / 3, 0.1);
    const QString text = graph.legend_lines().front()->value_text();
    // The differences run from the first cursor to the second: 6.67 - 2 = 4.67 and 3.33 + 3.33 =
    // 6.67. The time may read 1.99 because it comes from a whole pixel.
    EXPECT_TRUE(text.contains(QRegExp(R"(^: x= +(2|1\.99), y= +-3\.\d+, dx= +4\.\d+, dy= +6\.\d+$)")))
        << qPrintable(text);

    // The double click makes the cursor snap to curves: dragged to the value 0, it lands on the
    // curve at 6.
    double_click(crossing.centre());
    drag(crossing.centre(), pixel(signal, 5, 0));
    EXPECT_EQ(crossing.centre(), pixel(signal, 5, 6));

    // Resizing keeps the cursor's time. Zooming keeps its place on the screen instead, so half way
    // across now reads 105.
    graph.resize(500, 300);
    EXPECT_NEAR(crossing.x_value(), 5, 0.05);
    graph.x_axis()->zoom_to(110, 100, "zoom");
    EXPECT_NEAR(crossing.x_value(), 105, 0.05);
}
