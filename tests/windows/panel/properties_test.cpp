/*
 * Works the property dialog of panel items as a user would and then reads the results from the
 * item. Every test goes through edit, which installs a callback, selects the item and opens the
 * dialog; the callback runs the test's own steps and presses a button before edit returns. The
 * helpers look up fields in the dialog that is open at that moment, so they may be used only
 * within those steps. What was accepted stays on the item, and a second edit starts from it.
 */
#include "panel_test.h"

#include "interfaces/dialogs/signal_select.h"
#include "support/environment.h"
#include "windows/panel/items/item_widgets.h"

#include <QTest>
#include <QTreeWidget>

namespace {

using test_support::child;

class PanelProperties : public PanelTest {
protected:
    /// Opens the item's dialog, lets `work` use it, and presses the button.
    void edit(ZelPanelItem& item, const std::function<void()>& work, const QString& button = "pb_ok")
    {
        // The callback refers to the arguments of this call, so it is valid only until edit
        // returns. It also answers the signal selection that can open on top of the property
        // dialog, and tells the two apart by type.
        prompts.on_dialog = [&](QDialog& dialog) {
            if (auto* selection = qobject_cast<ZelSignalSelect*>(&dialog)) {
                // Emitting the signal stands for the user's choice. The selection must close
                // itself in response.
                emit selection->selected(interface.name(), signal_to_select);
                EXPECT_FALSE(selection->isVisible());
                // Leaving here keeps dialog_ on the property dialog, where the remaining steps of
                // the test still look for their fields.
                return;
            }
            dialog_ = &dialog;
            work();
            click(button);
        };
        panel.editor().set_selected_item(&item, false);
        panel.show_property_dialog_for_selected_item();
    }

    // Most fields are line edits, hence the default. Other widgets need their type named.
    template <class Widget = QLineEdit>
    Widget& field(const QString& name) const
    {
        return child<Widget>(*dialog_, name);
    }

    void click(const QString& name) const { field<QAbstractButton>(name).click(); }

    // Real key presses go through the field's validator and emit textEdited, both of which setText
    // would skip.
    void type(const QString& name, const QString& text) const
    {
        field(name).clear();
        QTest::keyClicks(&field(name), text);
    }

    // Qt emits activated for choices by the user, not for setCurrentIndex, so it is emitted by
    // hand. That also covers choosing the entry that is already current, where the index does not
    // change.
    void choose(const QString& name, int index) const
    {
        auto& combo = field<QComboBox>(name);
        combo.setCurrentIndex(index);
        emit combo.activated(index);
    }

    // Searches all levels for the exact text and takes the first match. The exception names the
    // missing row, where a null pointer would end the whole program.
    QTreeWidgetItem& row(const QString& view, const QString& text) const
    {
        const auto rows = field<QTreeWidget>(view).findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        if (rows.empty())
            throw std::runtime_error("no row " + text.toStdString());
        return *rows.front();
    }

    QString page_titles() const
    {
        const auto& pages = field<QTabWidget>("tab_widget");
        QStringList titles;
        for (int i = 0; i < pages.count(); ++i)
            titles.append(pages.tabText(i));
        return titles.join(", ");
    }

    static QVariant property(const ZelPanelItem& item, const QString& name)
    {
        return stored_property(*item.widget(), name);
    }

    // Set when the dialog opens and not reset afterwards, so it must not be used once edit has
    // returned.
    QDialog* dialog_ = nullptr;
    // The answer for the next signal selection. A test sets it before the click that opens the
    // selection.
    QString signal_to_select;
};

TEST_F(PanelProperties, OffersThePagesThatTheItemHas)
{
    // The first page is common to all items, so the titles here begin with the comma that joins
    // them to it. An empty text means that there is no other page.
    const std::pair<QString, QString> cases[] = {
        {"PushButton", ", Script Activation, Signal Settings, Signal Control"},
        {"PanelButton", ", Window List"},
        {"LineEdit", ", Script Activation, Signal Settings, Display Options"},
        {"ComboBox", ", Script Activation, String List"},
        {"Horizont", ", Signal Settings, Display Options, Bitmap Graphic, Pointer Graphic"},
        {"LCD Number", ", Signal Settings, Display Options"},
        {"LED", ", Signal Settings, LED Settings"},
        {"Bitmap Graphic", ", Bitmap Graphic"},
        {"Dial", ", Signal Settings"},
        {"GroupBox", ""},
    };
    for (const auto& [type_name, titles] : cases) {
        SCOPED_TRACE(type_name.toStdString());
        ZelPanelItem& item = add(type_name);
        edit(item, [&] {
            EXPECT_EQ(page_titles().toStdString(), "Basic Settings" + titles.toStdString());
            // isHidden tells whether the field itself was hidden. isVisible would also be false
            // for fields on a page that is not in front.
            EXPECT_EQ(field<QWidget>("cb_readonly").isHidden(), type_name != "LineEdit");
            EXPECT_EQ(field("le_minv_2").isHidden(), item.bindings().size() < 2);
            auto& pages = field<QTabWidget>("tab_widget");
            for (int i = 0; i < pages.count(); ++i) {
                pages.setCurrentIndex(i);
                test_support::screenshot(*dialog_, "properties " + type_name + ' ' + QString::number(i));
            }
        });
    }
}

TEST_F(PanelProperties, OkInAnUntouchedDialogChangesNothing)
{
    // With a decimal comma in the locale, a number that is formatted one way and parsed another
    // would change on the way through the dialog.
    const test_support::CommaLocale german;
    panel.read_panel_from_file(folder.write("desk.ui", test_support::read_file(ZEL_TEST_DATA_DIR + "/all_types.ui")));
    add("Tacho").binding(0)->override_range_min = 20.0;
    // A QLineEdit holds 32767 characters by default, so a text of this length would be cut short
    // if the dialog took it back from such a field.
    set_stored_property(*add("TextBrowser").widget(), "text", QString(40'000, 'x'));
    ASSERT_TRUE(panel.save_panel_to_file());
    // The comparison starts from a file the panel has saved itself, not from the test data, so
    // differences in layout between the two do not count.
    const QByteArray before = folder.read("desk.ui");

    for (const auto& item : panel.items())
        edit(*item, [] {});
    // Accepting marks the panel as changed even though the saved bytes turn out the same.
    EXPECT_TRUE(panel.is_changed());
    ASSERT_TRUE(panel.save_panel_to_file());
    EXPECT_EQ(folder.read("desk.ui").toStdString(), before.toStdString());
}

TEST_F(PanelProperties, AppliesChangedFieldsOnlyWhenAccepted)
{
    ZelPanelItem& tacho = add("Tacho");
    const QString picture = folder.filePath("face.png");
    QImage(4, 4, QImage::Format_Mono).save(picture);
    // The same steps run twice, first cancelled and then accepted. Had the cancelled run been
    // applied, the two check boxes would be toggled back by the second run and the expected values
    // would fail.
    const auto work = [&] {
        type("le_caption", "rpm");
        type("le_name", "engine");
        click("cb_enable");
        type("le_arc_size", "180");
        click("cb_paint_scale");
        type("le_picture_v_scale", "2.5");
        choose("combo_valign", 3);
        // The file is queued inside the steps because each run opens the file prompt once.
        prompts.files = {{picture}};
        click("pb_bitmap_open");
        EXPECT_EQ(field<QLabel>("tl_bitmap_preview").pixmap(Qt::ReturnByValue).width(), 4);
    };
    edit(tacho, work, "pb_cancel");
    EXPECT_FALSE(panel.is_changed());
    EXPECT_EQ(property(tacho, "arcSize"), 270.0);

    edit(tacho, work);
    // The kinds matter as well as the values: the name is a byte array, and the alignment is a
    // number.
    const std::pair<const char*, QVariant> expected[] = {
        {"text", "rpm"},       {"name", QByteArray("engine")}, {"enabled", false},  {"arcSize", 180.0},
        {"paintScale", false}, {"pictureVScale", 2.5},         {"pixmapVAlign", 3}, {"pixmapFile", picture},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(property(tacho, name), value) << name;
}

TEST_F(PanelProperties, FirstEntryOfAComboBoxCanReplaceAValueThatItCannotShow)
{
    ZelPanelItem& line_edit = add("LineEdit");
    auto& number = widget_of<ZelPanelLineEdit>(line_edit);
    number.setValue(1);
    // The choice of entry 0 must count even if the combo box already stood there because it had no
    // entry for the stored number.
    edit(line_edit, [&] { choose("combo_digits", 0); });
    EXPECT_EQ(property(line_edit, "numDigits"), 2);
    number.setValue(1);
    EXPECT_EQ(number.maxLength(), 2);

    ZelPanelItem& lcd = add("LCD Number");
    // The entries are shifted by one against the stored number: entry 4 stands for 3 decimals, and
    // entry 0 for -1.
    edit(lcd, [&] { choose("combo_decimals", 4); });
    EXPECT_EQ(property(lcd, "numDecimals"), 3);
    edit(lcd, [&] {
        EXPECT_EQ(field<QComboBox>("combo_decimals").currentText(), "3");
        choose("combo_decimals", 0);
    });
    EXPECT_EQ(property(lcd, "numDecimals"), -1);

    ZelPanelItem& led = add("LED");
    edit(led, [&] { choose("combo_led_color2", 3); });
    EXPECT_EQ(property(led, "ledColor2"), QColor(Qt::blue));
}

TEST_F(PanelProperties, ColourAndFontAreChosenAndReset)
{
    ZelPanelItem& label = add("TextLabel");
    edit(label, [&] {
        // No colour is queued yet, so this prompt is cancelled. The item then has no colour of its
        // own and there is nothing to reset.
        click("pb_chose_fg_color");
        EXPECT_FALSE(field<QWidget>("pb_reset_fg_color").isEnabled());
        prompts.colors = {Qt::blue};
        prompts.fonts = {QFont("Serif", 17)};
        click("pb_chose_fg_color");
        click("pb_chose_font");
        EXPECT_EQ(field<QLabel>("tl_font").text(), "Serif, 17");
    });
    EXPECT_EQ(foreground_color(*label.widget()), QColor(Qt::blue));
    EXPECT_EQ(label.widget()->font().pointSize(), 17);

    edit(label, [&] {
        click("pb_reset_fg_color");
        click("pb_reset_font");
    });
    // A reset has to remove the item's own palette and font, so that it inherits again. Setting
    // the inherited values explicitly would not be enough.
    EXPECT_FALSE(has_own_palette(*label.widget()));
    EXPECT_FALSE(has_own_font(*label.widget()));
}

TEST_F(PanelProperties, BindsBothSignalsWithTheirRanges)
{
    const test_support::CommaLocale german;
    interface.add_signal("X");
    interface.add_signal("Y");
    ZelPanelItem& xy = add("XY-Indicator");
    edit(xy, [&] {
        // The two selections open one after the other, so the answer is changed between the
        // clicks.
        signal_to_select = "X";
        click("pb_select_signal");
        signal_to_select = "Y";
        click("pb_select_signal_2");
        EXPECT_EQ(field("le_signal_name").text(), interface.display_name() + "::X");
        EXPECT_FALSE(field("le_minv").isEnabled());
        click("cb_range");
        // The limits are typed in the wrong order and come back sorted. The comma does not act as
        // a decimal point despite the locale: 1,5 ends up as 15, and 90.5 keeps its fraction.
        type("le_minv", "90.5");
        type("le_maxv", "1,5");
    });
    EXPECT_EQ(xy.binding(0)->signal(), &signal("X"));
    EXPECT_EQ(xy.binding(1)->signal(), &signal("Y"));
    EXPECT_EQ(property(xy, "rangeMin"), 15.0);
    EXPECT_EQ(property(xy, "rangeMax"), 90.5);

    edit(xy, [&] {
        // Only the upper limit is typed this time. The lower one keeps its 15, so the limits are
        // already in order.
        type("le_maxv", "200");
        click("pb_clear_signal_2");
    });
    EXPECT_EQ(property(xy, "rangeMax"), 200.0);
    EXPECT_EQ(xy.binding(1)->signal(), nullptr);

    ZelPanelItem& button = add("PushButton");
    edit(button, [&] { type("le_value_active", "7"); });
    EXPECT_EQ(button.binding(0)->active_value, 7.0);
}

TEST_F(PanelProperties, ActionsStayUntilTheUserRemovesThem)
{
    // The script has an action and a key handler, but the list of possible actions must offer just
    // the action, hence the one child below.
    ASSERT_EQ(interface.load_script(folder.write("a.sig", "on action \"go\" {} on key 'k' {}")), 0);
    ZelPanelItem& button = add("PushButton");
    // The reference is held while the dialog works, and the results are read through it, so
    // accepting has to change this list in place.
    auto& entries = button.activation_group()->find("clicked")->entries;
    // Both entries name an interface that does not exist. They cannot be resolved, yet they may
    // disappear only when the user removes them.
    entries.emplace_back("Gone1", "kept", button.id());
    entries.emplace_back("Gone1", "removed", button.id());

    edit(button, [&] {
        auto& possible = field<QTreeWidget>("lv_script_actions");
        ASSERT_EQ(possible.topLevelItem(0)->childCount(), 1);
        // The top row is the heading of an interface, not an action, so it can be neither added
        // nor removed.
        possible.setCurrentItem(possible.topLevelItem(0));
        EXPECT_FALSE(field<QWidget>("pb_add_action").isEnabled());
        EXPECT_FALSE(field<QWidget>("pb_remove_action").isEnabled());
        possible.setCurrentItem(&row("lv_script_actions", "go"));
        click("pb_add_action");
        field<QTreeWidget>("lv_triggered_actions").setCurrentItem(&row("lv_triggered_actions", "Gone1::removed"));
        click("pb_remove_action");
    });
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NE(entries[0].resolve(), nullptr);
    EXPECT_EQ(entries[1].action_name(), "kept");
}

TEST_F(PanelProperties, WindowsThatAreNotOpenStayListed)
{
    panel.set_identifier("DESK");
    ZelPanelItem& button = add("PanelButton");
    // Neither name belongs to an open window. The dialog must still list them, or accepting it
    // would drop them silently.
    set_stored_property(*button.widget(), "activationList", "TRACE||CLOSED");
    edit(button, [&] {
        row("lv_window_list", "DESK").setSelected(true);
        row("lv_window_list", "TRACE").setSelected(false);
    });
    // The deselected name is gone, the untouched one stays, the new one is added and the empty
    // entry between the bars is not kept.
    EXPECT_EQ(property(button, "activationList"), "CLOSED|DESK");
}

TEST_F(PanelProperties, StringListIsEdited)
{
    ZelPanelItem& combo = add("ComboBox");
    // Each call edits the list that the previous call left, so the blocks below depend on their
    // order.
    const auto expect_after = [&](const std::function<void()>& work, const QStringList& expected) {
        edit(combo, work);
        EXPECT_EQ(property(combo, "items").toStringList(), expected);
    };
    const auto select = [&](const QString& text) { row("lv_string_list", text).setSelected(true); };

    expect_after(
        [&] {
            // Return adds the text as an entry. It must not reach the dialog's default button,
            // which would close the dialog after the first letter.
            QTest::keyClicks(&field("le_string_new"), "a\rb\rc\rd\re\r");
            EXPECT_TRUE(dialog_->isVisible());
        },
        {"a", "b", "c", "d", "e"});
    expect_after(
        [&] {
            select("c");
            select("d");
            // The selected pair moves as a block: a c d b e, then c d a b e. At the top, moving up
            // is disabled, and one step down gives a c d b e again.
            click("pb_string_move_up");
            click("pb_string_move_up");
            EXPECT_FALSE(field<QWidget>("pb_string_move_up").isEnabled());
            click("pb_string_move_down");
        },
        {"a", "c", "d", "b", "e"});
    expect_after(
        [&] {
            select("e");
            QTest::keyClick(&field<QTreeWidget>("lv_string_list"), Qt::Key_Delete);
            // Two menus open, so two choices are queued. The first sort gives a b c d and the
            // second reverses it; z is added afterwards and stays at the end, because sorting is
            // not repeated.
            prompts.menu_choices = {"Sort Items", "Sort Items"};
            for (int i = 0; i < 2; ++i)
                emit field<QTreeWidget>("lv_string_list").customContextMenuRequested({});
            QTest::keyClicks(&field("le_string_new"), "z\r");
        },
        {"d", "c", "b", "a", "z"});
    expect_after(
        [&] {
            auto& list = field<QTreeWidget>("lv_string_list");
            // Double-clicking opens an editor inside the list, which is found as its child. The
            // text may be taken over with a delay after Return, so the test waits for it.
            emit list.itemDoubleClicked(list.topLevelItem(0), 0);
            QTest::keyClicks(&child<QLineEdit>(list), "new\r");
            EXPECT_TRUE(test_support::wait_until([&] { return list.topLevelItem(0)->text(0) == "new"; }));
        },
        {"new", "c", "b", "a", "z"});
}

} // namespace
