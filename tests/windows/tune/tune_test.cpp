/*
 * Tests the window for editing signal values and the validator of its input field. The fixture
 * sets up three signals on a fake interface that records what is written to it: two that can be
 * edited and one input. A received value goes through the signal's consumers and shows after an
 * update. An edited one goes from the field to the row and reaches the interface on commit while a
 * measurement runs.
 */
#include "support/fake_prompts.h"
#include "support/gui.h"
#include "support/window_rig.h"
#include "windows/tune/number_base_validator.h"
#include "windows/tune/signal_view.h"
#include "windows/tune/tune.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gmock/gmock.h>

using namespace test_support;
using testing::ElementsAre;

namespace {

/// Keeps what is written to its signals.
class Target : public FakeInterface {
public:
    using FakeInterface::FakeInterface;

    int write_signal_value(ZelSignalRegistration& registration, const ZelSignalValue& value) override
    {
        // The test may be waiting in writes on another thread while a value arrives here, so both
        // sides take the lock.
        const std::scoped_lock lock(mutex_);
        writes_ << registration.signal()->name() + '=' + QString::number(value.to_double(), 'g', 12);
        return 0;
    }

    /// Waits for that many writes.
    QStringList writes(int count)
    {
        // Filled under the lock and returned as a copy. Surplus writes come back too, so comparing
        // with ElementsAre also catches one too many.
        QStringList seen;
        wait_until([&] {
            const std::scoped_lock lock(mutex_);
            seen = writes_;
            return seen.size() >= count;
        });
        return seen;
    }

private:
    std::mutex mutex_;
    QStringList writes_;
};

class Tune : public testing::Test {
protected:
    // The values are row indices and follow the order of insertion in the constructor. They no
    // longer fit once a row has been deleted.
    enum Row { gain, mask, speed };

    Tune()
    {
        // The window is already open here, as a member initialised before this body. The signals
        // must exist on the interface before they are inserted by name.
        target.add_signal("Gain");
        target.add_signal("Mask", ZelSignalType::integer);
        target.add_signal("Speed", ZelSignalType::integer).set_direction(ZelSignalDirection::input);
        for (const char* name : {"Gain", "Mask", "Speed"})
            window.insert_signal(target.name(), name);
    }

    ZelTune& open()
    {
        // Runs while the members are being initialised, so it may use what is declared above
        // window, such as rig, but nothing below it.
        register_tune_window();
        return rig.open<ZelTune>("Tune");
    }

    ZelTuneEntry& row(int index) { return *view.signal_list().entry(index); }

    void receive(Row index, double value)
    {
        // Notifying passes the value on; the update makes the window show it, unless it is paused.
        row(index).signal()->notify_consumers(ZelSignalValue(value));
        window.update_signals();
    }

    void click(int index, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, view.row_rect(index).center());
    }

    void type(const QString& text)
    {
        // The typed text replaces the old one instead of being added to it.
        field.selectAll();
        QTest::keyClicks(&field, text);
    }

    void choose(const QString& entry)
    {
        prompts.menu_choices = {entry};
        QContextMenuEvent event(QContextMenuEvent::Keyboard, {}, {});
        QCoreApplication::sendEvent(view.viewport(), &event);
    }

    FakePrompts prompts;
    // The order of these members matters: target comes from rig, open() needs rig, and the last
    // three are looked up inside window.
    WindowRig rig;
    Target& target = rig.add_interface<Target>(rig.host);
    ZelTune& window = open();
    ZelSignalView& view = child<ZelSignalView>(window);
    QLineEdit& field = child<QLineEdit>(window);
    QToolButton& commit = child<QToolButton>(window, "tune_commit");
};

TEST(NumberBaseValidator, TakesIntegersOf32BitsAndRealsOnRequest)
{
    using enum QValidator::State;
    // Hex and binary need their suffix, so "1F" fails while "ffffffffH" just fits 32 bits and
    // "1ffffffffH" does not. 4294967296 is 2^32, too large for an integer but fine as a real.
    // "1e999" is beyond a double and stays Intermediate, like the unfinished "1e-".
    const struct {
        const char* text;
        QValidator::State integer;
        QValidator::State real;
    } cases[] = {
        {"-12", Acceptable, Acceptable},     {"101b", Acceptable, Acceptable}, {"ffffffffH", Acceptable, Acceptable},
        {"-", Acceptable, Acceptable},       {"1F", Invalid, Invalid},         {"0x1F", Invalid, Invalid},
        {"1ffffffffH", Invalid, Invalid},    {"1.5", Invalid, Acceptable},     {"-1e+06", Invalid, Acceptable},
        {"4294967296", Invalid, Acceptable}, {"1e-", Invalid, Intermediate},   {"1e999", Invalid, Intermediate},
    };
    ZelNumberBaseValidator validator;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // validate takes references that it may change, so each case starts from a fresh copy.
        QString text = c.text;
        int position = 0;
        validator.set_real_allowed(false);
        EXPECT_EQ(validator.validate(text, position), c.integer);
        validator.set_real_allowed(true);
        EXPECT_EQ(validator.validate(text, position), c.real);
    }
}

TEST_F(Tune, WritesOnlyWhatWasEdited)
{
    ASSERT_TRUE(rig.start());
    receive(gain, 1.23456789);
    receive(mask, 255);
    click(gain);
    // The field shows six significant digits. Selecting the row must not count as an edit, or a
    // commit would write the rounded number.
    EXPECT_EQ(field.text(), "1.23457");
    EXPECT_FALSE(commit.isEnabled());

    click(mask);
    choose("Hex");
    EXPECT_EQ(row(mask).value_text(), "ffH");
    click(mask);
    // Replaces the first digit of "ffH", which gives 1fH, or 31. The 3 received meanwhile must not
    // overwrite the edit.
    field.setSelection(0, 1);
    QTest::keyClicks(&field, "1");
    receive(mask, 3);
    EXPECT_EQ(row(mask).value_text(), "1fH");
    EXPECT_TRUE(commit.isEnabled());
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_THAT(target.writes(1), ElementsAre("Mask=31"));
    EXPECT_FALSE(commit.isEnabled());

    // Moves to the row above, Gain. Four steps up and one down make 2.5 + 3 = 5.5, and the steps
    // write nothing until the commit.
    QTest::keyClick(&field, Qt::Key_Up);
    type("2.5");
    for (const char* step : {"tune_increment", "tune_increment", "tune_increment", "tune_increment", "tune_decrement"})
        child<QToolButton>(window, step).click();
    commit.click();
    EXPECT_THAT(target.writes(2), ElementsAre("Mask=31", "Gain=5.5"));

    click(speed);
    // Speed is an input, so it cannot be edited.
    EXPECT_FALSE(field.isEnabled());
}

TEST_F(Tune, ARefusedValueStaysEditedUntilTheMeasurementRuns)
{
    click(gain);
    type("2.5");
    // No measurement is running, so nothing is written and the edit is kept.
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_TRUE(row(gain).is_edited());
    EXPECT_FALSE(commit.isEnabled());

    ASSERT_TRUE(rig.start());
    // A click on a disabled button does nothing, so the write also shows that the start enabled
    // it.
    commit.click();
    EXPECT_THAT(target.writes(1), ElementsAre("Gain=2.5"));
    EXPECT_FALSE(row(gain).is_edited());
}

TEST_F(Tune, APauseHoldsTheValues)
{
    ASSERT_TRUE(rig.start());
    receive(speed, 1);
    window.pause_button()->click();
    receive(speed, 2);
    EXPECT_EQ(row(speed).value_text(), "1");
    // The stop ends the hold and brings up the last value received.
    rig.stop();
    EXPECT_EQ(row(speed).value_text(), "2");
}

TEST_F(Tune, TheMenuActsOnTheSelectionOrElseTheCurrentRow)
{
    const auto bases = [&] { return std::array{row(gain).base(), row(mask).base(), row(speed).base()}; };
    // Nothing is selected yet, so the current row, Speed, is changed.
    choose("Bin");
    EXPECT_THAT(bases(), ElementsAre(10, 10, 2));
    // The plain click on Gain replaces the selection of Speed, and Ctrl adds Mask. Speed therefore
    // keeps base 2.
    click(speed);
    click(gain);
    click(mask, Qt::ControlModifier);
    choose("Hex");
    EXPECT_THAT(bases(), ElementsAre(16, 16, 2));

    // Takes the current row, Mask, out of the selection, so Gain alone is deleted and Mask moves
    // up to row 0.
    QTest::keyClick(&view, Qt::Key_Space);
    choose("Delete Signals");
    ASSERT_EQ(view.signal_list().count(), 2);
    EXPECT_EQ(row(0).signal_name(), "Mask");

    rig.remove_interface(target);
    EXPECT_FALSE(field.isEnabled());
}

TEST_F(Tune, ReadsItsConfigurationSkipsWhatIsWrongAndKeepsWhatIsMissing)
{
    auto& loaded = rig.load(R"([Tune]
signals=( ( {sif}"Gone1" {name}"Gain" ) ( {sif}"Fake1" {name}"Gone" {base}2 )
  ( {sif}"Fake1" {name}"Speed" {base}7 ) ( {sif}"Fake1" {name}"Mask" {base}16 ) )
)");
    // Of the four entries, the one with the unknown interface is dropped. The field shows Mask,
    // the last entry, in base 16 and with no value received.
    EXPECT_EQ(loaded.signal_display_list()->count(), 3);
    EXPECT_EQ(child<QLineEdit>(loaded).text(), "0H");

    // The signal that its interface lacks stays, as a placeholder; the interface that is missing does not.
    const ZelTuneSignalList& list = child<ZelSignalView>(rig.reopen(loaded)).signal_list();
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.entry(0)->signal_name(), "Gone");
    EXPECT_EQ(list.entry(0)->base(), 2);
    // The base 7 is not accepted, and Speed has the default of 10.
    EXPECT_EQ(list.entry(1)->base(), 10);
    EXPECT_EQ(list.entry(2)->base(), 16);
}

} // namespace
