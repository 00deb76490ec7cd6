/*
 * Checks what the panel's items store, show and write. A value reaches a widget in two steps: the
 * signal notifies its consumers, then a panel update shows it. The other way, a change of a widget
 * waits for the next update, which passes it to the interface, where the tests read the list of
 * writes. The updates are called by hand, so each test decides which changes fall into the same
 * one. The lists of writes are cumulative, which is why later expectations repeat the earlier
 * values.
 */
#include "panel_test.h"

#include "widgets/gauges/horizont.h"
#include "widgets/gauges/lcd_number.h"
#include "widgets/gauges/led_meter.h"
#include "windows/panel/items/item_widgets.h"
#include "windows/panel/items/qwt_items.h"

#include <QTest>
#include <QToolButton>
#include <qwt_abstract_slider.h>

#include <cmath>

namespace {

using PanelItems = PanelTest;
using test_support::wait_until;

// The items are laid out in a table so that the screenshots show them side by side. The fixed
// count of 26 makes a new type fail here until the layout has been looked at: 7 columns give 4
// rows.
TEST_F(PanelItems, EveryTypeHasItsStoredPropertiesAndInheritsColourAndFont)
{
    constexpr int columns = 7;
    constexpr QSize cell(150, 140);
    panel.parentWidget()->setGeometry(0, 0, 1080, 660);
    ASSERT_EQ(panel_item_types().size(), 26u);

    int count = 0;
    for (const ZelPanelItemType& type : panel_item_types()) {
        SCOPED_TRACE(type.name().toStdString());
        // The remainder is taken before the multiplication. The last item has count 25, which is
        // column 4 and row 3, so it is placed at (610, 430).
        const QPoint place(10 + count % columns * cell.width(), 10 + count / columns * cell.height());
        QWidget& widget = *panel.editor().insert_new_item(type, place).widget();
        widget.resize(widget.size().boundedTo(cell - QSize(10, 10)));
        ++count;

        EXPECT_FALSE(has_own_palette(widget));
        EXPECT_FALSE(has_own_font(widget));
        for (const QString& name : type.properties()) {
            // The indicator lists this name among its properties although its widget yields no
            // valid value for it. It is the one exception in all types.
            const bool expected = type.name() != "XY-Indicator" || name != "paintLabelsInsideScale";
            EXPECT_EQ(stored_property(widget, name).isValid(), expected) << name.toStdString();
        }
    }
    test_support::screenshot(panel, "panel_editable");

    for (const auto& item : panel.items()) {
        set_stored_property(*item->widget(), "paletteForegroundColor", QColor(Qt::red));
        EXPECT_EQ(stored_property(*item->widget(), "paletteForegroundColor"), QColor(Qt::red));
    }
    panel.set_locked(true);
    test_support::screenshot(panel, "panel_red");
}

TEST_F(PanelItems, StoredPropertiesKeepTheirKindsAndRefuseUnknownNames)
{
    QWidget& edit = *add("LineEdit").widget();
    // The name is stored as Latin-1 bytes, where f6 is the umlaut, and must come back as bytes
    // although the widget keeps it as a QString.
    EXPECT_TRUE(set_stored_property(edit, "name", QByteArray("Gr\xf6n")));
    EXPECT_EQ(edit.objectName(), "Grön");
    EXPECT_EQ(stored_property(edit, "name").type(), QVariant::ByteArray);

    EXPECT_TRUE(set_stored_property(edit, "mode", 3));
    EXPECT_EQ(stored_property(edit, "mode").type(), QVariant::Int);
    EXPECT_EQ(stored_property(edit, "mode"), 3);
    EXPECT_FALSE(set_stored_property(edit, "numDigits", "many"));
    // QObject::setProperty would add an unknown name as a dynamic property. The name has to be
    // refused before that, which the next line checks on the widget itself.
    EXPECT_FALSE(set_stored_property(edit, "arcStart", 3));
    EXPECT_FALSE(edit.property("arcStart").isValid());
    EXPECT_FALSE(has_stored_property(*add("Dial").widget(), "mode"));
}

// Press and release both happen before the next update. The active value must still go out in one
// update and the inactive value in the following one, or a short click would be lost. The signal
// is an integer, so 2.7 is written as 2.
TEST_F(PanelItems, ShortClickWritesActiveThenInactiveValue)
{
    ZelPanelItem& item = add_bound("PushButton", "horn", ZelSignalType::integer);
    item.binding(0)->active_value = 2.7;
    ASSERT_TRUE(rig.start());
    panel.update_signals();
    expect_written("horn", {0});

    QTest::mouseClick(item.widget(), Qt::LeftButton);
    panel.update_signals();
    expect_written("horn", {0, 2});
    panel.update_signals();
    expect_written("horn", {0, 2, 0});
}

TEST_F(PanelItems, RadioButtonsExcludeEachOtherOnlyOnOneSignal)
{
    std::vector<QAbstractButton*> buttons;
    for (const char* name : {"gear", "gear", "light", "light"}) {
        ZelPanelItem& item = add_bound("RadioButton", name);
        // The size is read before the button is appended, so the active values are 1, 2, 1, 2 and
        // each pair on a signal has a 1 and a 2.
        item.binding(0)->active_value = 1 + buttons.size() % 2;
        buttons.push_back(&widget_of<QAbstractButton>(item));
    }
    const auto states = [&] {
        std::string text;
        for (const QAbstractButton* button : buttons)
            text += button->isChecked() ? 'x' : '-';
        return text;
    };
    ASSERT_TRUE(rig.start());

    receive("gear", 1);
    receive("light", 1);
    EXPECT_EQ(states(), "x-x-");
    buttons[1]->click();
    // The second click hits a button that is already checked. It must neither uncheck it nor cause
    // another write, and the button that gets switched off writes nothing either, so a single 2 is
    // expected.
    buttons[1]->click();
    EXPECT_EQ(states(), "-xx-");
    EXPECT_EQ(panel.items()[0]->get_property_value_int(ZelPanelItem::value_selector), 0);
    panel.update_signals();
    expect_written("gear", {2});

    // No button on this signal stands for 7, so both go off. The pair on the other signal keeps
    // its state.
    receive("light", 7);
    EXPECT_EQ(states(), "-x--");
    expect_written("light", {});
}

TEST_F(PanelItems, ReceivedValueGoesBeforeTheFirstWriteAndIsNotEchoed)
{
    auto& edit = widget_of<QLineEdit>(add_bound("LineEdit", "gain"));
    auto& box = widget_of<QAbstractButton>(add_bound("CheckBox", "flag"));
    ASSERT_TRUE(rig.start());
    // This value is only announced. The update inside the next receive shows it together with the
    // other one.
    signal("flag").notify_consumers(ZelSignalValue(1));
    // The field shows six significant digits. An echo would therefore send back the rounded
    // 3.14159 in place of the value that came in.
    receive("gain", 3.14159265);
    panel.update_signals();
    EXPECT_EQ(edit.text(), "3.14159");
    EXPECT_TRUE(box.isChecked());

    // Writes are served in order, so an echo would have come first.
    box.click();
    panel.update_signals();
    expect_written("flag", {0});
    expect_written("gain", {});
    edit.setText("2.5");
    panel.update_signals();
    expect_written("gain", {2.5});
}

TEST(PanelLineEdit, ReadsWhatItShowsInEveryBase)
{
    using enum ZelPanelLineEdit::Mode;
    // The bases other than decimal work on 32-bit whole numbers: -1 and 4294967295 share the text
    // ffffffff, which reads as -1, and 5.9 loses its fraction. Decimal text has six significant
    // digits, so 1234567 reads back as 1234570.
    const struct {
        ZelPanelLineEdit::Mode mode;
        double value;
        const char* text;
        double read;
    } cases[] = {
        {Hex, -1, "ffffffff", -1}, {Hex, 4294967295.0, "ffffffff", -1},    {Bin, 5.9, "101", 5},
        {Oct, 8, "10", 8},         {Dec, 1234567, "1.23457e+06", 1234570},
    };
    ZelPanelLineEdit edit;
    for (const auto& c : cases) {
        edit.setMode(c.mode);
        edit.setValue(c.value);
        EXPECT_EQ(edit.text(), c.text);
        EXPECT_EQ(edit.value(), c.read);
    }
    edit.setNumDigits(4);
    edit.setMode(Oct);
    edit.setValue(0);
    // The text is cut to four characters. Since 9 is no octal digit the value is 0, not the 1 that
    // the leading digit alone would give.
    edit.setText("19999");
    EXPECT_EQ(edit.text(), "1999");
    EXPECT_EQ(edit.value(), 0);
}

TEST_F(PanelItems, LcdLimitsValuesToItsBaseAndTimesOut)
{
    ZelPanelItem& item = add_bound("LCD Number", "Engine.Speed");
    auto& lcd = widget_of<QtLCDNumber>(item);
    const auto shown = [&] { return lcd.displayedText().trimmed(); };
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(lcd.signalName(), "Speed");
    panel.update_signals();
    EXPECT_EQ(shown(), "---");

    receive("Engine.Speed", -123456.7);
    EXPECT_EQ(shown(), "-99999");
    // 0x20000 is 131072, which is beyond the decimal limit of 99999 but fits in hexadecimal
    // digits. The limit has to follow the base.
    lcd.setMode(QtLCDNumber::Hex);
    receive("Engine.Speed", 0x20000);
    EXPECT_EQ(shown(), "20000");

    lcd.setTimeout(500);
    lcd.setTimeoutEnabled(true);
    item.update({});
    EXPECT_EQ(shown(), "20000");
    // The fixture sets the rate to 0, so nothing would notice the time running out. With a rate
    // the panel updates by itself and the dashes return.
    panel.set_update_rate(20);
    EXPECT_TRUE(wait_until([&] { return shown() == "---"; }));
    receive("Engine.Speed", 0x20000);
    EXPECT_EQ(shown(), "20000");
}

TEST_F(PanelItems, GaugesFollowTheRangesAndValuesOfTheirSignals)
{
    ZelPanelItem& item = add_bound("Horizont", "bank");
    auto& horizon = widget_of<QtHorizont>(item);
    auto& meter = widget_of<QLedMeter>(add_bound("LED Meter", "pitch"));
    signal("bank").set_max(90);
    item.binding(1)->settings() = {
        .sif = interface.name(), .sname = "pitch", .default_value_valid = true, .default_value = 3};
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(horizon.rangeMax(), 90);
    EXPECT_EQ(horizon.gradientMin(), -10) << "a signal without a range";
    EXPECT_EQ(horizon.gradientValue(), 3);

    receive("pitch", 5);
    EXPECT_EQ(horizon.value(), 0);
    EXPECT_EQ(horizon.gradientValue(), 5);
    // On a range from -10 to 10 the value 5 lies 15 of 20 steps up, which is 75 percent.
    EXPECT_EQ(meter.value(), 75);

    // A paused panel keeps the old picture while values go on arriving. Stopping shows the last
    // one received.
    panel.pause_button()->click();
    receive("bank", 45.0);
    EXPECT_EQ(horizon.value(), 0);
    rig.stop();
    EXPECT_EQ(horizon.value(), 45);

    signal("bank").set_max(180);
    // The gauge took its range at the start, so a later change of the signal has to be announced
    // to the panel.
    panel.signal_changed(interface.name(), "bank");
    EXPECT_EQ(horizon.rangeMax(), 180);
}

TEST_F(PanelItems, DialWritesWholeNumbersWhenTheyChange)
{
    ZelPanelItem& item = add_bound("Dial", "target");
    auto& dial = widget_of<QwtAbstractSlider>(item);
    signal("target").set_max(65535);
    item.binding(0)->default_value_valid = true;
    item.binding(0)->default_value = 500;
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(dial.scaleStepSize(), 5000);
    panel.update_signals();
    expect_written("target", {500});

    dial.setValue(7.9);
    panel.update_signals();
    expect_written("target", {500, 7});
    // 7.2 has the same whole part as the 7 already written, so no write follows. The received 100
    // does not move the dial either.
    dial.setValue(7.2);
    receive("target", 100);
    EXPECT_EQ(dial.value(), 7.2);
    QTest::keyClick(&dial, Qt::Key_End);
    panel.update_signals();
    expect_written("target", {500, 7, 65535});
}

TEST_F(PanelItems, ScalesSurviveAnyStoredRange)
{
    // The width of a range from -huge to huge overflows to infinity. The cases below also hold
    // infinity, a NaN, which fails every comparison, and a range too narrow for sensible steps.
    const double huge = std::numeric_limits<double>::max();
    for (const char* type : {"Dial", "Vertical Slider", "Thermo", "Tacho", "Vertical Bar"}) {
        ZelPanelSignalBinding& binding = *add_bound(type, "any").binding(0);
        binding.override_range = true;
        for (const auto& [lower, upper] :
             {std::pair{-huge, huge}, {0.0, huge}, {0.0, HUGE_VAL}, {NAN, 1.0}, {0.0, 1e-300}}) {
            binding.override_range_min = lower;
            binding.override_range_max = upper;
            binding.refresh();
            EXPECT_LT(binding.range()->lower, binding.range()->upper);
            // Painting into a pixmap makes the scales compute their ticks now, without waiting for
            // a paint event.
            panel.grab();
        }
    }
}

TEST(ScaleStepSize, ComesClosestToTheWantedIntervals)
{
    // For a width of 20 and 5 wanted intervals, step 2 gives 10, step 5 gives 4 and step 10 gives
    // 2, so 5 is closest. The narrow, infinite and undefined ranges all end at step 1.
    const struct {
        double lower, upper, wanted, step;
    } cases[] = {
        {0, 100, 10, 10}, {0, 100, 5, 20},      {-10, 10, 10, 2}, {-10, 10, 5, 5},
        {0, 0.5, 10, 1},  {0, HUGE_VAL, 10, 1}, {0, NAN, 10, 1},  {-1000, 0, 10, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scale_step_size(c.lower, c.upper, c.wanted), c.step) << c.lower << ".." << c.upper;
}

TEST_F(PanelItems, PanelButtonShowsTheWindowsItNames)
{
    ZelPanel& named = open_panel();
    ZelPanel& other = open_panel();
    named.set_identifier("b");
    named.hide();
    other.hide();
    auto& button = widget_of<ZelPanelPushButton>(add("PanelButton"));
    // The list names one window that does not exist and has an empty entry. The empty entry must
    // not match the other panel, which was given no identifier.
    button.setActivationList("a||b");
    button.click();
    EXPECT_TRUE(named.isVisible());
    EXPECT_FALSE(other.isVisible());
}

TEST_F(PanelItems, BindingsLetGoOfTheirSignals)
{
    ZelPanelItem& kept = add_bound("LED", "lamp");
    ZelPanelItem& deleted = add_bound("LED", "lamp");
    ASSERT_TRUE(rig.start());
    // Both items count as users of the signal once the rig runs. Deleting one must give up its
    // share at once, so that the next value does not reach a deleted item.
    EXPECT_EQ(signal("lamp").use_count(), 2);
    panel.delete_item(deleted);
    receive("lamp", 1);
    EXPECT_EQ(signal("lamp").use_count(), 1);
    rig.stop();

    rig.remove_interface(interface);
    EXPECT_EQ(kept.binding(0)->signal(), nullptr);
    EXPECT_TRUE(rig.host.log().contains("Action Fake1::lamp removed.\n"));
}

} // namespace
