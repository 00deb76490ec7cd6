/*
 * Checks a file field and the small helpers for tables and combo boxes on real widgets, with fakes
 * for the dialogs and the started programs. A test queues the user's answers in the fakes, clicks,
 * and then reads the messages and command lines they recorded. Recorded messages add up over a
 * test, so later steps count from the earlier ones.
 */
#include "support/fake_commands.h"
#include "support/fake_prompts.h"
#include "support/files.h"
#include "widgets/combo_select.h"
#include "widgets/file_field.h"
#include "widgets/table_helpers.h"

#include <gtest/gtest.h>

TEST(FileField, TakesOnlyReadableFilesAndEditsThemBesideTheProgram)
{
    const test_support::TempDir dir;
    test_support::FakePrompts prompts;
    test_support::FakeCommands commands;
    QLineEdit edit;
    QPushButton select, menu;
    const auto* field = new FileField(&edit, &select, &menu, {.editor = "tva", .with_preview = false});

    // The space, the semicolon and the $() would be split or expanded by a shell; the command
    // recorded below must hold the name as one unchanged argument.
    const QString script = dir.write("a b;$(x).sig", "");
    prompts.files = {{script}, {dir.filePath("missing")}};
    select.click();
    select.click();
    EXPECT_EQ(edit.text(), script);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.contains("missing"));

    prompts.menu_choices = {"Edit"};
    menu.click();
    EXPECT_EQ(commands.recorded, (std::vector{QStringList{test_support::beside_programs("tva"), script}}));
    EXPECT_EQ(prompts.messages.size(), 1u);

    // A nonzero exit code plays a program that fails to start, and the message has to name its
    // full path.
    commands.exit_code = 1;
    prompts.menu_choices = {"Edit"};
    menu.click();
    ASSERT_EQ(prompts.messages.size(), 2u) << "a companion that does not start";
    EXPECT_TRUE(prompts.messages[1].text.contains(test_support::beside_programs("tva")));

    EXPECT_TRUE(field->is_empty_or_readable());
    // A directory can exist and be readable, yet it does not count as a file.
    edit.setText(dir.path());
    EXPECT_FALSE(field->is_empty_or_readable());
}

TEST(ViewHelpers, FitColumnsToTheTableAndSelectTheFirstMatchingItem)
{
    QTableWidget table(1, 3);
    table.setItem(0, 1, new QTableWidgetItem(QString(20, 'x')));
    table.resize(600, 200);
    table.show();
    fit_table_columns(&table);
    EXPECT_EQ(table.horizontalHeader()->length(), table.horizontalHeader()->width());
    EXPECT_GT(table.columnWidth(1), 2 * table.columnWidth(0));

    QComboBox combo;
    combo.addItems({"none", "10 ms", "0", "100 ms"});
    // The helpers return 0 for a match and -1 for none, not an index: the number 0 selects index
    // 2. The failed search for "10" leaves that selection alone, and "ms" takes index 1, ahead of
    // "100 ms".
    EXPECT_EQ(combo_select_number(&combo, 0), 0);
    EXPECT_EQ(combo_select_text(&combo, "10"), -1);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(combo_select_suffix(&combo, "ms"), 0);
    EXPECT_EQ(combo.currentIndex(), 1);
}
