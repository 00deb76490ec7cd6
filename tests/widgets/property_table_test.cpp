/*
 * Edits a list of named properties in a table and reads the values back, also while an editor is
 * still open. The fixture fills the table from sample_properties(), open_editor starts an edit in
 * the value column, and read_back copies the table into the list and tells whether anything
 * changed. A further test sends such a list through a configuration file.
 */
#include "widgets/property.h"
#include "widgets/property_table.h"

#include "config/config.h"
#include "support/files.h"
#include "support/gui.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Used as row numbers, so the order has to match the order of the append calls below.
enum Row { gain, enabled, channel, attempts, title, heading };

QPropertyList sample_properties()
{
    QPropertyList list;
    list.append({"gain", 1.2345678}).set_unit("V");
    list.append({"enabled", true});
    QProperty& choice = list.append({"channel", 2});
    choice.add_choice("A", 1);
    choice.add_choice("B", 2);
    list.append({"attempts", 31}).add_choice("only one", 31);
    list.append({"title", "Größe"});
    list.append(QProperty("heading"));
    return list;
}

struct PropertyTable : testing::Test {
    PropertyTable()
    {
        table.set_properties(&list);
        table.show();
    }

    QString text(int row) { return table.item(row, QPropertyTable::value_column)->text(); }

    template <class Editor>
    Editor& open_editor(int row)
    {
        // Qt deletes closed editors later, through an event. Delivering it here keeps the search
        // for a child from finding the previous editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        table.setCurrentCell(row, QPropertyTable::value_column);
        QTest::keyClick(&table, Qt::Key_F2);
        return test_support::child<Editor>(table);
    }

    bool read_back()
    {
        // Starts as true, so a result of false must have come from the table.
        bool changed = true;
        table.get_properties(&list, &changed);
        return changed;
    }

    // Declared before the table, so it exists when the constructor passes its address and outlives
    // the table.
    QPropertyList list = sample_properties();
    QPropertyTable table;
};

TEST_F(PropertyTable, UntouchedValuesAreNoChange)
{
    test_support::screenshot(table, "property_table");
    EXPECT_EQ((QStringList{text(gain), text(enabled), text(channel), text(attempts), text(title), text(heading)}),
              (QStringList{"1.23457", "On", "B", "31", "Größe", ""}));
    // The cell shows 1.23457. Opening the editor and leaving the text alone must not replace the
    // full value with this rounded one.
    open_editor<QLineEdit>(gain);
    EXPECT_FALSE(read_back());
    EXPECT_EQ(list.find("gain")->double_value(), 1.2345678);

    table.set_properties(nullptr);
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.horizontalHeaderItem(QPropertyTable::unit_column)->text(), "Unit");
}

TEST_F(PropertyTable, TextStillBeingTypedCounts)
{
    table.setCurrentCell(attempts, QPropertyTable::value_column);
    // The key opens the editor and lands before the old text, which gives -31. The x is refused
    // and the 1 follows the minus: -131. The edit is never confirmed before reading back.
    QTest::keyClicks(&table, "-");
    QTest::keyClicks(&test_support::child<QLineEdit>(table), "x1");
    EXPECT_TRUE(read_back());
    EXPECT_EQ(list.find("attempts")->int_value(), -131);

    auto& editor = open_editor<QLineEdit>(gain);
    editor.clear();
    // Only one of the two separators takes effect, which leaves 2.5.
    QTest::keyClicks(&editor, "2,.5");
    EXPECT_TRUE(read_back());
    EXPECT_EQ(list.find("gain")->double_value(), 2.5);
}

TEST_F(PropertyTable, EmptiedNumberIsZero)
{
    auto& editor = open_editor<QLineEdit>(attempts);
    editor.clear();
    QTest::keyClick(&editor, Qt::Key_Return);
    // The cell stays blank, although the value read from it is 0.
    EXPECT_EQ(text(attempts), "");
    EXPECT_TRUE(read_back());
    EXPECT_EQ(list.find("attempts")->int_value(), 0);
}

TEST_F(PropertyTable, ChoosingAnEntryEndsTheEdit)
{
    QTest::keyClick(&open_editor<QComboBox>(enabled), Qt::Key_Down);
    // The new text is in the cell without Return or a change of focus.
    EXPECT_EQ(text(enabled), "Off");
    QTest::keyClick(&open_editor<QComboBox>(channel), Qt::Key_Up);
    EXPECT_TRUE(read_back());
    EXPECT_FALSE(list.find("enabled")->bool_value());
    EXPECT_EQ(list.find("channel")->int_value(), 1);
}

TEST_F(PropertyTable, RowsAreMatchedByName)
{
    QPropertyList other;
    // This title is in row 0 of its list but in row 4 of the table, so matching by position would
    // fail. The table's heading has no value and leaves the 7 alone.
    other.append({"title", "old"});
    other.append({"heading", 7});
    bool changed = false;
    table.get_properties(&other, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(other.find("title")->string_value(), "Größe");
    EXPECT_EQ(other.find("heading")->int_value(), 7);
}

TEST(PropertyList, ValuesSurviveTheConfigurationFile)
{
    test_support::TempDir dir;
    PnxConfig written(dir.filePath("properties.zel"));
    QPropertyList stored = sample_properties();
    stored.append({"sample rate", 7});
    stored.write_configuration(*written.add_group("plugin")->add_group("properties"));
    ASSERT_EQ(written.write(), 0);

    // The starting values differ from the stored ones, so a match can only come from the file. The
    // last name is not in the file and keeps its 5.
    QPropertyList list;
    list.append({"gain", 0.0});
    list.append({"enabled", false});
    list.append({"sample rate", 0});
    list.append({"title", ""});
    list.append({"not stored", 5});
    // A second object reads the file, so nothing can carry over from the one in memory.
    PnxConfig read(written.filename());
    ASSERT_EQ(read.read(), 0);
    list.read_configuration(*read.get_group("plugin")->get_group("properties"));

    EXPECT_EQ(list.find("gain")->double_value(), 1.2345678);
    EXPECT_TRUE(list.find("enabled")->bool_value());
    EXPECT_EQ(list.find("sample rate")->int_value(), 7);
    EXPECT_EQ(list.find("title")->string_value(), "Größe");
    EXPECT_EQ(list.find("not stored")->int_value(), 5);
}

TEST_F(PropertyTable, ReportsTheDeleteKey)
{
    QSignalSpy pressed(&table, &QPropertyTable::delete_key_pressed);
    QTest::keyClick(&table, Qt::Key_Delete);
    EXPECT_EQ(pressed.count(), 1);
}

} // namespace
