/*
 * Tests how a graph axis picks its steps, writes its labels, guards its range and records changes
 * for undo. The first tests call the number helpers directly, and the rest use the axes of the
 * fixture's graph. Those axes start at 0 to 10 for the time and -10 to 10 for the values, and
 * these are the ranges that undoing returns to.
 */
#include "widgets/graph/graph_fixture.h"

#include <QUndoStack>

namespace {

using GraphAxis = GraphFixture;

constexpr double infinity = std::numeric_limits<double>::infinity();

// The indexes begin a full axis before the first tick, so the lists also show that tick_values()
// leaves out what lies off the axis: 0 to 10 with a step of 2.5 gives four labels, not eight.
QStringList labels(const QGraphYAxis& axis)
{
    QStringList texts;
    for (const double value : axis.tick_values(-axis.tick_count(), axis.tick_count() - 1))
        texts += axis.tick_label(value);
    return texts;
}

} // namespace

TEST(GraphScale, NiceStepRoundsUpToASimpleNumber)
{
    // A step that is already simple stays, as 0.2 does; others go up, 2.1 to 2.5 and 600 to 750. A
    // negative input counts by its size, and zero or infinity falls back to 1.
    const std::pair<double, double> cases[] = {{0.03, 0.05}, {7.6, 10},    {10, 10},   {0, 1},       {-3, 5},
                                               {2.1, 2.5},   {600, 750.0}, {0.2, 0.2}, {infinity, 1}};
    for (const auto& [input, step] : cases)
        EXPECT_DOUBLE_EQ(nice_step(input), step) << input;
}

TEST(GraphScale, NumberSizeCountsSignDigitsAndLeadingZeros)
{
    // The rows fit three characters plus the digits, plus one for a sign: -0.05 needs 3 + 2 + 1 =
    // 6 and 1234 needs 3 + 4 = 7. At most nine digits count, which limits 1e30 and 1e-30 to 12.
    const struct {
        double value;
        int characters;
        int decimals;
    } cases[] = {{0, 3, 0}, {-0.05, 6, 2}, {1234, 7, 0}, {0.1, 4, 1}, {1000, 7, 0}, {1e30, 12, 0}, {1e-30, 12, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(number_size(c.value).characters, c.characters);
        EXPECT_EQ(number_size(c.value).decimals, c.decimals);
    }
}

TEST_F(GraphAxis, LabelsShowTheStepExactly)
{
    const struct {
        double upper;
        double lower;
        const char* labels;
    } cases[] = {
        {10, 0, "0.0 2.5 5.0 7.5"},
        {1, -2, "-1.50 -0.75 0.00 0.75"},
        {-1000, -1000.003, "-1000.00275 -1000.00200 -1000.00125 -1000.00050"},
        {4e15, 0, "0 1.00000e+15 2.00000e+15 3.00000e+15"},
        {4e-15, 0, "0.000000000000 1.0000000e-15 2.0000000e-15 3.0000000e-15"},
    };
    QGraphYAxis axis(&graph, nullptr);
    // The height is given in lines of text, so the number of labels does not depend on the font.
    axis.set_geometry({0, 0, 50, 8 * graph.fontMetrics().height()});
    for (const auto& c : cases) {
        axis.set_range(c.upper, c.lower);
        EXPECT_EQ(labels(axis).join(' '), c.labels);
    }
}

TEST_F(GraphAxis, KeepsAUsableRange)
{
    // A reversed range, a NaN, an infinity or a width that overflows is refused, and the old 8 to
    // 4 stays. An empty range is widened both ways, 3 by 1 and -50 by 5. Tiny and huge ranges are
    // kept as long as their width is a finite number.
    const struct {
        QGraphRange given;
        QGraphRange result;
    } cases[] = {
        {{1, 2}, {8, 4}}, {{infinity, 0}, {8, 4}},  {{1.7e308, -1.7e308}, {8, 4}}, {{std::nan(""), 0}, {8, 4}},
        {{3, 3}, {4, 2}}, {{-50, -50}, {-45, -55}}, {{1e-320, 0}, {1e-320, 0}},    {{1.7e308, 0}, {1.7e308, 0}},
    };
    add("a", {{5, 5}, {6, 0}});
    for (QGraphAxis* axis : std::array<QGraphAxis*, 2>{graph.x_axis(), graph.common_y_axis()}) {
        for (const auto& c : cases) {
            // Every row starts from the same range, because a refused one leaves what was there
            // before.
            axis->set_range(8, 4);
            axis->zoom_to(c.given.upper, c.given.lower, "zoom");
            EXPECT_EQ(axis->range(), c.result) << c.given.upper;
            graph.grab();
        }
    }
}

TEST_F(GraphAxis, TimeTicksFollowTheDivisionWhileTheyFit)
{
    QGraphXAxis& axis = *graph.x_axis();
    axis.set_range(12, 2);
    // The lower end stays and the upper one becomes 2 + 5 * 0.01 = 2.05. Ticks count from the
    // lower end, so tick 1 is 2.01.
    axis.set_time_per_division(0.01, 5);
    EXPECT_DOUBLE_EQ(axis.upper(), 2.05);
    EXPECT_EQ(axis.tick_step(), 0.01);
    EXPECT_EQ(axis.tick_label(axis.tick_value(1)), "2.01");

    axis.set_range(0.3, 0);
    EXPECT_DOUBLE_EQ(axis.tick_step(), 0.05);

    // Ticks every 0.01 would be a hundred million here. The step has to grow, yet the ticks must
    // still reach the end of the axis.
    axis.set_range(1e6, 0);
    EXPECT_LE(axis.tick_count(), 30);
    EXPECT_GE(axis.tick_value(axis.tick_count()), 1e6);
}

TEST_F(GraphAxis, StepsOfOneAxisMergeAndTimeStepsExpireOnline)
{
    QGraphXAxis& x = *graph.x_axis();
    QGraphYAxis& y = *graph.common_y_axis();
    x.zoom_to(20, 10, "first");
    x.zoom_to(30, 20, "second");
    y.zoom_to(2, 1, "third");
    // Two zooms in a row on the time axis share one undo step, and the zoom of the other axis adds
    // the second. Undoing the shared step therefore goes back to the range before "first".
    EXPECT_EQ(graph.undo_stack()->count(), 2);

    graph.undo_stack()->setIndex(0);
    EXPECT_EQ(x.range(), (QGraphRange{10, 0}));

    graph.undo_stack()->setIndex(2);
    // Online, undoing no longer touches the time range, while the value axis still goes back.
    graph.set_online(true);
    graph.undo_stack()->setIndex(0);
    EXPECT_EQ(x.range(), (QGraphRange{30, 20}));
    EXPECT_EQ(y.range(), (QGraphRange{10, -10}));
}
