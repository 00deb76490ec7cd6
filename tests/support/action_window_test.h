/*
 * Works a ZelActionWindow through its table's buttons, cell editors and context menu, and reads
 * the results back from the cells. open() has to come first, because the other helpers reach the
 * table through the window pointer that it sets. After start_by_hand() the CAN interfaces run on
 * the fixture's wheel, which advance() turns one step at a time.
 */
#pragma once

#include "base/timer_wheel.h"
#include "interfaces/triggers/trigger_list.h"
#include "support/can_window_rig.h"
#include "support/fake_prompts.h"
#include "support/gui.h"
#include "windows/action_table/action_window.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>

namespace test_support {

/// Works a send or replay window as a user does.
class ActionWindowTest : public testing::Test {
protected:
    ~ActionWindowTest() override
    {
        rig.stop();
        rig.delete_windows();
        global_trigger_list().clear();
    }

    /// `rows` holds the keys of each row.
    void open(const QString& type, const QStringList& rows, const QString& keys = {})
    {
        // Rows "a" and "b" give `messages=( ( a ) ( b ) )`; without rows the whole line is left
        // out.
        const QString list = rows.isEmpty() ? "" : "messages=( ( " + rows.join(" ) ( ") + " ) )\n";
        window = &rig.load<ZelActionWindow>(QString('[' + type + "]\n" + list + keys).toStdString());
    }

    /// Starts a measurement whose time passes only in `advance`.
    void start_by_hand()
    {
        // The connection ends with this object on return, so a later start does not get the wheel
        // through it.
        const QObject for_this_start;
        QObject::connect(&rig.measurement(), &ZelMeasurement::prepare_automatic_update, &for_this_start, [this] {
            for (ZelCanIf* interface : ZelCanIf::can_interfaces())
                interface->set_timer_wheel(&wheel, false);
        });
        ASSERT_TRUE(rig.start());
    }

    /// Lets time pass. For each frame that the row sends, answers after how many milliseconds it did.
    std::vector<int> advance(int milliseconds, int row = 0)
    {
        std::vector<int> times;
        for (int time = 1; time <= milliseconds; ++time) {
            // A counter that goes from 4 to 6 in the third step adds 3 twice; one that stands
            // still adds nothing.
            const int before = counter(row);
            wheel.advance(wheel.current_time() + 1);
            times.insert(times.end(), counter(row) - before, time);
        }
        QCoreApplication::processEvents();
        return times;
    }

    ZelActionTable& table() const { return child<ZelActionTable>(*window); }
    QToolButton& tool(const char* name) const { return child<QToolButton>(*window, name); }
    QString cell(int row, int column) const { return table().item(row, column)->text(); }
    void press(int row) const { table().button(row).click(); }

    QString label(int row) const
    {
        window->update_signals();
        return table().button(row).text();
    }

    int counter(int row) const
    {
        // The cell is refreshed first; text that is no number reads as 0.
        window->update_signals();
        return cell(row, counter_column).toInt();
    }

    template <class Editor = QWidget>
    static Editor& editor(QTableWidget& owner, int row, int column)
    {
        // The cell must be current, as the editor is looked up by the current index below. An
        // editor of another class than asked for throws std::bad_cast.
        owner.setCurrentCell(row, column);
        owner.editItem(owner.item(row, column));
        return dynamic_cast<Editor&>(*owner.indexWidget(owner.currentIndex()));
    }

    void type(int row, int column, const QString& keys) const
    {
        QTest::keyClicks(&editor(table(), row, column), keys);
        table().end_edit();
    }

    /// Picks an entry of the cell's list, and does nothing else to end the edit.
    void choose(int row, int column, const QString& entry) const
    {
        auto& combo = editor<QComboBox>(table(), row, column);
        ASSERT_GE(combo.findText(entry), 0);
        combo.setCurrentIndex(combo.findText(entry));
        // Qt emits activated only for a user's choice, not for setCurrentIndex.
        emit combo.activated(combo.currentIndex());
    }

    void choose_in_menu(int row, int column, const QString& entry)
    {
        prompts.menu_choices = {entry};
        emit table().customContextMenuRequested(table().visualRect(table().model()->index(row, column)).center());
    }

    int counter_column = 0;
    // Declared before the rig and so destroyed after it, since the rig's interfaces are given its
    // address.
    ZelTimerWheel wheel;
    std::array<FrameRecorder, 2> recorders;
    FakePrompts prompts;
    CanWindowRig rig;
    ZelActionWindow* window = nullptr;
};

} // namespace test_support
