/*
 * Drives the diagnostics window through its widgets and slots: the value rows, the memory pages
 * with their containers and uploads, and the tree of services. The DiagWindow tests start from an
 * ECU description with measurements, the ServiceBrowser tests from a file with diagnostic
 * services. A test opens the window through the rig, acts on it and then reads cells, buttons and
 * the interface's memory image. After the interface's selection or group changes,
 * interface_configuration_changed() has to be called for the window to follow. Dialogs are
 * answered by FakePrompts, whose answers must be set before the action.
 */
#include "base/memory_image.h"
#include "diag/windows/diag_icons.h"
#include "diag/windows/diag_value_item.h"
#include "diag/windows/diag_window_rig.h"
#include "interfaces/dialogs/signal_select.h"
#include "interfaces/signal_list.h"
#include "support/fake_prompts.h"
#include "support/gui.h"
#include "widgets/hex_edit.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTreeWidget>

using namespace test_support;

namespace {

// Holds an interface that has read the Engine group of ecu.a2l. The rig must be declared before
// diag, because diag is created by it.
class DiagWindow : public testing::Test {
protected:
    DiagWindowRig rig;
    ZelDiagIf& diag = rig.add_diag({"ecu.a2l"}, "Engine");

    // The entities are measured first, as a row can only be inserted for a signal the interface
    // has. The interface name passed with them is a foreign one: the window looks the signal up by
    // name in its own interface.
    ZelDiagWindow& open_with(const std::vector<const char*>& names)
    {
        rig.measure(diag, names);
        auto& window = rig.open<ZelDiagWindow>("DiagWindow");
        for (const char* name : names)
            window.insert_signal("elsewhere", name);
        return window;
    }

    // Collects one column of the top-level rows in display order, which makes the order part of a
    // comparison.
    static QStringList texts(const QTreeWidget& view, int column)
    {
        QStringList result;
        for (int row = 0; row < view.topLevelItemCount(); ++row)
            result.append(view.topLevelItem(row)->text(column));
        return result;
    }
};

TEST_F(DiagWindow, ShowsAddressSizeRawBytesAndValueOfEachRow)
{
    // Speed takes these two bytes from the image. Gain lies in a page nobody has written to and
    // shows zeros, while nowhere at 9000H is outside the pages and shows dashes.
    const uint8_t bytes[] = {0x12, 0x34};
    diag.memory_image()->write(0x1000, bytes);
    auto& window = open_with({"speed", "gain", "nowhere"});
    const QTreeWidget& values = *window.form().lv_values;
    ASSERT_EQ(texts(values, DiagValueItem::name), QStringList({"speed", "gain", "nowhere"}));
    EXPECT_EQ(texts(values, DiagValueItem::address), QStringList({"1000H", "1010H", "9000H"}));
    // A characteristic's bytes are those of its record layout.
    EXPECT_EQ(texts(values, DiagValueItem::size), QStringList({"2 Byte    ", "4 Byte    ", "4 Byte    "}));
    EXPECT_EQ(texts(values, DiagValueItem::raw_data), QStringList({"12 34 ", "00 00 00 00 ", "---"}));

    DiagValueItem& speed = *window.value_rows().front();
    // A value reaches the row through its consumer, but the cell changes only with the next
    // refresh().
    speed.consumer()->process_value(ZelSignalValue(int32_t(100)));
    speed.refresh(*diag.memory_image(), true);
    EXPECT_EQ(speed.text(DiagValueItem::value), "100 #");
    // Planting a text of its own shows whether the second refresh writes: no value has arrived in
    // between, so the text must stay.
    speed.setText(DiagValueItem::value, "kept");
    speed.refresh(*diag.memory_image(), true);
    EXPECT_EQ(speed.text(DiagValueItem::value), "kept") << "only a new value is written";
}

TEST_F(DiagWindow, TakesOnlyTheDescriptionSignalsOfItsInterface)
{
    auto& window = open_with({"speed"});
    // This signal is in the interface's list but has no entity behind it, so the window must
    // refuse it, as it does the unknown name missing. A second speed is accepted: one signal may
    // have several rows.
    auto dummy = diag.create_signal("dummy", 0);
    dummy->set_flags(ZelSignal::defined);
    diag.signal_list().add(std::move(dummy));
    window.insert_signal(diag.name(), "dummy");
    window.insert_signal(diag.name(), "missing");
    window.insert_signal(diag.name(), "speed");
    EXPECT_EQ(texts(*window.form().lv_values, 0), QStringList({"speed", "speed"}));

    // The dialog opened from the window must offer the signals of this interface alone. It stays
    // open after the call and is therefore discarded at the end.
    window.open_signal_dialog();
    const auto* dialog = window.findChild<ZelSignalSelect*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->filter().interface, &diag);
    zel_signal_select_discard();
}

TEST_F(DiagWindow, ARowDeletedAfterStartupLeavesItsConsumerAliveUntilTheStop)
{
    auto& window = open_with({"speed"});
    ZelSignal& speed = *diag.signal_list().find("speed");
    EXPECT_EQ(speed.use_count(), 1) << "the row's";
    // From here on the measurement may hand out values, so deleting a row must not destroy its
    // consumer at once.
    window.startup();
    window.form().lv_values->topLevelItem(0)->setSelected(true);
    window.remove_selected_values();
    // The row's use of the signal ends immediately, although its consumer lives on.
    EXPECT_EQ(speed.use_count(), 0);
    // Has no expectation of its own: it must simply not reach a destroyed consumer.
    speed.notify_consumers(ZelSignalValue(int32_t(7)));
}

TEST_F(DiagWindow, MarksARowWhoseSignalTheInterfaceNoLongerHas)
{
    auto& window = open_with({"speed"});
    // Measuring gain alone takes speed away from the interface. The row has to stay in the list,
    // marked as invalid, so that it can recover later.
    rig.measure(diag, {"gain"});
    window.interface_configuration_changed(diag.name());
    const DiagValueItem& row = *window.value_rows().front();
    EXPECT_FALSE(row.is_valid());
    // QIcon has no comparison operator; equal cache keys mean that both share the same picture.
    EXPECT_EQ(row.icon(0).cacheKey(), diag_icon(DiagIcon::invalid).cacheKey());
    // The regular update must not replace the invalid mark with another icon.
    window.update_signals();
    EXPECT_EQ(row.icon(0).cacheKey(), diag_icon(DiagIcon::invalid).cacheKey());

    rig.measure(diag, {"speed"});
    window.interface_configuration_changed(diag.name());
    // The reference row is still the one from before, so the row itself became valid again and was
    // not replaced by a new one.
    EXPECT_TRUE(row.is_valid());
}

TEST_F(DiagWindow, MovesRunsOfSelectedRowsByOnePlace)
{
    auto& window = open_with({"speed", "gain", "nowhere"});
    window.insert_signal({}, "speed");
    QTreeWidget& values = *window.form().lv_values;
    const auto select = [&](std::initializer_list<int> rows) {
        values.clearSelection();
        for (const int row : rows)
            values.topLevelItem(row)->setSelected(true);
    };
    // Marks selected rows with a star, so that one comparison covers both the order and the
    // selection.
    const auto order = [&] {
        QStringList names;
        for (DiagValueItem* row : window.value_rows())
            names.append(row->signal().name() + (row->isSelected() ? "*" : ""));
        return names;
    };
    // Rows 1 and 2 form one run that moves as a block. One step up takes it to the top, where a
    // further step changes nothing and the button is disabled.
    select({1, 2});
    window.move_selected_values_up();
    EXPECT_EQ(order(), QStringList({"gain*", "nowhere*", "speed", "speed"}));
    window.move_selected_values_up();
    EXPECT_EQ(order(), QStringList({"gain*", "nowhere*", "speed", "speed"})) << "the first row is selected";
    EXPECT_FALSE(window.form().pb_move_values_up->isEnabled());
    // Two steps down carry the run past both speed rows to the end, where the down button is
    // disabled in turn.
    window.move_selected_values_down();
    window.move_selected_values_down();
    EXPECT_EQ(order(), QStringList({"speed", "speed", "gain*", "nowhere*"}));
    EXPECT_FALSE(window.form().pb_move_values_down->isEnabled());
}

TEST_F(DiagWindow, CopiesAllRowsWithoutAskingWhenNoneIsSelected)
{
    FakePrompts prompts;
    rig.measure(diag, {"speed", "gain"});
    auto& window = rig.open<ZelDiagWindow>("DiagWindow");
    window.insert_signal({}, "speed");
    // With no row selected there is nothing to choose, so all rows are copied at once.
    window.copy_values_to_clipboard_asking();
    EXPECT_TRUE(prompts.messages.empty());
    // Tabs separate the columns, and cells keep their trailing blanks. Comment and value are empty
    // here, and the bytes are zeros because nothing has been written to the image.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "Name\tAddress\tSize\tComment\tValue\tRaw Data\nspeed\t1000H\t2 Byte    \t\t\t00 00 \n");

    window.insert_signal({}, "gain");
    window.form().lv_values->topLevelItem(1)->setSelected(true);
    // With a selection the window asks through a menu, so the answer has to be in place before the
    // call.
    prompts.menu_choices = {"Only selected values"};
    window.copy_values_to_clipboard_asking();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith("\ngain\t1010H\t4 Byte    \t\t\t00 00 00 00 \n"));
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains("speed"));
}

TEST_F(DiagWindow, ReadsAContainerAcrossAdjoiningPagesIntoBoth)
{
    // The byte at index n is n + 1, so a byte that lands at the wrong address is noticed.
    QByteArray bytes;
    for (int at = 0; at < 0x20; ++at)
        bytes.append(char(at + 1));
    // 0x20 bytes from 0x10f0 reach up to 0x110f and cross into the page high at 0x1100. The row
    // names the page of the start address.
    const QString path = rig.write_container("cross.fct", 0x10f0, bytes);
    auto& window = rig.open<ZelDiagWindow>("DiagWindow");
    window.add_file(path);
    const QTreeWidgetItem& row = *window.form().lv_files->topLevelItem(0);
    EXPECT_EQ(row.text(2), "low");
    EXPECT_EQ(row.text(3), "10f0H");
    EXPECT_EQ(row.text(4), "20H");
    const MemoryImage& image = *diag.memory_image();
    uint8_t low = 0;
    uint8_t high = 0;
    ASSERT_GE(image.find_page_by_name("low")->read(0x10fc, {&low, 1}), 0);
    ASSERT_GE(image.find_page_by_name("high")->read(0x1100, {&high, 1}), 0);
    // Address 0x10fc is index 0x0c and holds 0x0d; address 0x1100 is index 0x10 and holds 0x11.
    EXPECT_EQ(low, 0x0d);
    EXPECT_EQ(high, 0x11);
}

TEST_F(DiagWindow, TellsOfAContainerOutsideEveryPageUnclipped)
{
    // The address 0x900000 belongs to none of the pages.
    const QString path = rig.write_container("far.fct", 0x900000, QByteArray(4, '\1'));
    auto& window = rig.open<ZelDiagWindow>("DiagWindow");
    window.add_file(path);
    const QTreeWidget& files = *window.form().lv_files;
    EXPECT_EQ(files.topLevelItem(0)->text(2), "NO MEMORY AVAILABLE");
    // QTreeWidget makes sizeHintForColumn() protected, but it is public in the base class, hence
    // the reference to QAbstractItemView.
    const QAbstractItemView& view = files;
    EXPECT_GE(files.columnWidth(2), view.sizeHintForColumn(2));
}

TEST_F(DiagWindow, LeavesAnUnreadableContainerEmptyAndNamesIt)
{
    // A DATA record with no BEG before it, whose length field claims 0xff00 bytes in a record of
    // 512.
    QByteArray damaged(512, '\0');
    damaged.replace(0, 4, "DATA");
    damaged[4] = char(0xff);
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"missing", rig.folder.path() + "/missing.FCT"},
        {"damaged", rig.folder.write("damaged.FCT", damaged)},
    };
    auto& window = rig.open<ZelDiagWindow>("DiagWindow");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike the button, add_file() keeps a row for a file it cannot read. Page, start and
        // length stay empty, and the log names the path.
        window.add_file(c.path);
        const QTreeWidgetItem& row = *window.find_file_row(c.path);
        EXPECT_EQ(row.text(1), "FCT");
        for (const int column : {2, 3, 4})
            EXPECT_EQ(row.text(column), "");
        EXPECT_TRUE(rig.host.logged(c.path));
    }
}

TEST_F(DiagWindow, AddFilesRefusesWhatItCannotOpen)
{
    FakePrompts prompts;
    // The file chosen in the dialog does not exist, so a message must appear and no row be added.
    prompts.files = {{rig.folder.path() + "/gone.FCT"}};
    auto& window = rig.open<ZelDiagWindow>("DiagWindow");
    window.form().pb_add_file->click();
    EXPECT_EQ(window.form().lv_files->topLevelItemCount(), 0);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Unable to open file '" + rig.folder.path() + "/gone.FCT'.");
    // Both spellings are needed where file names are case sensitive.
    EXPECT_TRUE(prompts.file_prompts[0].filter.contains("*.FCT *.fct"));
}

TEST_F(DiagWindow, SelectsTheBytesOfAnObjectInItsPage)
{
    auto& window = rig.open<ZelDiagWindow>("DiagWindow");
    QTreeWidgetItem& root = *window.form().lv_entities->topLevelItem(0);
    ASSERT_EQ(root.text(0), "Measurements");
    // Throws for an unknown name, as a null row would go unnoticed until the window uses it.
    const auto object = [&](const char* name) {
        for (int row = 0; row < root.childCount(); ++row) {
            if (root.child(row)->text(0) == name)
                return root.child(row);
        }
        throw std::runtime_error(name);
    };
    EXPECT_EQ(object("speed")->text(3), "UInt/BE ");
    // Starts on the other page, so that the change to low must come from selecting gain.
    window.select_page("high");
    window.entity_selection_changed(object("gain"));
    EXPECT_EQ(window.form().cb_mem_page->currentText(), "low");
    const auto selection = window.form().he_mem_buffer->selection();
    ASSERT_TRUE(selection);
    // Both ends are inclusive: 4 bytes from 0x1010 end at 0x1013.
    EXPECT_EQ(*selection, (QHexEdit::Selection{0x1010, 0x1013}));

    // The address of nowhere is in no page, so the earlier selection has to remain.
    window.entity_selection_changed(object("nowhere"));
    EXPECT_EQ(*window.form().he_mem_buffer->selection(), (QHexEdit::Selection{0x1010, 0x1013}));
}

TEST_F(DiagWindow, UploadRaisesTheFlagForTheCheckedPages)
{
    diag.set_active(false);
    auto& window = rig.open<ZelDiagWindow>("DiagWindow");
    QTreeWidget& pages = *window.form().lv_upload_pages;
    ASSERT_EQ(texts(pages, 0), QStringList({"low", "high"}));
    EXPECT_EQ(pages.topLevelItem(1)->text(2), "1100H");
    // The page is checked and given its file name, yet the button stays disabled until the
    // measurement runs.
    window.upload_set_page_property("high", true, "high.bin");
    EXPECT_FALSE(window.form().pb_start_upload->isEnabled()) << "not while stopped";
    ASSERT_TRUE(rig.start());
    EXPECT_FALSE(window.form().pb_interface_configuration->isEnabled());
    ASSERT_TRUE(window.form().pb_start_upload->isEnabled());
    // The click only raises flags: the upload becomes active on the interface, and of the pages
    // just the checked one is selected. The start button is locked until the upload ends.
    window.form().pb_start_upload->click();
    EXPECT_TRUE(diag.is_upload_active());
    EXPECT_TRUE(diag.memory_image()->find_page_by_name("high")->selected);
    EXPECT_FALSE(diag.memory_image()->find_page_by_name("low")->selected);
    EXPECT_FALSE(window.form().pb_start_upload->isEnabled());
    window.form().pb_cancel_upload->click();
    EXPECT_FALSE(diag.is_upload_active());
    rig.stop();
    // The interface may be configured again once the measurement has stopped.
    EXPECT_TRUE(window.form().pb_interface_configuration->isEnabled());
}

TEST_F(DiagWindow, RestoresInterfaceValuesFilesAndUploads)
{
    const QString path = rig.write_container("one.FCT", 0x1000, "ab");
    auto& window = open_with({"speed", "gain"});
    window.add_file(path);
    window.upload_set_page_property("low", true, "low.bin");
    // The saved text is kept to be compared with what the reopened window saves.
    const std::string saved = rig.save(window);
    auto& again = rig.reopen(window);
    EXPECT_EQ(again.dif(), &diag);
    EXPECT_EQ(texts(*again.form().lv_values, 0), QStringList({"speed", "gain"}));
    EXPECT_EQ(texts(*again.form().lv_files, 0), QStringList({path}));
    EXPECT_EQ(again.form().lv_upload_pages->topLevelItem(0)->checkState(0), Qt::Checked);
    // Catches whatever the single checks above do not look at, as a lost setting would change the
    // text.
    EXPECT_EQ(rig.save(again), saved);
}

TEST_F(DiagWindow, LetsGoOfAnInterfaceThatIsRemoved)
{
    auto& window = open_with({"speed"});
    // One entry belongs to the interface; the other remains after it is gone.
    ASSERT_EQ(window.interface_combo().count(), 2);
    // The window must drop its pointers here, including the page in the hex editor, which belonged
    // to the interface's image. Nothing below uses diag again.
    rig.remove_interface(diag);
    EXPECT_EQ(window.dif(), nullptr);
    EXPECT_EQ(window.interface_combo().count(), 1);
    EXPECT_EQ(window.form().lv_values->topLevelItemCount(), 0);
    EXPECT_EQ(window.form().he_mem_buffer->page(), nullptr);
    EXPECT_FALSE(window.form().pb_add_value->isEnabled());
}

TEST(DiagWindowTabs, OpensOnTheFirstTabThatShowsSomething)
{
    // The rows show the precedence: values win over memory, and memory over services. Services are
    // also the fallback when there is no interface.
    const struct {
        const char* fixture;
        const char* group;
        std::vector<const char*> values;
        const char* tab;
    } cases[] = {
        {nullptr, nullptr, {}, "tab_services"},
        {"services.odx", "Child", {}, "tab_services"},
        {"ecu.a2l", "Engine", {}, "tab_memory"},
        {"ecu.a2l", "Engine", {"speed"}, "tab_values"},
    };
    for (const auto& test : cases) {
        // A fresh rig per case keeps the interfaces and windows of one case out of the next.
        DiagWindowRig rig;
        std::string label = test.fixture ? test.fixture : "no interface";
        if (test.fixture) {
            ZelDiagIf& diag = rig.add_diag({test.fixture}, test.group);
            rig.measure(diag, test.values);
        }
        auto& window = rig.open<ZelDiagWindow>("DiagWindow");
        for (const char* name : test.values)
            window.insert_signal({}, name);
        // The stored window, as the configuration opens it.
        auto& stored = rig.reopen(window);
        EXPECT_EQ(stored.form().tabs->currentWidget()->objectName(), QString(test.tab)) << label << test.values.size();
    }
}

// Has no interface of its own, because the tests choose different groups of services.odx.
class ServiceBrowser : public testing::Test {
protected:
    DiagWindowRig rig;

    // Looks one level down only, so responses do not mix with the services.
    static QStringList children(const QTreeWidgetItem& row)
    {
        QStringList names;
        for (int at = 0; at < row.childCount(); ++at)
            names.append(row.child(at)->text(0));
        return names;
    }
};

TEST_F(ServiceBrowser, ShowsTheParentsServicesWithRequestThenResponsesInEitherOrder)
{
    rig.add_diag({"services.odx"}, "Child");
    auto& window = rig.open<ZelDiagWindow>("DiagWindow");
    QTreeWidget& tree = *window.form().lv_services;
    const QTreeWidgetItem& root = *tree.topLevelItem(0);
    ASSERT_EQ(root.text(0), "Services");
    EXPECT_EQ(children(root), QStringList({"Clear", "Read"}));
    // The names are picked so that sorting by name would put Apositive before Zrequest. The
    // request must come first in both directions, though the services themselves do swap places.
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        tree.sortByColumn(0, order);
        const QTreeWidgetItem* read = order == Qt::AscendingOrder ? root.child(1) : root.child(0);
        EXPECT_EQ(children(*read), QStringList({"Zrequest", "Apositive", "Mnegative"})) << order;
    }
}

TEST_F(ServiceBrowser, ClipsNoNameOfAServiceOrParameter)
{
    rig.add_diag({"services.odx"}, "Child");
    auto& window = rig.open<ZelDiagWindow>("DiagWindow");
    QTreeWidget& tree = *window.form().lv_services;
    QTreeWidgetItem& root = *tree.topLevelItem(0);
    for (int row = 0; row < root.childCount(); ++row) {
        EXPECT_FALSE(root.child(row)->isExpanded());
        // The longer names appear only when a row is opened, so the columns have to widen at that
        // moment.
        root.child(row)->setExpanded(true);
    }
    const QAbstractItemView& view = tree;
    for (const int column : {0, 1})
        EXPECT_GE(tree.columnWidth(column), view.sizeHintForColumn(column)) << column;

    // Child 1 of the root is Read and its first child is the request, whose two parameters fill
    // the table.
    window.service_selection_changed(root.child(1)->child(0));
    const QTableWidget& table = *window.form().table_parameters;
    ASSERT_EQ(table.rowCount(), 2);
    const QAbstractItemView& cells = table;
    for (int column = 0; column < table.columnCount(); ++column)
        EXPECT_GE(table.columnWidth(column), cells.sizeHintForColumn(column)) << column;
}

TEST_F(ServiceBrowser, TabulatesAndDescribesTheParametersAsText)
{
    rig.add_diag({"services.odx"}, "Child");
    auto& window = rig.open<ZelDiagWindow>("DiagWindow");
    QTreeWidget& tree = *window.form().lv_services;
    // The search is recursive because the service lies below the root row. With no match, value(0)
    // gives a null pointer, which the next line catches.
    QTreeWidgetItem* read = tree.findItems("Read", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(1), "Read all values");
    window.service_selection_changed(read->child(0));
    const QTableWidget& table = *window.form().table_parameters;
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.item(0, 1)->text(), "ServiceId");
    // Byte 3, bit 2, 16 bits long. The second parameter has no byte position and shows a question
    // mark.
    EXPECT_EQ(table.item(0, 3)->text(), "3:2 /16");
    EXPECT_EQ(table.item(0, 4)->text(), "1fH");
    EXPECT_EQ(table.item(1, 3)->text(), "? /8");

    window.parameter_selection_changed(0, 0);
    const QString page = window.form().tb_definition->toPlainText();
    EXPECT_TRUE(page.startsWith(table.item(0, 0)->text() + "\n")) << page.toStdString();
    EXPECT_TRUE(page.contains("Byte Position:")) << page.toStdString();

    // A service row has no parameters itself, so selecting it clears both the table and the
    // description of the previous parameter.
    window.service_selection_changed(read);
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(window.form().tb_definition->toPlainText(), "Select a parameter");
}

TEST_F(ServiceBrowser, ShowsNothingForLayersThatInheritInACircle)
{
    // Following the parents of this layer would never end. Opening the window must still return,
    // with not even the root row in the tree.
    rig.add_diag({"services.odx"}, "LoopB");
    auto& window = rig.open<ZelDiagWindow>("DiagWindow");
    EXPECT_EQ(window.form().lv_services->topLevelItemCount(), 0);
}

TEST_F(ServiceBrowser, EmptiesTheParameterTableWithTheTree)
{
    ZelDiagIf& diag = rig.add_diag({"services.odx"}, "Child");
    auto& window = rig.open<ZelDiagWindow>("DiagWindow");
    QTreeWidgetItem* read = window.form().lv_services->findItems("Read", Qt::MatchExactly | Qt::MatchRecursive)[0];
    window.service_selection_changed(read->child(0));
    ASSERT_EQ(window.form().table_parameters->rowCount(), 2);
    // The new group yields no services. The window learns of it by the next call, which must empty
    // the parameter table too, since its request has left the tree.
    diag.restore_group("LoopA");
    window.interface_configuration_changed(diag.name());
    EXPECT_EQ(window.form().table_parameters->rowCount(), 0);
}

} // namespace
