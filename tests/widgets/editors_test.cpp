#include "base/key_code.h"
#include "support/gui.h"
#include "widgets/header_tool_tip.h"
#include "widgets/keyboard_aware_table.h"
#include "widgets/select_key.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace test_support;

TEST(SelectKey, ShowsAndAnswersACode)
{
    ZelSelectKey chooser(nullptr, key_code::shift | key_code::f1);
    EXPECT_EQ(chooser.key_text(), "SHIFT+F1");
    chooser.set_key('A');
    EXPECT_EQ(chooser.key(), uint32_t('A'));
    QTest::keyClick(&child<QComboBox>(chooser, "modifier"), Qt::Key_Down);
    EXPECT_EQ(chooser.key(), key_code::ctrl | 'A');
}

TEST(KeyboardAwareTable, HandlesTabAndDeleteAndCommitsAnOpenEditor)
{
    ZelKeyboardAwareTable table;
    table.setRowCount(1);
    table.setColumnCount(2);
    table.show();
    table.setCurrentCell(0, 0);
    const QSignalSpy deletes(&table, &ZelKeyboardAwareTable::delete_key_pressed);
    QTest::keyClick(&table, Qt::Key_Delete);
    EXPECT_EQ(deletes.count(), 1);
    table.end_edit();
    QTest::keyClick(&table, Qt::Key_Tab);
    ASSERT_EQ(table.currentColumn(), 1);

    table.edit(table.currentIndex());
    auto& editor = static_cast<QLineEdit&>(*table.indexWidget(table.currentIndex()));
    editor.setText("typed");
    table.end_edit();
    EXPECT_EQ(table.currentIndex().data().toString(), "typed");
    EXPECT_FALSE(editor.isVisible());
}

TEST(HeaderToolTip, KeepsItsTipsAfterAPlaceWithoutOne)
{
    QTableWidget table(1, 2);
    table.show();
    QHeaderView& header = *table.horizontalHeader();
    (new ZelHeaderToolTip(&header))->set_tip(1, "second");
    for (const int x : {header.length() + 5, header.length() - 5}) {
        QHelpEvent event(QEvent::ToolTip, {x, 2}, header.mapToGlobal({x, 2}));
        QCoreApplication::sendEvent(header.viewport(), &event);
    }
    EXPECT_EQ(QToolTip::text(), "second");
    QToolTip::hideText();
}
