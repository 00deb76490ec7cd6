/*
 * Tests the scale that the gauges share, from choosing a step to placing labels, and then how each
 * gauge turns a value into pixels. The scale tests read the labels and the step, where a step of 0
 * means that no scale is drawn. The others lay out a gauge at a fixed size and look for the colour
 * of its indicator, so the expected pixels follow from that size, the range and the value. Extreme
 * ranges run through all of them, because painting must end whatever numbers are set.
 */
#include "widgets/gauges/bar.h"
#include "widgets/gauges/compass.h"
#include "widgets/gauges/horizont.h"
#include "widgets/gauges/tacho.h"
#include "widgets/gauges/xy_indicator.h"

#include "probe.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString label_texts(const QtScale& gauge)
{
    QStringList texts;
    for (const ScaleLabel& label : gauge.labels())
        texts << label.text;
    return texts.join(' ');
}

TEST(ScaleRaster, ChoosesTheStepClosestToTheTarget)
{
    // 37 to 137 in 5 steps gives 100 / 5 = 20. The origin is a multiple of the step, cut towards
    // zero: 37 goes to 20, and -13 with a step of 1000 goes to 0. An empty range gets a step of 1.
    // A width that overflows a double, or a NaN, gives a step of 0.
    const struct {
        double min, max;
        int target;
        double origin, step;
    } cases[] = {
        {-10, 10, 40, -10, 1},   {-10, 10, 10, -10, 2},         {-10, 10, 2, -10, 10},
        {-13, 8000, 8, 0, 1000}, {37, 137, 5, 20, 20},          {0, 0.5, 10, 0, 0.05},
        {5, 5, 10, 5, 1},        {-1.7e308, 1.7e308, 40, 0, 0}, {0, NAN, 40, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " in " << c.target);
        const ScaleRaster raster = ScaleRaster::fitting(c.min, c.max, c.target);
        EXPECT_DOUBLE_EQ(raster.origin, c.origin);
        EXPECT_DOUBLE_EQ(raster.step, c.step);
    }
}

TEST(Scale, LabelsCarryTheDecimalsOfTheStep)
{
    // Labels lie at whole steps from the origin, even when it is outside the range: 100 - 12 * 8 =
    // 4, then 12 and 20. Decimals stop at six. A step that would give 2001 labels is dropped, and
    // so is 0.5 at 1e16, where neighbouring doubles are 2 apart and adding it changes nothing.
    const struct {
        double min, max, origin, step;
        const char* labels;
    } cases[] = {
        {0, 1, 0, 0.25, "0.00 0.25 0.50 0.75 1.00"},
        {-0.3, 0.3, -0.3, 0.1, "-0.3 -0.2 -0.1 0.0 0.1 0.2 0.3"},
        {0, 0.15, 0, 0.07, "0.00 0.07 0.14"},
        {0, 1e-7, 0, 1e-7, "0.000000 0.000000"},
        {3, 20, 100, 8, "4 12 20"},
        {0, 2000, 0, 1, ""},
        {1e16, 1e16 + 4, 1e16, 0.5, ""},
    };
    QtTacho tacho;
    for (const auto& c : cases) {
        tacho.setScale(c.origin, c.step);
        tacho.setRange(c.min, c.max);
        EXPECT_EQ(label_texts(tacho), QString(c.labels));
        // An empty list of labels stands for a scale that was given up, which reports a step of 0.
        EXPECT_EQ(tacho.scaleDist(), *c.labels ? c.step : 0.0);
    }
}

TEST(Scale, StepGrowsUntilTheLabelsAreApart)
{
    QtBar bar(nullptr, {}, {}, Qt::Horizontal);
    lay_out(bar, 2000, 60);
    EXPECT_EQ(bar.labels().size(), 21u);
    // Room for about three labels makes the step grow from 1 to 10. At 40 pixels no step fits and
    // the scale disappears.
    lay_out(bar, 3 * bar.fontMetrics().horizontalAdvance("  -10  ") + 10, 60);
    EXPECT_EQ(label_texts(bar).simplified(), "-10 0 10");
    lay_out(bar, 40, 60);
    EXPECT_EQ(bar.scaleDist(), 0.0);
    EXPECT_TRUE(bar.labels().empty());
}

TEST(Scale, UnusableNumbersDrawNoIndicator)
{
    QtTacho tacho;
    QtCompass compass;
    QtHorizont horizon;
    QtBar bar;
    QtXyIndicator xy;
    const std::pair<QtScale*, QColor> indicators[] = {
        {&tacho, Qt::red}, {&compass, QColor(Qt::red).lighter(120)}, {&horizon, Qt::blue}, {&bar, Qt::darkBlue},
        {&xy, Qt::red},
    };
    for (const auto& [gauge, color] : indicators) {
        SCOPED_TRACE(gauge->metaObject()->className());
        lay_out(*gauge, 200, 200);
        gauge->setValue(3);
        // Proves that the colour can be found at all; otherwise its absence below would mean
        // nothing.
        EXPECT_FALSE(extent_of(*gauge, color).isNull());
        gauge->setValue(NAN);
        EXPECT_TRUE(extent_of(*gauge, color).isNull());

        // The usable value comes back first, so that the empty range alone hides the indicator.
        // Only the dot of the XY indicator stays.
        gauge->setValue(3);
        gauge->setRange(3, 3);
        EXPECT_EQ(extent_of(*gauge, color).isNull(), gauge != &xy);

        // These must merely return.
        for (const double bound : {1.7e308, 1e300, 5e-324, double{INFINITY}, -1.0}) {
            // 1.7e308 makes a width that overflows to infinity, 5e-324 is the smallest positive
            // double, and -1.0 turns the range upside down.
            gauge->setRange(-bound, bound);
            gauge->grab();
        }
        // Walking from this origin to the range would take some 1e600 steps, a number that does
        // not fit a double.
        gauge->setScale(-1e300, 1e-300);
        gauge->grab();
        lay_out(*gauge, 1, 1);
    }
}

// A dial of 200 by 200 pixels with its centre at (100, 100). Angles run clockwise from nine
// o'clock, so the arc goes from the lower left (315) over the top to the lower right (585, that is
// 225). The value 50 lies half way, at 315 + 135 = 450, or 90: straight up.
struct Tacho : testing::Test {
    Tacho()
    {
        tacho.setArc(315, 270);
        tacho.setRange(0, 100);
        tacho.setValue(50);
        lay_out(tacho, 200, 200);
    }

    QtTacho tacho;
};

TEST_F(Tacho, NeedlePointsAtTheValue)
{
    EXPECT_EQ(picture_of(tacho).pixelColor(100, 70), Qt::red);
    tacho.setValue(100);
    // The end of the range points to the lower right, so the pixel lies on the diagonal through
    // the centre.
    EXPECT_EQ(picture_of(tacho).pixelColor(120, 120), Qt::red);
    EXPECT_NE(picture_of(tacho).pixelColor(100, 70), Qt::red);
}

TEST_F(Tacho, PictureTurnsInPlaceOfTheNeedle)
{
    test_support::TempDir dir;
    // Only the upper half of the picture is painted. With its middle on the dial's centre it
    // covers the rows 50 to 99, where the needle would be.
    tacho.setPictureFile(dir.write("needle.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="100">
        <rect width="10" height="50" fill="#ff00ff"/></svg>)"));
    EXPECT_EQ(extent_of(tacho, Qt::magenta), QRect(95, 50, 10, 50));
    EXPECT_TRUE(extent_of(tacho, Qt::red).isNull());

    // A third of the range is a third of 270 degrees, so the picture turns by 90 to the right.
    // Half the vertical scale shortens its painted part from 50 pixels to 25.
    tacho.setValue(50 + 100.0 / 3);
    tacho.setPictureVScale(0.5);
    EXPECT_EQ(extent_of(tacho, Qt::magenta), QRect(100, 95, 25, 10));

    tacho.setPictureFile(dir.filePath("missing.svg"));
    EXPECT_FALSE(extent_of(tacho, Qt::red).isNull());
}

TEST_F(Tacho, KeepsItsTicksWithoutLabels)
{
    tacho.enableLabels(false);
    lay_out(tacho, 300, 300);
    EXPECT_EQ(tacho.scaleDist(), 2.0);
    // With a step of 2, the value 50 falls on a tick, which stands straight above the centre just
    // outside the scale's radius.
    EXPECT_EQ(picture_of(tacho).pixelColor(150, 150 - tacho.dial().scale_radius - 4),
              tacho.palette().color(QPalette::WindowText));

    tacho.setRange(-1.7e308, 1.7e308);
    EXPECT_EQ(tacho.scaleDist(), 0.0);
}

TEST_F(Tacho, PartialArcsFillTheWidget)
{
    // The dial needs only the quarters its arc touches. 0 to 80 stays in the upper left one, so
    // the centre moves to the lower right corner and the radius is the full height. 0 to 90 also
    // touches the upper right one, which puts the centre in the middle of the lower edge with half
    // the width as radius.
    const struct {
        double start, size;
        QPoint centre;
        int radius;
    } cases[] = {
        {0, 80, {200, 120}, 120}, {0, 90, {100, 120}, 100}, {0, 180, {100, 60}, 60},
        {100, 160, {0, 60}, 60},  {190, 70, {0, 0}, 120},   {300, 120, {200, 60}, 60},
    };
    lay_out(tacho, 200, 120);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << '/' << c.size);
        tacho.setArc(c.start, c.size);
        EXPECT_EQ(tacho.dial().centre, c.centre);
        EXPECT_EQ(tacho.dial().outer_radius, c.radius);
    }
}

TEST(Compass, RangeIsOneTurnFromNorth)
{
    QtCompass compass;
    compass.setRange(0, 360);
    lay_out(compass, 200, 200);
    const QColor red = QColor(Qt::red).lighter(120);
    compass.setValue(90);
    EXPECT_GT(extent_of(compass, red).center().x(), 120);
    // A full turn ends where it began, so 360 points north like 0.
    compass.setValue(360);
    EXPECT_LT(extent_of(compass, red).center().y(), 80);
}

TEST(Horizon, GradientMovesBetweenGroundAndSky)
{
    QtHorizont horizon;
    horizon.setArc(315, 270);
    lay_out(horizon, 200, 200);
    EXPECT_NEAR(extent_of(horizon, Qt::blue).bottom(), 99, 2);
    EXPECT_NEAR(extent_of(horizon, Qt::green).top(), 100, 2);
    EXPECT_LT(extent_of(horizon, Qt::yellow).bottom(), 70);

    // The same value is first the lower end of the range, which leaves no blue, and then the upper
    // end of the new range, which leaves no green.
    horizon.setGradientValue(-10);
    EXPECT_TRUE(extent_of(horizon, Qt::blue).isNull());
    EXPECT_EQ(picture_of(horizon).pixelColor(100, 70), Qt::green);
    horizon.setGradientRange(-30, -10);
    EXPECT_TRUE(extent_of(horizon, Qt::green).isNull());
}

TEST(Bar, GrowsFromZeroOrTheEndNearerToIt)
{
    // Start and size are pixels along a trough of 200. Over -10 to 10 a unit is 10 pixels, so 5
    // runs from 100 for 50 pixels. When the range leaves out zero, the bar grows from the end
    // nearer to it: 25 from the left end, -25 from the right one.
    const struct {
        double min, max, value;
        int start, size;
    } cases[] = {
        {-10, 10, 5, 100, 50},
        {-10, 10, -5, 51, 49},
        {20, 40, 25, 0, 50},
        {-40, -20, -25, 151, 49},
    };
    QtBar vertical;
    QtBar horizontal(nullptr, {}, {}, Qt::Horizontal);
    horizontal.enableLabels(false);
    // Leaves 200 pixels of trough after a border of 2 at each end and half a line of text for the
    // outermost labels.
    lay_out(vertical, 60, 204 + vertical.fontMetrics().height() / 2 * 2);
    lay_out(horizontal, 204, 60);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        for (QtBar* bar : {&vertical, &horizontal}) {
            bar->setRange(c.min, c.max);
            bar->setValue(c.value);
        }
        EXPECT_EQ(extent_of(horizontal, Qt::darkBlue), QRect(2 + c.start, 2, c.size, 10));
        EXPECT_EQ(extent_of(vertical, Qt::darkBlue).translated(-vertical.trough().topLeft()),
                  QRect(0, 200 - c.start - c.size, 10, c.size));
    }

    // A value beyond the range fills the whole trough in red instead of blue.
    vertical.setRange(20, 40);
    vertical.setValue(41);
    EXPECT_EQ(extent_of(vertical, Qt::red), vertical.trough());
}

TEST(XyIndicator, DotFollowsBothValuesAndStopsAtTheEdges)
{
    QtXyIndicator xy;
    lay_out(xy, 200, 100);
    xy.setValue(5);
    xy.setYValue(5);
    // 5 is three quarters of the way through -10 to 10: 0.75 * 199 gives column 149, and a quarter
    // of 99 from the top gives row 24.
    EXPECT_EQ(extent_of(xy, Qt::red).center(), QPoint(149, 24));
    xy.setYRange(0, 1);
    EXPECT_EQ(extent_of(xy, Qt::red).top(), 0);
}

} // namespace
