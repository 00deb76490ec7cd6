/*
 * Runs a diagnostic window against a simulated ECU that speaks XCP on CAN. The fixture loads a
 * description, chooses "speed" for measurement, connects the window and gives it one row. The
 * tests then start the rig, call update_signals() to bring values into the rows, and stop the rig
 * again, removing rows in between.
 */
#include "diag/diag_rig.h"
#include "diag/windows/diag_value_item.h"
#include "diag/windows/diag_window.h"

#include <QTreeWidget>

using namespace test_support;

namespace {

/// The window follows the measurement of the rig, whose ECU sends DAQ values on the bus's thread.
class DiagWindowMeasuring : public testing::Test {
protected:
    DiagWindowMeasuring()
    {
        rig.load({"daq.a2l"});
        rig.measure({{"speed", "10ms"}});
        window->connect_to(rig.can.measurement, rig.can.host.notification);
        window->insert_signal({}, "speed");
    }

    QString value_text() const
    {
        const auto rows = window->value_rows();
        return rows.empty() ? QString() : rows.front()->text(DiagValueItem::value);
    }

    // Declared before the window, so the window is destroyed first, while the measurement it is
    // connected to still exists.
    DiagRig rig{SimulatedEcu::Protocol::xcp_on_can};
    std::unique_ptr<ZelDiagWindow> window = std::make_unique<ZelDiagWindow>(nullptr);
};

TEST_F(DiagWindowMeasuring, ShowsDaqValuesAndSurvivesRowsDeletedWhileRunning)
{
    ASSERT_EQ(window->value_rows().size(), 1u);
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.daq_running());
    // The condition refreshes the rows itself on each poll, as nothing else in the test does so
    // while it waits.
    EXPECT_TRUE(DiagRig::wait_for([&] {
        window->update_signals();
        return value_text().endsWith(" #");
    }));
    EXPECT_FALSE(window->form().pb_interface_configuration->isEnabled());

    // The interface still delivers to the deleted row's consumer until the stop.
    window->form().lv_values->topLevelItem(0)->setSelected(true);
    window->remove_selected_values();
    QTest::qWait(50);
    rig.stop();
    EXPECT_TRUE(window->form().pb_interface_configuration->isEnabled());
}

TEST_F(DiagWindowMeasuring, StartsAndStopsOftenAcrossAReloadOfTheDescription)
{
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        if (run == 25) {
            rig.load({"daq.a2l"});
            rig.measure({{"speed", "10ms"}});
            window->insert_signal({}, "speed");
        }
        ASSERT_TRUE(rig.start());
        if (run % 10 == 0) {
            ASSERT_TRUE(rig.daq_running());
        }
        window->update_signals();
        // Acts on the selection made at the end of the run before: run 2 selects the row, run 3
        // removes it while the rig is running.
        if (run % 7 == 3)
            window->remove_selected_values();
        rig.stop();
        window->update_signals();
        // Puts a removed row back, so that topLevelItem(0) below is not null.
        if (window->value_rows().empty())
            window->insert_signal({}, "speed");
        window->form().lv_values->topLevelItem(0)->setSelected(run % 7 == 2);
    }
    EXPECT_FALSE(window->value_rows().empty());
}

} // namespace
