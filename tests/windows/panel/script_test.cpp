/*
 * Runs scripts against the items of a panel. An event of a widget starts an action, and the script
 * reads or changes items by id; its changes are held by the item until a panel update or
 * push_values puts them into the widget. Since scripts report by printing to the log, the tests
 * wait for a marked line before they look at the results. Scripts are compiled before the rig is
 * started.
 */
#include "panel_test.h"

#include "widgets/hex_edit.h"
#include "windows/panel/item_directory.h"
#include "windows/panel/items/item_widgets.h"

#include <QTest>

namespace {

using test_support::wait_until;

class PanelScript : public PanelTest {
protected:
    void compile(const QByteArray& script)
    {
        ASSERT_EQ(interface.load_script(folder.write("panel.sig", script)), 0) << rig.host.log().toStdString();
    }

    // The object name is what the script searches for when it asks for an item's id.
    ZelPanelItem& add_named(const QString& type_name, const QString& name)
    {
        ZelPanelItem& item = add(type_name);
        item.widget()->setObjectName(name);
        return item;
    }

    // The action is stored by name, so the entry can be made before a script with that action has
    // been compiled.
    void add_action(const ZelPanelItem& item, const QString& event, const QString& action)
    {
        item.activation_group()->find(event)->entries.emplace_back(interface.name(), action, item.id());
    }

    /// Waits for the line that the script prints behind "=".
    std::string printed()
    {
        // The mark separates the script's output from other log lines. The text after the first
        // mark, up to the end of its line, is returned, so a test can read one line only.
        wait_until([this] { return rig.host.log().contains(": ="); });
        return rig.host.log().section(": =", 1).section('\n', 0, 0).toStdString();
    }
};

TEST_F(PanelScript, ClickRunsTheActionWithTheItemsIdAndTheScriptChangesOtherItems)
{
    ZelPanelItem& button = add("PushButton");
    add_action(button, "clicked", "go");
    auto& combo = widget_of<ZelPanelComboBox>(add_named("ComboBox", "choice"));
    auto& box = widget_of<QAbstractButton>(add_named("CheckBox", "box"));
    auto& hex = widget_of<QHexEdit>(add_named("Hex Editor", "hex"));
    // Printing comes last, so once the line is in the log all the changes above it have been made.
    // The update that follows then shows them.
    compile(R"(
        variables { byte bytes[3]; }
        on action "go" {
            bytes[1] = 7;
            panelItemSetText(panelItemGetIdByName("choice"), "_@a||b");
            panelItemSetValueDouble(panelItemGetIdByName("box"), 1.5);
            panelItemSetValueData(panelItemGetIdByName("hex"), bytes, 3);
            printf("=%d\n", this);
        })");
    ASSERT_TRUE(rig.start());

    QTest::mouseClick(button.widget(), Qt::LeftButton);
    EXPECT_EQ(printed(), std::to_string(button.id()));
    panel.update_signals();
    EXPECT_EQ(combo.items(), (QStringList{"a", "", "b"}));
    EXPECT_TRUE(box.isChecked());
    // The data contains zero bytes, so the expected array needs its length; as a plain string it
    // would end before the first byte.
    EXPECT_EQ(hex.data().left(3), QByteArray("\0\7\0", 3));

    combo.setCurrentText("b");
    // A text that is in the list is selected. One that is not replaces the current entry, which is
    // why b was selected first.
    combo.setCurrentText("c");
    EXPECT_EQ(combo.items(), (QStringList{"a", "", "c"}));
}

TEST_F(PanelScript, GettersSeeTheWidgetAndBadArgumentsFail)
{
    ZelPanelItem& edit = add("LineEdit");
    add_action(edit, "returnPressed", "read");
    // A buffer of 4 takes 3 characters and the closing zero. The calls that fail have a negative
    // size, a size beyond the 8 bytes of the array and a text without a closing zero.
    compile(R"(
        variables { char text[8]; char endless[2]; int length; }
        on action "read" {
            endless[0] = 'a';
            endless[1] = 'b';
            length = panelItemGetText(this, text, 4);
            printf("=%d %g, %d %s, %d %d %d, %d %d %d\n",
                   panelItemGetValueInt(this), panelItemGetValueDouble(this), length, text,
                   panelItemGetValueString(this, text, -1), panelItemGetText(this, text, 9),
                   panelItemSetText(this, endless),
                   panelItemGetIdByName("absent"), panelItemGetValueInt(0), panelItemSetValueInt(0, 1));
        })");
    ASSERT_TRUE(rig.start());

    widget_of<QLineEdit>(edit).setText("12345.5");
    QTest::keyClick(edit.widget(), Qt::Key_Return);
    EXPECT_EQ(printed(), "12345 12345.5, 3 123, -1 -1 -1, -1 0 -1");
}

TEST_F(PanelScript, ChangeOfAScriptOutlastsAPullAndRenewsAllForms)
{
    constexpr int value = ZelPanelItem::value_selector;
    ZelPanelItem& edit = add("LineEdit");
    edit.set_property_value_double(value, 2.5);
    // A pull reads the widget, which does not have the new value yet. It must leave a change by
    // the script in place until the push.
    edit.pull_values();
    EXPECT_EQ(edit.get_property_value_double(value), 2.5);
    edit.push_values();
    EXPECT_EQ(widget_of<QLineEdit>(edit).text(), "2.500000");

    edit.set_property_value_string(value, std::string(200, 'x'));
    edit.push_values();
    EXPECT_EQ(widget_of<QLineEdit>(edit).text().size(), 127);

    ZelPanelItem& box = add("CheckBox");
    // The h marks a hexadecimal number, so 12h is 18. The text is then made anew from the number
    // and reads 18, not 12h.
    box.set_property_value_string(value, "12h");
    EXPECT_EQ(box.get_property_value_double(value), 18);
    std::array<uint8_t, 4> text{9, 9, 9, 9};
    EXPECT_EQ(box.get_property_value_string(value, text), 2);
    // Two digits and a closing zero are written. The last byte keeps its 9, so the rest of the
    // buffer is not touched.
    EXPECT_THAT(text, testing::ElementsAre('1', '8', 0, 9));
}

TEST_F(PanelScript, ItemsAreFoundOnlyWhileTheyRunAndTheFirstKeepsAName)
{
    ZelPanelItem& first = add_named("LED", "twin");
    ZelPanelItem& second = add_named("LED", "twin");
    EXPECT_EQ(find_panel_item_by_name("twin"), nullptr);
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(find_panel_item_by_name("twin"), &first);
    // The second item shares its name with the first and loses the search by name, but its id
    // still leads to it.
    EXPECT_EQ(find_panel_item_by_id(second.id()), &second);
    rig.stop();
    EXPECT_EQ(find_panel_item_by_name("twin"), nullptr);
    EXPECT_EQ(find_panel_item_by_id(second.id()), nullptr);
}

TEST_F(PanelScript, ActionsFollowAReloadedScript)
{
    ZelPanelItem& button = add("PushButton");
    add_action(button, "pressed", "go");
    compile(R"(on action "go" {})");
    // Starting and stopping once lets the button find its action in the first script, before that
    // script is replaced.
    ASSERT_TRUE(rig.start());
    rig.stop();

    compile("on start {}");
    // The click comes before the panel has been told of the new script, when the action it used no
    // longer exists.
    widget_of<QAbstractButton>(button).click();
    panel.interface_configuration_changed(interface.name());
    EXPECT_TRUE(rig.host.log().contains("Action Fake1::go not found.\n"));

    compile(R"(on action "go" { printf("=again\n"); })");
    // The entry has outlasted the failed search, so it finds the action of the same name in the
    // third script without being added again.
    ASSERT_TRUE(rig.start());
    widget_of<QAbstractButton>(button).click();
    EXPECT_EQ(printed(), "again");
}

} // namespace
