/*
 * Tests the signal selection dialog, which is obtained through a free function and shared by the
 * windows that open it. The fixture fills two fake interfaces with signals that differ in type,
 * direction and flags. The tests then read the dialog's list and tree, and look at what arrives in
 * the opening window when signals are chosen.
 */
#include "interfaces/dialogs/signal_select.h"

#include "support/fake_interface.h"
#include "support/gui.h"

#include <QTreeWidget>

using namespace test_support;

namespace {

// Stands in for a window that takes signals; it records each one as "interface:signal".
class Opener : public QWidget {
public:
    QStringList inserted;

    void insert_signal(const QString& interface_name, const QString& signal_name)
    {
        inserted.append(interface_name + ':' + signal_name);
    }
};

QStringList texts_of(const QTreeWidgetItem& item)
{
    QStringList texts;
    for (int column = 0; column < item.treeWidget()->columnCount(); ++column)
        texts.append(item.text(column));
    return texts;
}

class SignalSelect : public testing::Test {
protected:
    SignalSelect()
    {
        // The dots in the name become columns: Speed is the name, Engine the next part and Db/Bus
        // the rest.
        ZelSignal& signal = first.add_signal("Db.Bus.Engine.Speed");
        signal.set_rate(100);
        signal.set_max(6553.5);
        first.add_signal("gear", ZelSignalType::integer).set_direction(ZelSignalDirection::input);
        first.add_signal("Counter").set_flags(ZelSignal::from_script);
        // Without the defined flag this signal must stay out of the list, whatever the filter.
        first.add_signal("Placeholder").clear_flags(ZelSignal::defined);
        second.add_signal("Other").set_direction(ZelSignalDirection::output);
    }

    // Opens the dialog anew on each call, so the names reflect the filter and the signals of that
    // moment.
    QStringList listed(const ZelSignalFilter& filter = {})
    {
        const auto& list = child<QTreeWidget>(*zel_signal_select_open(&window, false, filter), "signal_list");
        QStringList names;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            names.append(list.topLevelItem(row)->text(0));
        return names;
    }

    FakeHost host;
    FakeInterface first{host};
    FakeInterface second{host};
    Opener window;
};

} // namespace

TEST_F(SignalSelect, ListsTheDefinedSignalsThatPassTheFilter)
{
    EXPECT_EQ(listed(), QStringList({"Counter", "gear", "Other", "Speed"}));
    EXPECT_EQ(listed({.interface = &second}), QStringList("Other"));
    EXPECT_EQ(listed({.value_type = ZelSignalType::integer}), QStringList("gear"));
    // Speed is In/Out, and the output filter admits such signals as well; only the input signal
    // gear drops out.
    EXPECT_EQ(listed({.direction = ZelSignalDirection::output}), QStringList({"Counter", "Other", "Speed"}));
}

TEST_F(SignalSelect, SplitsNamesIntoColumns)
{
    ZelSignalSelect& dialog = *zel_signal_select_open(&window, false);
    const auto& list = child<QTreeWidget>(dialog, "signal_list");
    // Rows follow the sorted names regardless of case: Counter 0, gear 1, Other 2, Speed 3.
    EXPECT_EQ(texts_of(*list.topLevelItem(3)).join('|'),
              "Speed|Engine|Db/Bus|Fake1|In/Out|Float|event|100ms|0|6553.5|1|0");
    EXPECT_EQ(texts_of(*list.topLevelItem(1)).join('|'), "gear|||Fake1|Input|Integer|event|0ms|0|0|1|0");
    child<QTabWidget>(dialog).setCurrentIndex(1);
    screenshot(dialog, "signal_select_list");

    list.topLevelItem(2)->setSelected(true);
    dialog.add_selected();
    EXPECT_EQ(window.inserted, QStringList("Fake2:Other"));
}

TEST_F(SignalSelect, ANodeAddsEverySignalBelowItOnce)
{
    ZelSignalSelect& dialog = *zel_signal_select_open(&window, false);
    auto& tree = child<QTreeWidget>(dialog, "signal_tree");
    QTreeWidgetItem& root = *tree.topLevelItem(0);
    EXPECT_EQ(root.child(1)->text(0), "Script Defined");
    root.setSelected(true);
    // Selected both by itself and through its parent, gear must still be added once.
    root.child(2)->setSelected(true);
    tree.expandAll();
    screenshot(dialog, "signal_select_tree");

    dialog.add_selected();
    EXPECT_EQ(window.inserted, QStringList({"Fake1:Db.Bus.Engine.Speed", "Fake1:Counter", "Fake1:gear"}));
    EXPECT_TRUE(tree.selectedItems().isEmpty());

    window.inserted.clear();
    // A double click on a node with children adds nothing; on a leaf it adds that signal.
    emit tree.itemDoubleClicked(&root, 0);
    emit tree.itemDoubleClicked(root.child(2), 0);
    EXPECT_EQ(window.inserted, QStringList("Fake1:gear"));
}

TEST_F(SignalSelect, IsHandedFromWindowToWindow)
{
    // A QPointer becomes null if the dialog is deleted, which lets the check after the inner block
    // show that it outlives the second window.
    const QPointer<ZelSignalSelect> dialog = zel_signal_select_open(&window, false);
    {
        Opener next;
        next.setWindowTitle("Scope 2");
        ASSERT_EQ(zel_signal_select_open(&next, true), dialog);
        EXPECT_TRUE(dialog->isModal() && dialog->isWindow());
        EXPECT_EQ(dialog->windowTitle(), "Scope 2 Signal Selection");
        emit dialog->selected("Fake1", "gear");
        EXPECT_EQ(next.inserted.size(), 1);
        EXPECT_TRUE(window.inserted.isEmpty());
        // Detaching comes before the window goes out of scope, while its pointer is still valid.
        zel_signal_select_detach(&next);
    }
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(zel_signal_select_open(&window, false)->isModal());
}

TEST_F(SignalSelect, IsRebuiltWhenInterfacesOrSignalsChange)
{
    ZelSignalSelect* dialog = zel_signal_select_open(&window, false);
    dialog->show();
    host.notification.emit_interface_removed("Fake2");
    EXPECT_FALSE(dialog->isVisible());

    listed();
    first.add_signal("Added");
    // Adding a signal to an existing interface is followed by this call before the dialog is
    // reopened; the new interface below needs no such call.
    first.discard_signal_selection();
    EXPECT_TRUE(listed().contains("Added"));

    FakeInterface third(host);
    third.add_signal("Third");
    EXPECT_TRUE(listed().contains("Third"));
}
