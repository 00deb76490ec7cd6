#include "netdb/cluster_list.h"
#include "support/can_rig.h"
#include "support/gui.h"
#include "windows/signal_table/can_signal_table.h"
#include "windows/signal_table/signal_table_cells.h"

#include <QLineEdit>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

using namespace test_support;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr char database[] = R"(VERSION ""
BS_:
BU_: ECU
BO_ 1 Mixed: 8 ECU
 SG_ Page M : 0|8@1+ (1,0) [0|0] "" ECU
 SG_ Tenth m2 : 8|8@1+ (0.1,0) [0|10] "V" ECU
 SG_ Falling m3 : 8|8@1+ (-0.5,10) [0|0] "" ECU
 SG_ Wide : 16|40@1+ (1,0) [0|0] "" ECU
BO_ 2 Real: 4 ECU
 SG_ Value : 0|32@1- (1,0) [0|0] "" ECU
SIG_VALTYPE_ 2 Value : 1;
)";

class SignalTable : public testing::Test {
protected:
    SignalTable()
    {
        widget.set_candb_cluster(&rig.add({.database = database}).databases());
        widget.show();
        QObject::connect(&widget, &ZelCanSignalTable::can_data_changed,
                         [this](const CanFrame& frame) { edits.push_back(frame.data_text()); });
    }

    void show(const CanFrame& frame) { widget.set_can_data(&frame); }

    std::vector<std::string> rows() const
    {
        std::vector<std::string> lines;
        for (int row = 0; row < table.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column <= signal_column::unit; ++column)
                cells << table.item(row, column)->text();
            lines.push_back(cells.join(' ').trimmed().toStdString());
        }
        return lines;
    }

    void type(int row, int column, const QString& keys)
    {
        table.setCurrentCell(row, column);
        table.editItem(table.item(row, column));
        QTest::keyClicks(table.indexWidget(table.currentIndex()), keys);
        widget.end_edit();
    }

    QSlider& slider(int row) const { return static_cast<QSlider&>(*table.cellWidget(row, signal_column::range)); }

    CanRig rig;
    ZelCanSignalTable widget{nullptr, "table", true};
    QTableWidget& table = child<QTableWidget>(widget);
    std::vector<std::string> edits;
};

TEST_F(SignalTable, ShowsTheSelectedBranchAndWritesNothingUnasked)
{
    show(can_frame(1, {2, 255, 0, 0, 0, 0, 0xff, 0}));
    EXPECT_THAT(rows(), ElementsAre("Page 2 2", "Tenth 255 25.5 V", "Wide 1095216660480 1.09522e+12"));
    type(2, signal_column::physical, "");
    screenshot(widget, "signal_table");

    show(can_frame(1, {3, 4}));
    EXPECT_THAT(rows(), ElementsAre("Falling 4 8", "Page 3 3", "Wide NA NA"));
    EXPECT_EQ(std::pair(slider(0).minimum(), slider(0).maximum()), std::pair(0, 255));
    EXPECT_FALSE(slider(2).isEnabled());

    widget.set_candb_cluster(nullptr);
    EXPECT_THAT(rows(), IsEmpty());
    EXPECT_THAT(edits, IsEmpty());
}

TEST_F(SignalTable, TypedValuesAndSlidersReachTheFrame)
{
    show(can_frame(1, {2, 0, 0, 0, 0, 0, 0, 0}));
    type(1, signal_column::physical, "0.3");
    type(2, signal_column::raw, "4294967297");
    slider(2).setValue(slider(2).maximum());
    type(0, signal_column::raw, "3");
    EXPECT_THAT(rows(), ElementsAre("Falling 3 8.5", "Page 3 3", "Wide 1099511627775 1.09951e+12"));
    slider(1).setValue(2);
    EXPECT_EQ(rows()[1], "Tenth 3 0.3 V");

    show(can_frame(2, {0, 0, 0, 0}));
    slider(0).setValue(750'000);
    EXPECT_THAT(rows(), ElementsAre("Value 500 500"));
    EXPECT_THAT(edits, ElementsAre("02 03 00 00 00 00 00 00", "02 03 01 00 00 00 01 00", "02 03 FF FF FF FF FF 00",
                                   "03 03 FF FF FF FF FF 00", "02 03 FF FF FF FF FF 00", "00 00 FA 43"));
}

} // namespace
