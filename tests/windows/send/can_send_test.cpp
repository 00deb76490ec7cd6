#include "base/key_code.h"
#include "interfaces/global_accel.h"
#include "interfaces/signal_list.h"
#include "support/action_window_test.h"
#include "widgets/select_key.h"
#include "windows/send/can_send.h"
#include "windows/send/send_row.h"

#include <QDockWidget>
#include <QLineEdit>

using namespace test_support;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

constexpr char database[] = R"(VERSION ""
BS_:
BU_: ECU
BO_ 256 Ramp: 2 ECU
 SG_ Level : 0|8@1+ (0.1,0) [0|10] "V" ECU
 SG_ Speed : 8|8@1+ (0.5,0) [0|100] "km/h" ECU
)";

class Send : public ActionWindowTest {
protected:
    using enum SendRow::Column;

    Send()
    {
        register_send_window();
        counter_column = transmitted_column;
        can2.add_receiver(&bus);
    }

    /// The rows are on CAN1.
    void open(QStringList rows, const QString& keys = {})
    {
        for (QString& row : rows)
            row += " {canif}\"CAN1\"";
        ActionWindowTest::open("CanSend", rows, keys);
    }

    QString identifiers() const
    {
        QString all;
        for (int row = 0; row < table().rowCount(); ++row)
            all += cell(row, id_column);
        return all;
    }

    bool is_red(int row) const
    {
        return table().button(row).palette().color(QPalette::Active, QPalette::ButtonText) == Qt::red;
    }
    QTableWidget& signal_table() const { return child<QTableWidget>(*window, "signal_table"); }

    ZelCanIf& can1 = rig.add_can(database);
    ZelCanIf& can2 = rig.add_can();
    FrameRecorder& bus = recorders[0];
};

TEST_F(Send, ACountedRowKeepsItsPeriodWhileItIsMoved)
{
    open({});
    tool("row_insert").click();
    tool("row_insert").click();
    type(0, id_column, "123hx");
    choose(0, dlc_column, "3");
    type(0, data_column, "112233");
    type(0, rate_column, "100");
    type(0, count_column, "3");
    EXPECT_FALSE(table().button(0).isEnabled());

    start_by_hand();
    press(0);
    EXPECT_THAT(advance(150), ElementsAre(100));
    tool("row_move_down").click();
    EXPECT_EQ(label(0), "Send");
    EXPECT_EQ(label(1), "Stop");
    EXPECT_THAT(advance(500, 1), ElementsAre(50, 150));
    EXPECT_EQ(label(1), "Start");
    rig.stop();
    EXPECT_THAT(bus.texts(), ElementsAre("123hx 11 22 33", "123hx 11 22 33", "123hx 11 22 33"));
}

TEST_F(Send, EveryWayOfEndingARunEndsItsFrames)
{
    const std::function<void()> ways[] = {
        [&] { press(0); },
        [&] { type(0, rate_column, "0"); },
        [&] { choose_in_menu(0, 0, "Remove this Line"); },
        [&] { rig.delete_windows(); },
        [&] {
            choose(0, 0, "");
            window->delete_message(0);
        },
    };
    for (const auto& end_run : ways) {
        SCOPED_TRACE(&end_run - ways);
        open({"{rate}10"});
        start_by_hand();
        press(0);
        EXPECT_THAT(advance(25), ElementsAre(10, 20));
        end_run();
        wheel.advance(wheel.current_time() + 100);
        rig.stop();
        EXPECT_EQ(bus.frames().size(), 2u);
        bus.clear();
        rig.delete_windows();
    }
}

TEST_F(Send, KeysAndTriggersActLikeTheButton)
{
    ZelTrigger& gate = global_trigger_list().add("Gate");
    open({R"({id}"1" {dlc}0 {onkey}4198448)", R"({id}"2" {dlc}0 {trigger}"Running")", R"({id}"3" {dlc}1)",
          R"({id}"4" {rate}10 {trigger}"Gate")"});
    editor<ZelSelectKey>(table(), 2, key_column).set_key(key_code::ctrl | key_code::f1);
    start_by_hand();

    QTest::keyClicks(&editor(table(), 2, data_column), "7f");
    EXPECT_TRUE(global_accel().dispatch(key_code::from_qt(Qt::Key_F1, Qt::ControlModifier)));
    EXPECT_THAT(bus.texts(3), ElementsAre("2h", "3h 7F", "1h"));

    gate.pulse();
    EXPECT_THAT(advance(25, 3), ElementsAre(10, 20));
    gate.pulse();
    EXPECT_THAT(advance(25, 3), IsEmpty());
    EXPECT_EQ(counter(1), 1);
}

TEST_F(Send, WhatIsShownIsSent)
{
    open({R"({id}"5" {dlc}3 {data}"1 2 3")"});
    start_by_hand();
    EXPECT_EQ(cell(0, data_column), "01 02 03");

    choose(0, dlc_column, "1");
    choose(0, dlc_column, "2");
    EXPECT_EQ(cell(0, data_column), "01 00");
    choose(0, id_column, "Error Frame");
    press(0);
    type(0, id_column, "6");
    press(0);
    type(0, id_column, "7r");
    EXPECT_EQ(cell(0, dlc_column), "0");
    press(0);
    EXPECT_THAT(bus.texts(3), ElementsAre("ERROR FRAME", "6h 01 00", "7hr"));
}

TEST_F(Send, EditorsRefuseWhatTheCellCannotHold)
{
    open({"{dlc}2", "{dlc}200"});
    auto& data = editor<QLineEdit>(table(), 0, data_column);
    QTest::keyClicks(&data, "1x2");
    EXPECT_EQ(data.cursorPosition(), 3);
    QTest::keyClick(&data, Qt::Key_Backspace);
    QTest::keyClick(&data, Qt::Key_Delete);
    QTest::keyClicks(&data, "Abcd");
    table().end_edit();
    EXPECT_EQ(cell(0, data_column), "1A bc");

    type(0, rate_column, "-9999.99999");
    EXPECT_EQ(cell(0, rate_column), "9999999");
    EXPECT_EQ(editor<QComboBox>(table(), 0, dlc_column).count(), 9);
    editor(table(), 1, dlc_column);
    table().end_edit();
    EXPECT_EQ(cell(1, dlc_column), "64");
}

TEST_F(Send, SelectedRowsMoveAndGoTogether)
{
    open({R"({id}"0")", R"({id}"1")", R"({id}"2")", R"({id}"3")", R"({id}"4")"});
    EXPECT_FALSE(tool("row_delete").isEnabled());
    table().select_rows({1, 2}, 1);
    tool("row_move_up").click();
    EXPECT_EQ(identifiers(), "12034");
    EXPECT_FALSE(tool("row_move_up").isEnabled());
    window->shuffle_up();

    table().select_rows({0, 3}, 0);
    tool("row_move_down").click();
    EXPECT_EQ(identifiers(), "21043");
    EXPECT_FALSE(tool("row_move_down").isEnabled());
    tool("row_delete").click();
    EXPECT_EQ(identifiers(), "204");
}

TEST_F(Send, TheSignalTableEditsTheCurrentRowAndOnlyOnRequest)
{
    open({R"({id}"Ramp:100" {dlc}2 {data}"FF FF")", R"({id}"256" {dlc}2)"});
    tool("signal_table").click();
    table().setCurrentCell(0, 0);
    ASSERT_EQ(signal_table().rowCount(), 2);
    EXPECT_EQ(cell(0, data_column), "FF FF"); // both values are out of range

    QTest::keyClicks(&editor(signal_table(), 0, 2), "0.3");
    table().setCurrentCell(1, 0);
    EXPECT_EQ(cell(0, data_column), "03 ff");
    EXPECT_EQ(cell(1, data_column), "00 00");

    QTest::keyClicks(&editor(signal_table(), 0, 2), "1");
    window->delete_message(1);
    EXPECT_EQ(cell(0, data_column), "03 ff");

    child<QDockWidget>(*window).close();
    EXPECT_FALSE(tool("signal_table").isChecked());
}

TEST_F(Send, AWrittenSignalGoesIntoTheDefaultRowAlsoAfterAReload)
{
    open({R"({id}"Ramp" {dlc}2 {rate}1)", R"({id}"Ramp" {dlc}2)"}, "signal_table_visible = true\n");
    table().setCurrentCell(0, 0);
    rig.folder.write("CAN1/net.dbc", QByteArray(database).replace("256", "257"));
    can1.reload_files();
    EXPECT_TRUE(is_red(0));
    EXPECT_FALSE(is_red(1));

    ZelSignal* speed = can1.signal_list().find("net.Ramp.Speed");
    RecordingConsumer registration(speed);
    ASSERT_TRUE(rig.start());
    can1.register_signal_consumer(&registration);
    press(0);
    can1.write_signal(speed, ZelSignalValue(2.5));
    EXPECT_TRUE(wait_until([&] { return cell(0, data_column) == "00 05"; }));
    EXPECT_EQ(signal_table().item(1, 2)->text(), "2.5");
    EXPECT_EQ(cell(1, data_column), "00 00");
    EXPECT_TRUE(wait_until([&] { return bus.texts(1).back() == "101h 00 05"; }));
    rig.stop();
}

TEST_F(Send, ARunningRowNeverSendsAHalfEditedFrame)
{
    CanSendMessage message;
    message.set_channel(&can1);
    message.set_rate(1);
    message.edit_frame([](CanFrame& frame) { frame.dlc = 8; });
    ASSERT_TRUE(rig.start());
    message.send();
    for (uint8_t value = 0; message.transmitted() < 100; ++value)
        message.edit_frame([value](CanFrame& frame) { std::ranges::fill(frame.data, value); });
    rig.stop();
    for (const CanFrame& frame : bus.frames())
        EXPECT_THAT(frame.payload(), testing::Each(frame.data[0]));
}

TEST_F(Send, RowsFollowTheirTriggerAndInterface)
{
    ZelTrigger& gate = global_trigger_list().add("Gate");
    open({R"({id}"Ramp" {trigger}"Gate")"});
    global_trigger_list().rename(gate, "Door");
    EXPECT_EQ(cell(0, table().trigger_column()), "Door");
    EXPECT_THAT(rig.save(*window), HasSubstr("Door"));
    global_trigger_list().remove(&gate);
    EXPECT_EQ(cell(0, table().trigger_column()), " --- ");

    rig.remove_interface(can1);
    EXPECT_EQ(cell(0, 0), "");
    EXPECT_FALSE(is_red(0));
    EXPECT_THAT(rig.save(*window), testing::Not(HasSubstr("canif")));
}

TEST_F(Send, SurvivesSavingAndLoading)
{
    open({R"({id}"Ramp:100" {dlc}2 {data}"Ab 01" {onkey}4198448 {rate}20 {count}7 {trigger}"Running")"},
         "signal_table_visible = true\ncol_width_rate = 77\n");
    choose_in_menu(0, 0, "Comment");
    choose_in_menu(0, rate_column, "Hide this Column");
    editor<QLineEdit>(table(), 0, table().comment_column()).setText("Привет");
    const int changes = rig.configuration_changes;
    table().end_edit();
    EXPECT_GT(rig.configuration_changes, changes);

    const std::string saved = rig.save(*window);
    window = &rig.reopen(*window);
    EXPECT_EQ(rig.save(*window), saved);
    QStringList cells;
    for (int column = 0; column < table().action_column(); ++column)
        cells << cell(0, column);
    EXPECT_EQ(cells.join('|'), "CAN 1|Ramp:100|2|Ab 01|20|7|0|CTRL+F1|Привет|Running");
    EXPECT_TRUE(tool("signal_table").isChecked());
    EXPECT_TRUE(table().isColumnHidden(rate_column));
    choose_in_menu(0, 0, "Rate[ms]");
    EXPECT_EQ(table().columnWidth(rate_column), 77);
}

} // namespace
