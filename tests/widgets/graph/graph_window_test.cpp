/*
 * Drives the graph window through its menu, mouse clicks and direct calls, then checks the
 * resulting state: axis ranges, legend texts, selection, layout and colours. Most tests share the
 * fixture's window and add signals whose samples are known. Ranges are written with the upper end
 * first. Dialog answers are queued in the prompts before the action that opens the dialog.
 */
#include "support/gui.h"
#include "widgets/graph/graph_fixture.h"
#include "widgets/graph/graph_legend.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>

using test_support::child;

using GraphWindow = GraphFixture;

TEST(GraphSampleRing, WrapsAroundAndRefusesToOverflow)
{
    // The capacity is the next power of two above the wanted count, so a request for exactly 128
    // already takes 256.
    EXPECT_EQ(QGraphSampleRing(127).capacity(), 128);
    EXPECT_EQ(QGraphSampleRing(128).capacity(), 256);

    QGraphSampleRing ring(3);
    // Fifteen values fit although only 3 were asked for; from the sixteenth on, append returns
    // false and the ring keeps what it has.
    for (int value = 0; value < 20; ++value)
        EXPECT_EQ(ring.append(value), value < 15);
    // Leaves 13 and 14. With 20 and 21 added, the ring holds four values at indexes 0 to 3, and
    // index 4 reads as 0. Dropping 100 of these four simply empties it.
    ring.drop_oldest(13);
    ring.append(20);
    ring.append(21);
    EXPECT_EQ(ring.value_at(0), 13);
    EXPECT_EQ(ring.value_at(3), 21);
    EXPECT_EQ(ring.value_at(4), 0);
    ring.drop_oldest(100);
    EXPECT_EQ(ring.count(), 0);
}

TEST_F(GraphWindow, ValueBetweenSamplesIsTheEarlierOne)
{
    // The NaN at 4 is passed over, so time 5 still gives the 4 from time 1. Before the first
    // sample and after the last one the value is 0.
    VectorSignal& signal = add("a", {{1, 4}, {4, std::nan("")}, {8, 7}});
    const std::pair<double, double> cases[] = {{-1, 0}, {0.5, 0}, {1, 4}, {5, 4}, {8, 7}, {9, 0}};
    for (const auto& [time, value] : cases)
        EXPECT_EQ(signal.value_at_time(time), value) << time;

    // A sample that the graph has scrolled past must still supply the value for later times.
    graph.scroll_time(2);
    EXPECT_EQ(signal.value_at_time(3), 4);
    graph.x_axis()->set_range(10.5, 6);
    graph.set_cursor_mode(true);
    EXPECT_EQ(signal.legend()->value_text(), ": y1=         4, y2=         0");
}

TEST_F(GraphWindow, FitIgnoresNonFiniteSamplesAndUndoesAsOneStep)
{
    VectorSignal& constant = add_level("constant", 50);
    // Only 3 and -2 are finite, so the infinities and the NaN must not widen the range.
    VectorSignal& broken = add("broken", {{1, std::nan("")}, {2, 3}, {3, HUGE_VAL}, {4, -2}, {5, -HUGE_VAL}});
    VectorSignal& empty = add("empty");
    empty.set_user_range(2, 1);

    choose("Fit all Signals");
    // The upper end comes from the constant, the lower from the finite samples of the other
    // signal.
    EXPECT_EQ(graph.common_y_axis()->range(), (QGraphRange{50, -2}));

    choose("Separate Y-Axis");
    graph.fit();
    // A constant signal has no extent of its own, so it gets 5 on either side of its 50.
    EXPECT_EQ(constant.y_axis()->range(), (QGraphRange{55, 45}));
    EXPECT_EQ(broken.y_axis()->range(), (QGraphRange{3, -2}));
    // Without samples there is nothing to fit, and the range set by hand stays.
    EXPECT_EQ(empty.y_axis()->range(), (QGraphRange{2, 1}));
    graph.grab();

    // One undo takes back the fit of all the axes. The constant is at 10 to -10 again below,
    // because the second fit touches the selected signal only.
    graph.undo_action()->trigger();
    broken.set_selected(true);
    choose("Fit selected Signal");
    EXPECT_EQ(constant.y_axis()->range(), (QGraphRange{10, -10}));
    EXPECT_EQ(broken.y_axis()->range(), (QGraphRange{3, -2}));
}

TEST_F(GraphWindow, SurvivesEverySizeWithAndWithoutSignals)
{
    graph.set_cursor_mode(true);
    for (const QGraphSignalMode mode : all_signal_modes) {
        graph.set_signal_mode(mode);
        for (int index = 0; index < 33; ++index)
            add_level("level", index);
        // The 33rd signal has the first one's colour again: colours repeat instead of running out.
        EXPECT_EQ(graph.curves().back()->color(), graph.curves().front()->color());
        // The large size comes last, so the width check below shows that the layout recovers from
        // a window of one pixel.
        for (const QSize size : {QSize(1, 1), QSize(30, 400), QSize(700, 20), QSize(700, 400)}) {
            graph.resize(size);
            graph.scroll_time(0.5);
            graph.grab();
        }
        choose("Delete all Signals");
        EXPECT_TRUE(graph.curves().empty());
        graph.fit();
        graph.grab();
        EXPECT_GT(graph.x_axis()->geometry().width(), 500);
    }
}

TEST_F(GraphWindow, SignalLinesGiveWayWhenTheLegendWouldTakeHalfTheHeight)
{
    for (int index = 0; index < 3; ++index)
        add("a");
    const QPoint first_line = graph.curves().front()->legend()->centre();
    EXPECT_EQ(graph.region_at(first_line), graph.curves().front()->legend());

    for (int index = 0; index < 20; ++index)
        add("b");
    // With 23 signals their legend lines are gone and the time axis reaches the bottom of the
    // window. Lines that belong to no signal keep their place, even in cursor mode.
    EXPECT_EQ(graph.x_axis()->geometry().bottom(), graph.height() - 1);
    graph.set_cursor_mode(true);
    for (const QGraphLegend* line : graph.legend_lines())
        EXPECT_EQ(line->is_placed(), line->signal() == nullptr);
}

TEST_F(GraphWindow, SelectionOutlivesModeChangesAndShowsOverlappedAxes)
{
    VectorSignal& first = add("first");
    VectorSignal& second = add("second");
    second.set_selected(true);

    graph.set_signal_mode(QGraphSignalMode::overlapped);
    // When overlapped, only selected signals show their axis. A click on a legend line toggles the
    // selection, so the first click adds an axis and the later one removes it.
    EXPECT_EQ(graph.visible_y_axes(), std::vector{second.y_axis()});
    click(first.legend()->centre());
    EXPECT_EQ(graph.visible_y_axes().size(), 2U);
    EXPECT_EQ(first.geometry().left(), second.y_axis()->geometry().right() + 1);
    click(first.legend()->centre());

    graph.set_signal_mode(QGraphSignalMode::separate);
    EXPECT_TRUE(second.y_axis()->is_selected());
    EXPECT_LT(first.geometry().bottom(), second.geometry().top());

    // A double click on its axis switches the signal off. The legend line stays, and the other
    // signal takes over the height.
    double_click(first.y_axis()->centre());
    EXPECT_FALSE(first.is_visible());
    EXPECT_TRUE(first.legend()->is_visible());
    EXPECT_EQ(first.legend()->value_text(), "  OFF !!");
    EXPECT_GT(second.geometry().height(), 300);
}

TEST_F(GraphWindow, DrawModeAndColorApplyToTheSelection)
{
    VectorSignal& first = add("first");
    VectorSignal& second = add("second");
    second.set_selected(true);
    choose("Bars");
    prompts.colors = {Qt::cyan};
    choose("Set Color of selected Signals");

    EXPECT_EQ(graph.common_draw_mode(), QGraphDrawMode::bars);
    EXPECT_EQ(second.legend()->color(), Qt::cyan);
    EXPECT_EQ(first.color(), Qt::red);
    graph.deselect_all_regions();
    // With nothing selected, the mode is taken over the active signals. Here continuous line and
    // bars disagree, which gives none; once the second is inactive, the first decides alone.
    EXPECT_EQ(graph.common_draw_mode(), QGraphDrawMode::none);
    graph.set_signal_active(&second, false);
    EXPECT_EQ(graph.common_draw_mode(), QGraphDrawMode::continuous_line);
}

TEST_F(GraphWindow, SignalDestructorMayRemoveAnotherSignal)
{
    auto window = std::make_unique<QGraphWindow>();
    // The round that deletes the window has to be the last, as the pointer is null afterwards.
    for (const bool delete_window : {false, true}) {
        VectorSignal& first = VectorSignal::add_to(*window, "first");
        VectorSignal::add_to(*window, "second");
        // The raw pointer is captured in advance: unique_ptr::reset clears its pointer before
        // deleting, so window.get() would return null inside the callback.
        first.on_destruction = [owner = window.get()] {
            for (QGraphSignal* other : owner->curves())
                owner->remove_signal(other);
        };
        if (delete_window) {
            window.reset();
        } else {
            window->delete_all_signals();
            EXPECT_TRUE(window->curves().empty());
        }
    }
}

TEST_F(GraphWindow, PropertiesDialogValidatesAndAppliesLimits)
{
    const test_support::CommaLocale locale;
    VectorSignal& signal = add_level("a", 5);
    add("b").set_user_range(20, 0);

    prompts.colors = {Qt::green};
    prompts.on_dialog = [](QDialog& dialog) {
        auto& minimum = child<QLineEdit>(dialog, "le_min");
        auto& ok = child<QPushButton>(dialog, "pb_ok");
        EXPECT_EQ(minimum.text(), "-10");
        EXPECT_FALSE(minimum.isEnabled());
        child<QCheckBox>(dialog, "cb_userdefined_limits").click();
        // 10 equals the upper limit and leaves an empty range, two texts are no numbers, and
        // -1e999 overflows a double.
        for (const char* text : {"10", "-", "", "-1e999"}) {
            minimum.setText(text);
            EXPECT_FALSE(ok.isEnabled()) << text;
        }
        minimum.clear();
        // Typed key by key, because setText bypasses a validator and would not show whether the
        // text can be entered.
        QTest::keyClicks(&minimum, "-0.5");
        child<QPushButton>(dialog, "pb_color").click();
        test_support::screenshot(dialog, "graph_signal_properties");
        ok.click();
    };
    double_click(pixel(signal, 5, 5));

    EXPECT_TRUE(signal.has_user_limits());
    EXPECT_EQ(signal.color(), Qt::green);
    EXPECT_EQ(graph.y_axis_by_id(signal.id())->range(), (QGraphRange{10, -0.5}));
    // The common axis covers both user ranges: 10 to -0.5 and 20 to 0 make 20 to -0.5.
    EXPECT_EQ(graph.common_y_axis()->range(), (QGraphRange{20, -0.5}));

    prompts.on_dialog = [&](QDialog& dialog) {
        // The signal goes away while its own dialog is open, so accepting must not touch it. Only
        // the range of "b" remains.
        graph.remove_signal(&signal);
        dialog.accept();
    };
    choose("a");
    EXPECT_EQ(graph.common_y_axis()->range(), (QGraphRange{20, 0}));
}
