/*
 * Sets up one display widget per test, feeds it values and compares what it shows with worked-out
 * results. Text and counts are read through getters, while colours and places are taken from a
 * grabbed picture by the helpers of probe.h. Those search for one exact colour, so each test gives
 * the part it looks for a colour of its own. A widget is laid out before its pixels are read,
 * since the expected rectangles hold for that size alone.
 */
#include "widgets/gauges/bitmap.h"
#include "widgets/gauges/lcd_number.h"
#include "widgets/gauges/led.h"
#include "widgets/gauges/led_meter.h"

#include "probe.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Lcd, FormatsNumbersOrReportsOverflow)
{
    // A null text marks a row that must overflow: the display keeps its former text and emits the
    // signal once.
    const char* const overflow = nullptr;
    // Results are padded on the left to the number of digits. With decimals the value is rounded
    // (9.999 gives 10.00), without them it is cut (2.7 gives 2), and -0.5 loses its sign as well.
    // The other bases cut too, so -255.9 in hex is -ff. They take 32-bit integers: -2147483648
    // still fits, 3e9 does not.
    const struct {
        QtLCDNumber::Mode mode;
        int digits, decimals;
        double value;
        const char* shown;
    } cases[] = {
        {QtLCDNumber::Dec, 6, 2, 123.45, "123.45"},    {QtLCDNumber::Dec, 5, 2, 3.14159, " 3.14"},
        {QtLCDNumber::Dec, 5, 2, 9.999, "10.00"},      {QtLCDNumber::Dec, 5, 2, -1.05, "-1.05"},
        {QtLCDNumber::Dec, 5, 0, -0.5, "    0"},       {QtLCDNumber::Dec, 5, 0, 2.7, "    2"},
        {QtLCDNumber::Dec, 5, 2, 12345.6, "1 e04"},    {QtLCDNumber::Dec, 5, -1, 3.14159, "3.142"},
        {QtLCDNumber::Dec, 7, -1, 1.26e-7, "1.3e-07"}, {QtLCDNumber::Dec, 12, 1, 5e9, "5000000000.0"},
        {QtLCDNumber::Dec, 4, -1, 1e9, overflow},      {QtLCDNumber::Hex, 5, 2, -255.9, "  -ff"},
        {QtLCDNumber::Bin, 5, -1, 5, "  101"},         {QtLCDNumber::Oct, 2, -1, -8, overflow},
        {QtLCDNumber::Hex, 9, -1, 3e9, overflow},      {QtLCDNumber::Hex, 9, -1, -2147483648.0, "-80000000"},
        {QtLCDNumber::Hex, 9, -1, NAN, overflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        QtLCDNumber lcd;
        lcd.setNumDigits(c.digits);
        lcd.setNumDecimals(c.decimals);
        lcd.setMode(c.mode);
        // Read after the digits, decimals and mode are set, so that the comparison shows only what
        // display() changes.
        const QString before = lcd.displayedText();
        QSignalSpy overflows(&lcd, &QtLCDNumber::overflow);
        lcd.display(c.value);
        EXPECT_EQ(lcd.displayedText(), c.shown ? c.shown : before);
        EXPECT_EQ(overflows.count(), c.shown ? 0 : 1);
    }
}

TEST(Lcd, SmallPointsTakeNoCell)
{
    QtLCDNumber lcd;
    lcd.setNumDigits(4);
    lcd.setSmallDecimalPoint(true);
    // A point shares the cell of the digit before it: "1.2.3" needs three of the four cells and
    // gets one blank. A point without a digit before it takes a blank cell, as in "..5". Text that
    // is too long loses its right end.
    const std::pair<const char*, const char*> cases[] = {
        {"1.2.3", " 1.2.3"}, {"..5", "  . .5"}, {"1234.56", "1234."}, {"1.23", " 1.23"}, {"12.3", " 12.3"},
    };
    for (const auto& [text, shown] : cases) {
        lcd.display(QString(text));
        EXPECT_EQ(lcd.displayedText(), QString(shown));
    }
    // Fewer digits show the right end of the text, here "2.3". The whole text is kept all the
    // while, so it returns when there is room again, even after painting with zero digits.
    lcd.setNumDigits(2);
    EXPECT_EQ(lcd.displayedText(), "2.3");
    lcd.setNumDigits(0);
    lcd.grab();
    lcd.setNumDigits(5);
    EXPECT_EQ(lcd.displayedText(), "  12.3");
}

TEST(Lcd, SegmentsLieWhereTheLayoutPutsThem)
{
    QtLCDNumber lcd;
    // Magenta is the window text colour and appears in no other role, so a magenta pixel belongs
    // to a segment.
    lcd.setPalette(
        QPalette(Qt::magenta, Qt::gray, Qt::white, Qt::black, Qt::gray, Qt::black, Qt::white, Qt::white, Qt::gray));
    lcd.setSegmentStyle(QtLCDNumber::Flat);
    lcd.setNumDigits(2);
    lay_out(lcd, 200, 130);
    lcd.display(QString("- "));
    const QRect minus = extent_of(lcd, Qt::magenta);
    EXPECT_EQ(std::pair(minus.top(), minus.bottom()), std::pair(60, 70));
    lcd.display(8);
    // An 8 lights every segment and stands in the right one of the two cells. It spans rows 15 to
    // 115, whose middle, 65, is also the middle of the minus above (60 to 70).
    EXPECT_EQ(extent_of(lcd, Qt::magenta), QRect(105, 15, 50, 101));
}

TEST(Lcd, LabelDropsTheUnitWhenItDoesNotFit)
{
    QtLCDNumber lcd;
    lcd.setSignalName("Speed");
    lcd.resize(300, 60);
    EXPECT_EQ(lcd.labelText(), "Speed");
    lcd.setUnit("km/h");
    EXPECT_EQ(lcd.labelText(), "Speed [km/h]");
    lcd.resize(40, 60);
    EXPECT_EQ(lcd.labelText(), "Speed");
}

TEST(Led, LightsOutsideItsLimits)
{
    QtLed led;
    lay_out(led, 32, 32);
    const auto shown_for = [&](double value) {
        led.setValue(value);
        return picture_of(led).pixelColor(18, 18);
    };
    led.setLedColor(Qt::green);
    EXPECT_EQ(shown_for(0), Qt::darkGray);
    EXPECT_EQ(shown_for(-0.5), Qt::green);
    // Until a second colour is set, a value below the lower limit lights in the first one.
    // Afterwards the second colour is for values that are too low and the first for those too
    // high.
    led.setLedColor2(Qt::blue);
    EXPECT_EQ(shown_for(-0.5), Qt::blue);
    EXPECT_EQ(shown_for(0.5), Qt::green);

    // The value is still 0.5 here. A value equal to the limit counts as inside, so the light goes
    // out, and inverting lights it again.
    led.setUpperLimit(0.5);
    EXPECT_EQ(led.currentColor(), Qt::darkGray);
    led.setInverse(true);
    EXPECT_EQ(shown_for(0.5), Qt::green);
    EXPECT_EQ(shown_for(5), Qt::darkGray);
    // Without an upper limit 5 is no longer outside, which the inverted light shows as lit.
    led.setUpperLimitValid(false);
    EXPECT_EQ(led.currentColor(), Qt::green);
}

TEST(Bitmap, PlacesThePictureByItsAlignment)
{
    QPixmap picture(10, 20);
    picture.fill(Qt::magenta);
    QtBitmap bitmap;
    bitmap.setPixmap(picture);
    lay_out(bitmap, 100, 80);

    // For a 10 by 20 picture in 100 by 80: 0, 1 and 2 mean start, centre and end, and 3 stretches.
    // 4 and 5 put the picture's centre at one and three quarters: 100 / 4 - 5 = 20 and 80 * 3 / 4
    // - 10 = 50. Unknown numbers centre it.
    const struct {
        int horizontal, vertical;
        QRect place;
    } cases[] = {
        {0, 2, {0, 60, 10, 20}},  {3, 1, {0, 30, 100, 20}},  {2, 3, {90, 0, 10, 80}},
        {4, 5, {20, 50, 10, 20}}, {9, -1, {45, 30, 10, 20}},
    };
    for (const auto& c : cases) {
        bitmap.setPixmapHAlign(c.horizontal);
        bitmap.setPixmapVAlign(c.vertical);
        EXPECT_EQ(extent_of(bitmap, Qt::magenta), c.place);
    }
    // A file that cannot be loaded also removes the picture shown before.
    bitmap.setPixmapFile("missing.png");
    EXPECT_TRUE(extent_of(bitmap, Qt::magenta).isNull());
}

TEST(LedMeter, LightsItsShareOfTheLeds)
{
    // A started share lights a whole LED: with 5 units per LED, 5 lights one and 6 lights two.
    // Values above the maximum light them all, and a maximum of 0 with a negative count still
    // works. With INT_MAX, value times count would not fit an int.
    const struct {
        int maximum, leds, value, lit;
    } cases[] = {
        {100, 20, 0, 0}, {100, 20, 5, 1},  {100, 20, 6, 2}, {100, 20, 150, 20},
        {100, 50, 3, 2}, {10, 20, 10, 18}, {0, -3, 1, 1},   {INT_MAX, 20, INT_MAX, 20},
    };
    for (const auto& c : cases) {
        QLedMeter meter;
        meter.setMaxValue(c.maximum);
        meter.setLedCount(c.leds);
        meter.setValue(c.value);
        EXPECT_EQ(meter.litCount(), c.lit) << c.value << " of " << c.maximum;
    }
}

TEST(LedMeter, BandsAndLedCountFollowTheWidth)
{
    QLedMeter meter;
    meter.setLedCount(50);
    meter.addColorBand(50, Qt::green);
    meter.addColorBand(30, Qt::yellow);
    meter.addColorBand(20, Qt::red);
    meter.setValue(100);
    lay_out(meter, 500, 16);
    // The bands are percentages stacked in the order they were added. Yellow gets 30 % of 50 LEDs,
    // which is 15 LEDs of ten pixels less one pixel of gap, 149 in all.
    EXPECT_EQ(extent_of(meter, Qt::yellow), QRect(261, 1, 149, 14));

    // 200 LEDs have ten pixels each at this width. At 420 they would be left with 2.1, so the
    // count falls to 100 with 4.2 each.
    lay_out(meter, 2000, 16);
    EXPECT_EQ(meter.ledCount(), 200);
    lay_out(meter, 420, 16);
    EXPECT_EQ(meter.ledCount(), 100);
}

} // namespace
