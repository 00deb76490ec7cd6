/*
 * Checks how panel items travel between .ui files, .cnp files and the [panel] group of the
 * configuration. A typical test writes known bytes to a folder, loads them into a panel, compares
 * properties and bindings, then saves or reopens the panel and compares again. Queued answers in
 * prompts stand in for the user, so their order has to match the order of the questions. Within a
 * test, items from one load stay in the panel for the next unless they are deleted. Later tests
 * send cut, mutated and extreme input through the same loading functions.
 */
#include "panel_test.h"

#include "core/data_window/window_placement.h"
#include "support/environment.h"
#include "support/programs.h"
#include "windows/panel/files/cnp_reader.h"
#include "windows/panel/files/config_codec.h"
#include "windows/panel/item_directory.h"

#include <set>

namespace {

using testing::HasSubstr;
using testing::Not;

// Line feeds become CR LF, so loading is exercised with such line ends.
// StoredFileNameMayHaveBackslashes depends on it: there a file without '\r' proves that the panel
// has rewritten it.
QByteArray old_panel_file()
{
    return test_support::read_file(ZEL_TEST_DATA_DIR + "/all_types.ui").replace("\n", "\r\n");
}

// Nine of these elements become items. The first ElemST stands before the version line, the last
// one after "@", one line starts with "~", one has a negative x and ElemMeter is an unknown type;
// those five are passed over. The ElemRBT line uses spaces instead of semicolons and still counts.
// The literal is split after \xfc because a hex escape takes in every hex digit that follows, and
// the "f" of the next word is one.
const QByteArray cnp_file = "ElemST;1;1;1;1;\"before the version\"\r\n"
                            "3;0\r\n"
                            "VPanel;0;420;310;0;\"Pr\xfc"
                            "fstand\"\r\n"
                            "\r\n"
                            "ElemFrame;5;6;300;200;0 \"\x89\xb7\x93\x78\"\r\n"
                            "  ElemBN;10;20;100;25;Horn;A;b;c;d;e;x \"\x95\x5c\x8e\xa6\"  \r\n"
                            "ElemRBT 10 50 100 25 second 2nd EnvVar:Gear c d e x \"Second\"\r\n"
                            "ElemEdit;10;80;100;25;code;:1;b;EnvVar:Code;d;e;x \"ignored\"\r\n"
                            "ElemSwitchAndDisplay;10;110;100;25;light;EnvVar:Light;b;c;d;e;x \"Light\"\r\n"
                            "ElemSlI;120;20;40;100;Lift;a;b;c;0;e;\r\n"
                            "ElemSlI;170;20;100;40;Throttle;a;b;c;1;e;\r\n"
                            "ElemPanelCtrlBN;10;140;100;25;0;\"\"\r\n"
                            "\"More\";\r\n"
                            "\"MORE.CNP\"\r\n"
                            "~ElemST;1;1;1;1\r\n"
                            "ElemBN;-5;20;100;25;Negative\r\n"
                            "ElemMeter;1;2;3;4;Unknown\r\n"
                            "ElemST;10;170;100;25;Label1;A;b;c;d;e;x \"Hello\"\r\n"
                            "@\r\n"
                            "ElemST;1;1;1;1;\"after the end\"\r\n";

class PanelStorage : public PanelTest {
protected:
    // The current directory belongs to the whole process, so a test that changes it would
    // otherwise alter relative paths in the tests after it.
    ~PanelStorage() override { QDir::setCurrent(former_directory_); }

    // Throws instead of returning null, so callers can use the reference directly and a missing
    // item ends the test with its name in the message. With duplicate names the first item in
    // panel order wins.
    static ZelPanelItem& named(const ZelPanel& owner, const QString& name)
    {
        for (const auto& item : owner.items()) {
            if (item->widget()->objectName() == name)
                return *item;
        }
        throw std::runtime_error("no item named " + name.toStdString());
    }

    // Looks in the fixture's own panel only; tests that load a second panel call stored_property()
    // on its items themselves.
    QVariant property(const QString& item, const QString& name) const
    {
        return stored_property(*named(panel, item).widget(), name);
    }

    /// The item blocks of the file that the panel writes under a new name.
    std::string saved_items(ZelPanel& saved, const QString& name)
    {
        // The panel keeps this new file name afterwards, which decides what a later rig.save() or
        // rig.reopen() stores.
        saved.set_filename(folder.filePath(name));
        EXPECT_TRUE(saved.save_panel_to_file());
        const QByteArray text = folder.read(name);
        // The header is cut off because its class element holds the caption, which contains the
        // file name. Without that, the same items saved as first.ui and second.ui would never
        // compare equal.
        return text.mid(text.indexOf("    <widget class")).toStdString();
    }

    std::string errors() const { return rig.host.log(ZelLogLevel::error).toStdString(); }

    void delete_items()
    {
        // Asks for the items anew in each round, since delete_item() shortens the list and would
        // invalidate an iterator held across the call.
        while (!panel.items().empty())
            panel.delete_item(*panel.items().back());
    }

private:
    // Initialized while the fixture is constructed, so before a test body can call
    // QDir::setCurrent().
    const QString former_directory_ = QDir::currentPath();
};

TEST_F(PanelStorage, OldFileLoadsWithAllItemTypes)
{
    ASSERT_TRUE(panel.read_panel_from_file(folder.write("old.ui", old_panel_file()))) << errors();
    std::set<const ZelPanelItemType*> types;
    for (const auto& item : panel.items()) {
        types.insert(&item->type());
        EXPECT_TRUE(item->widget()->isVisible());
    }
    // Together the two counts prove that each type occurs exactly once: as many items as types,
    // and as many distinct types as items.
    EXPECT_EQ(panel.items().size(), panel_item_types().size());
    EXPECT_EQ(types.size(), panel_item_types().size());
    // Loading into an empty panel leaves nothing to save, so closing it needs no question.
    EXPECT_FALSE(panel.is_changed());

    const ZelPanelItem& horn = named(panel, "horn");
    EXPECT_EQ(horn.widget()->palette().color(QPalette::ButtonText), QColor(Qt::red));
    EXPECT_EQ(horn.widget()->font().family(), "Arial");
    EXPECT_TRUE(horn.widget()->font().bold());
    EXPECT_EQ(horn.activation_group()->find("clicked")->entries.at(0).action_name(), "SHOW(Panel <a.ui>)");
    EXPECT_EQ(named(panel, "attitude").binding(1)->default_value, 2.5);

    // The values cover text beyond Latin-1, a line break inside markup, an empty entry in the
    // middle of a list and properties stored as empty strings, which must not come back as
    // missing.
    const std::tuple<const char*, const char*, QVariant> cases[] = {
        {"horn", "text", "Grün 温"},
        {"knob", "geometry", QRect(650, 50, 140, 150)},
        {"notes", "text", "<b>Notes</b>\nmore"},
        {"code", "mode", 0},
        {"choice", "items", QStringList{"a&b", "", "温🚗"}},
        {"light", "enabled", false},
        {"label", "toolTip", ""},
        {"label", "whatsThis", ""},
    };
    for (const auto& [item, name, value] : cases)
        EXPECT_EQ(property(item, name), value) << item << ' ' << name;

    ASSERT_TRUE(rig.start());
    // Compares addresses: the lookup has to return the very item of this panel, not one that
    // merely has the same name.
    EXPECT_EQ(find_panel_item_by_name("horn"), &horn);
}

TEST_F(PanelStorage, FileAndConfigurationKeepEverythingInAnyLocale)
{
    // Has to live until the end of the test, so that writing and reading both run where the
    // decimal separator is a comma. A number written with the locale would appear as 0,1 and fail
    // the checks below.
    const test_support::CommaLocale german;
    panel.read_panel_from_file(folder.write("old.ui", old_panel_file()));
    const std::string first = saved_items(panel, "first.ui");
    EXPECT_EQ(test_support::run_program("xmllint", {"--noout", folder.filePath("first.ui")}).exit_code, 0);
    // The car sign is code point 0x1F697, which is 128663. It must be written as one character
    // reference, although QString holds it as two UTF-16 units.
    for (const char* kept : {">16777215<", ">1.23456789<", ">0.1<", ">Arial,10,-1,5,75,0,0,0,0,0<", "&#128663;"})
        EXPECT_THAT(first, HasSubstr(kept));

    ZelPanel& second = open_panel();
    ASSERT_TRUE(second.read_panel_from_file(folder.filePath("first.ui")));
    // Reading what was written and writing it again must give identical text; any property lost or
    // rounded on the way shows up here.
    EXPECT_EQ(saved_items(second, "second.ui"), first);

    // This panel has a file that matches its contents, so the configuration stores no "controls"
    // and the items come from second.ui.
    ZelPanel& by_name = rig.reopen(second);
    EXPECT_THAT(rig.save(by_name), Not(HasSubstr("controls")));
    // Without a file name the configuration itself has to carry the items, so the next reopening
    // goes through the other storage form and must still yield the same text.
    by_name.clear_filename();
    ZelPanel& embedded = rig.reopen(by_name);
    EXPECT_TRUE(embedded.is_locked());
    EXPECT_EQ(saved_items(embedded, "third.ui"), first);
}

TEST_F(PanelStorage, FileHasTheFixedLayout)
{
    ZelPanelItem& box = add_bound("CheckBox", "Lamp");
    box.widget()->setGeometry(1, 2, 30, 40);
    set_stored_property(*box.widget(), "name", "box");
    // The text mixes markup characters with a letter outside ASCII. In the file "ä" appears as 228
    // in the plain string and as its UTF-8 bytes 195 and 164 in string_utf8.
    set_stored_property(*box.widget(), "text", "A&B c/ä");
    box.activation_group()->find("stateChanged")->entries.emplace_back("CAN1", "go", box.id());

    const std::string items = saved_items(panel, "p.ui");
    // Reads p.ui as a whole, because saved_items() has already cut the header from its result;
    // that call must therefore come first.
    EXPECT_THAT(folder.read("p.ui").toStdString(),
                testing::StartsWith("<!DOCTYPE UI><UI version=\"3.0\" stdsetdef=\"1\">\n  <class>Panel&#32;&#60;"));
    EXPECT_THAT(items, testing::StartsWith(R"(    <widget class="QCheckBox" zel-class="CheckBox">
      <property name="name">
        <cstring>box</cstring>
      </property>
      <property name="geometry">
        <rect>
          <x>1</x>
          <y>2</y>
          <width>30</width>
          <height>40</height>
        </rect>
      </property>
      <property name="text">
        <string>A&#38;B&#32;c&#47;&#228;</string>
        <string_utf8>A&#38;B&#32;c&#47;&#195;&#164;</string_utf8>
      </property>
      <property name="enabled">
        <bool>true</bool>
      </property>
      <property name="checked">
        <bool>false</bool>
      </property>
    <actions>
      <action_list name="stateChanged">
        <action_entry>
          <property name="sif">
            <string>CAN1</string>
          </property>
          <property name="aname">
            <string>go</string>
          </property>
        </action_entry>
      </action_list>
    </actions>
    <signal index="0">
      <property name="sif">
        <string>Fake1</string>
      </property>
)"));
    // The second closing widget tag belongs to the enclosing panel element, whose opening tag lies
    // in the header that was cut off.
    EXPECT_THAT(items, testing::EndsWith(R"(        <double>0</double>
      </property>
    </signal>
    </widget>
  </widget>
<layoutdefaults spacing="6" margin="11"/>
</UI>
)"));
}

// The bare 7 and the unknown "Teleporter" stand where items are expected and must be dropped
// without harming the two items after them. In the list, "=fc" is an escaped byte, and the entry
// "?" has a se_utf8 value that takes precedence: it yields "温", whose UTF-8 bytes are e6 b8 a9.
const QByteArray configuration_group = R"([panel]
controls=( 7 ( {zel-class}"Teleporter" )
  ( {zel-class}"ComboBox"
    {properties}( ( {name}"name" {type}"QCString" {value}"choice" )
                  ( {name}"place" {type}"rect" {x}5 {y}6 {width}70 {height}20 )
                  ( {name}"paletteForegroundColor" {type}"QColor" {value}"" )
                  ( {name}"enabled" {type}"bool" {value}"false" )
                  ( {name}"items" {type}"QStringList" {list}( ( {se}"gr=fcn" ) ( {se}"?" {se_utf8}"=e6=b8=a9" ) ) ) )
    {actions}( {stateChanged}( ( {sif}"Fake1" {aname}"chosen" ) ) ) )
  ( {zel-class}"XY-Indicator"
    {properties}( ( {name}"name" {type}"cstring" {value}"xy" ) ( {name}"pixmapHAlign" {type}"int" {value}"5" ) )
    {signal}( {sif}"Fake1" {sname}"X" {override_range}true {override_range_max}50 )
    {more_signals}( {signal}( {sif}"Fake1" {sname}"Y" {index}1 ) {signal}( {sname}"Z" {index}-1 ) ) ) )
)";

TEST_F(PanelStorage, HandWrittenGroupLoads)
{
    // Added before loading, so that the signal is known by the time the first binding of the
    // indicator is read.
    interface.add_signal("X");
    auto& loaded = rig.load<ZelPanel>(configuration_group.toStdString());
    ASSERT_EQ(loaded.items().size(), 2u);

    const ZelPanelItem& combo = named(loaded, "choice");
    EXPECT_TRUE(combo.widget()->isVisible());
    EXPECT_EQ(combo.widget()->geometry(), QRect(5, 6, 70, 20));
    // An empty colour value means that the widget keeps the inherited palette; it must not be
    // taken for a colour.
    EXPECT_FALSE(has_own_palette(*combo.widget()));
    EXPECT_FALSE(combo.widget()->isEnabled());
    EXPECT_EQ(stored_property(*combo.widget(), "items").toStringList(), (QStringList{"grün", "温"}));
    EXPECT_EQ(combo.activation_group()->find("stateChanged")->entries.at(0).action_name(), "chosen");

    const ZelPanelItem& xy = named(loaded, "xy");
    EXPECT_EQ(stored_property(*xy.widget(), "pixmapHAlign"), 5);
    // The group gives only an upper limit. The maximum therefore becomes 50 while the minimum,
    // which it does not mention, comes out as -10.
    EXPECT_EQ(stored_property(*xy.widget(), "rangeMin"), -10.0);
    EXPECT_EQ(stored_property(*xy.widget(), "rangeMax"), 50.0);
    EXPECT_EQ(xy.binding(1)->sname, "Y");
    // simplified() reduces runs of white space to one blank, so the comparison does not depend on
    // where the writer breaks its lines.
    EXPECT_THAT(QByteArray::fromStdString(rig.save(loaded)).simplified().toStdString(),
                HasSubstr(R"({more_signals}( {signal}( {sif}"Fake1" {sname}"Y" {index}1 {override_range}false)"));
}

TEST_F(PanelStorage, SavingAsksForANameAndBeforeOverwriting)
{
    QDir::setCurrent(folder.path());
    add("LED");
    panel.set_changed(true);
    folder.write("desk.xml.ui", "old");

    // No file name is queued, which acts like a cancelled dialog: the save reports false.
    EXPECT_FALSE(panel.save_panel_to_file());
    // One entry for each of the next two attempts. "desk.xml" gets ".ui" appended, so both hit the
    // existing desk.xml.ui. The first attempt has no button queued and must leave file and panel
    // name as they were; the second is answered with button 0 and overwrites.
    prompts.files = {{folder.filePath("desk.xml")}, {folder.filePath("desk.xml")}};
    EXPECT_FALSE(panel.save_panel_to_file());
    EXPECT_EQ(folder.read("desk.xml.ui"), "old");
    EXPECT_EQ(panel.get_filename(), "");

    prompts.buttons = {0};
    EXPECT_TRUE(panel.save_panel_to_file());
    EXPECT_EQ(panel.caption(), "Panel <desk.xml.ui>");
    EXPECT_FALSE(panel.is_changed());
    EXPECT_TRUE(folder.read("desk.xml.ui").contains("LED"));

    folder.write("moved/a.zel", "");
    // The name is kept relative to the configuration's directory. Seen from "moved" the file lies
    // one level up, hence "../desk.xml.ui".
    panel.rebase_file_paths(folder.path(), folder.filePath("moved"));
    EXPECT_EQ(panel.get_filename(), "../desk.xml.ui");
}

TEST_F(PanelStorage, FailedSaveLosesNothing)
{
    add("LED");
    panel.set_changed(true);
    // The directory "missing" does not exist, so the file cannot be created. The panel has to keep
    // its items in the configuration instead of referring to a file that was never written.
    prompts.files = {{folder.filePath("missing/desk")}};
    panel.store_in_file();
    EXPECT_THAT(errors(), HasSubstr("missing/desk.ui"));
    EXPECT_THAT(rig.save(panel), HasSubstr("LED"));

    // Neither closing nor opening another file goes on after "Yes".
    panel.set_filename(folder.write("desk.ui", "old"));
    // One answer for the question on closing and one for the question before opening another file.
    prompts.buttons = {0, 0};
    prompts.files = {{folder.write("old.ui", old_panel_file())}};
    {
        // Limits file size to 100 bytes within this block, so both saves fail while writing, after
        // the file could be opened. The old contents must survive that.
        const test_support::FileSizeLimit full_disk(100);
        EXPECT_FALSE(panel.query_close());
        EXPECT_FALSE(panel.read_panel_from_file());
    }
    EXPECT_EQ(folder.read("desk.ui"), "old");
    EXPECT_TRUE(panel.is_changed());

    // Button 1 goes on without saving. The name queued above is still unused, because the failed
    // attempt stopped before asking for a file, and the LED stays beside the newly loaded items.
    prompts.buttons = {1};
    EXPECT_TRUE(panel.read_panel_from_file());
    EXPECT_EQ(panel.items().size(), 1 + panel_item_types().size());
}

TEST_F(PanelStorage, UnreadableAndDamagedFilesAreReported)
{
    const QByteArray whole = old_panel_file();
    // Expected item counts show that reading keeps what came before the damage: the file cut
    // inside the RadioButton tag still yields the two items ahead of it. The last two inputs,
    // 200,000 nested elements and a long document type declaration, must be refused with a message
    // rather than exhaust the stack.
    const struct {
        QString name;
        const char* message;
        size_t items;
    } cases[] = {
        {folder.filePath("missing.ui"), "Unable to open file", 0},
        {folder.filePath("missing.cnp"), "Unable to open file", 0},
        {folder.write("empty.ui", ""), "damaged in line 1", 0},
        {folder.write("cut.ui", whole.left(whole.indexOf("zel-class=\"RadioButton"))), "damaged in line 25", 2},
        {folder.write("deep.ui", QByteArray("<a>").repeated(200'000)), "nested too deeply", 0},
        {folder.write("dtd.ui", "<!DOCTYPE a [<!ELEMENT a " + QByteArray(500'000, '(')), "not supported", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Items and log are cleared before each case; otherwise the counts and messages of the
        // previous one would be included.
        delete_items();
        rig.host.clear_log();
        EXPECT_FALSE(panel.read_panel_from_file(c.name));
        EXPECT_THAT(errors(), testing::AllOf(HasSubstr(c.name.toStdString()), HasSubstr(c.message)));
        EXPECT_EQ(panel.items().size(), c.items);
        // The name is kept even after a failure, so a later save aims at this file and has to ask
        // first, as the next test shows.
        EXPECT_EQ(panel.get_filename(), c.name);
    }
}

TEST_F(PanelStorage, FileThatWasNotReadWholeIsReplacedOnlyOnRequest)
{
    const QByteArray damaged = old_panel_file().replace("zel-class=\"RadioButton", "<");
    panel.read_panel_from_file(folder.write("desk.ui", damaged));
    EXPECT_FALSE(panel.save_panel_to_file());
    EXPECT_EQ(folder.read("desk.ui"), damaged);

    prompts.buttons = {0};
    EXPECT_TRUE(panel.save_panel_to_file());
    EXPECT_TRUE(panel.save_panel_to_file());
    // Three saves but two questions: the first was refused, the second confirmed. That save made
    // the file complete again, so the third needs no consent.
    EXPECT_EQ(prompts.messages.size(), 2u);
}

TEST_F(PanelStorage, ItemsFromBeforeOpeningAreNotLost)
{
    // The LED is in the panel but not in the file opened next. If only the file name were stored,
    // reopening would bring back the file's items and lose this one.
    add("LED");
    panel.read_panel_from_file(folder.write("old.ui", old_panel_file()));
    prompts.buttons = {0};
    ASSERT_TRUE(panel.query_close());
    EXPECT_EQ(rig.reopen(panel).items().size(), 1 + panel_item_types().size());
}

TEST_F(PanelStorage, ImportedPanelMovesIntoTheConfigurationWhenItDiffersFromItsFile)
{
    const QString name = folder.write("desk.cnp", cnp_file);
    panel.read_panel_from_file(name);
    const size_t imported = panel.items().size();
    // As long as the panel equals its file, the name alone is stored.
    EXPECT_THAT(rig.save(panel), Not(HasSubstr("controls")));
    panel.editor().insert_new_item(*find_panel_item_type("LED"), {});

    ZelPanel& edited = rig.reopen(panel);
    EXPECT_EQ(edited.items().size(), imported + 1);
    // Reading the same file again adds its items to those present. With the nine items of cnp_file
    // the counts go from 9 to 10 to 19.
    edited.read_panel_from_file(name);

    const ZelPanel& merged = rig.reopen(edited);
    EXPECT_EQ(merged.items().size(), 2 * imported + 1);
    EXPECT_EQ(merged.caption(), "Prüfstand");
    EXPECT_EQ(merged.identifier(), name.toUpper());
}

TEST_F(PanelStorage, PicturesAreFoundWithBackslashesAndAfterTheConfigurationMoved)
{
    QDir::setCurrent(folder.path());
    folder.write("art/dot.xpm", "/* XPM */\nstatic char* dot[] = {\"1 1 1 1\", \"x c #ff0000\", \"x\"};\n");
    // A picture that was not found gives a null pixmap of width 0, while the one written above is
    // one pixel wide.
    const auto expect_pictures = [this] {
        for (const auto& item : panel.items())
            EXPECT_EQ(stored_property(*item->widget(), "pixmap").value<QPixmap>().width(), 1);
    };
    for (const char* type : {"Bitmap Graphic", "Tacho"})
        set_stored_property(*add(type).widget(), "pixmapFile", "art\\dot.xpm");
    expect_pictures();

    // Directory and stored paths move together: the same picture is now reached as "dot.xpm". The
    // quotes in the last check make sure that no directory is left in front of it.
    QDir::setCurrent(folder.filePath("art"));
    panel.rebase_file_paths(folder.path(), folder.filePath("art"));
    expect_pictures();
    EXPECT_THAT(rig.save(panel), HasSubstr("\"dot.xpm\""));
}

TEST_F(PanelStorage, StoredFileNameMayHaveBackslashes)
{
    QDir::setCurrent(folder.path());
    folder.write("panels/old.ui", old_panel_file());
    auto& loaded = rig.load<ZelPanel>("[panel]\npanelfile=\"panels\\old.ui\"\n");
    EXPECT_EQ(loaded.items().size(), panel_item_types().size());
    ASSERT_TRUE(loaded.save_panel_to_file());
    // The source had CR LF, so this also proves that saving reached the file behind the backslash
    // path and not a new one with a backslash in its name.
    EXPECT_FALSE(folder.read("panels/old.ui").contains('\r'));
}

TEST_F(PanelStorage, CnpFileIsImportedAndNeverWritten)
{
    // The upper-case extension must select the same reader as ".cnp" does.
    const QString name = folder.write("Desk.CNP", cnp_file);
    ASSERT_TRUE(panel.read_panel_from_file(name));
    EXPECT_EQ(panel.caption(), "Prüfstand");
    EXPECT_EQ(panel.size(), QSize(420, 310));
    EXPECT_EQ(panel.identifier(), name.toUpper());

    // The rows follow the order of the elements in cnp_file, because items are compared by
    // position. Rows without a signal leave it null and skip the binding check.
    const struct {
        const char* type;
        QRect geometry;
        const char* property;
        QVariant value;
        const char* signal = nullptr;
    } expected[] = {
        {"GroupBox", {5, 6, 300, 200}, "title", "温度"},
        {"PushButton", {10, 20, 100, 25}, "text", "表示", "EnvVar.Horn"},
        {"RadioButton", {10, 50, 100, 25}, "name", QByteArray("second"), "EnvVar.Gear"},
        {"LineEdit", {10, 80, 100, 25}, "mode", 0, "EnvVar.Code"},
        {"CheckBox", {10, 110, 100, 25}, "text", "Light", "EnvVar.Light"},
        {"Vertical Slider", {120, 20, 40, 100}, "visible", true, "EnvVar.Lift"},
        {"Horizontal Slider", {170, 20, 100, 40}, "visible", true, "EnvVar.Throttle"},
        {"PanelButton", {10, 140, 100, 25}, "activationList", "MORE.CNP"},
        {"TextLabel", {10, 170, 100, 25}, "text", "Hello"},
    };
    ASSERT_EQ(panel.items().size(), std::size(expected));
    for (size_t i = 0; const auto& e : expected) {
        SCOPED_TRACE(e.type);
        const ZelPanelItem& item = *panel.items()[i++];
        EXPECT_EQ(item.type().name(), e.type);
        EXPECT_EQ(item.widget()->geometry(), e.geometry);
        EXPECT_EQ(stored_property(*item.widget(), e.property), e.value);
        if (e.signal) {
            EXPECT_EQ(item.binding(0)->sif + "::" + item.binding(0)->sname, QString("System1::") + e.signal);
        }
    }
    EXPECT_EQ(named(panel, "second").binding(0)->active_value, 2.0);
    // The quoted text of an ElemEdit is not taken over as the contents of the field.
    EXPECT_EQ(property("code", "text"), "");
    EXPECT_EQ(stored_property(*panel.items()[7]->widget(), "text"), "More");

    // A .cnp file is never the target of a save, so the panel asks for another name and appends
    // ".ui"; the imported file must remain identical byte for byte.
    prompts.files = {{folder.filePath("converted")}};
    EXPECT_TRUE(panel.save_panel_to_file());
    EXPECT_EQ(folder.read("Desk.CNP"), cnp_file);
    EXPECT_TRUE(folder.read("converted.ui").contains("EnvVar.Horn"));
}

TEST(CnpReader, PassesOverWhatTheFormatDoesNotDefine)
{
    const QByteArray label = "ElemST;1;2;3;4\n";
    // Version 0 yields nothing at all. The other inputs hold two element lines each, one of them
    // faulty or followed by an open quote or an overlong line, and must still give exactly one
    // item.
    const std::pair<QByteArray, size_t> cases[] = {
        {"0\n" + label, 0},
        {"1\nElemST;1;;2;3;4\n" + label, 1},
        {"1\nElemPanelCtrlBN;1;2;3;4;0 \"a\" \"b\n~\n" + label, 1},
        {"1\nElemPanelCtrlBN;1;2;3;4;0 \"a\" \"b\"\n" + QByteArray(6000, 'x') + "\n~\n" + label, 1},
    };
    // Prints at most 60 bytes, as one of the inputs has a line of 6000 characters.
    for (const auto& [content, items] : cases)
        EXPECT_EQ(read_cnp_file(content).items.size(), items) << content.left(60).toStdString();
}

TEST_F(PanelStorage, CutAndMutatedInputNeverCrashes)
{
    panel.placement().resize({820, 540});
    const auto load_as = [this](const QString& name) {
        // The name is captured by value, because this function is called long after load_as() has
        // returned.
        return [this, name](const QByteArray& content) {
            panel.read_panel_from_file(folder.write(name, content));
            // Painting is part of the check: a value that loads without trouble may still upset a
            // widget when it draws itself.
            panel.canvas().grab();
            delete_items();
        };
    };
    test_support::for_each_cut(old_panel_file(), load_as("cut.ui"), 211);
    test_support::for_each_mutation(old_panel_file(), 100, load_as("mutated.ui"));
    test_support::for_each_cut(cnp_file, load_as("cut.cnp"), 3);
    test_support::for_each_mutation(cnp_file, 200, load_as("mutated.cnp"));
    test_support::for_each_mutation(configuration_group, 200, [this](const QByteArray& content) {
        PnxConfig config;
        config.parse(content.toStdString());
        // A mutation can destroy the group header, in which case there is no group to build from.
        if (const PnxConfigGroup* group = config.first_group())
            build_panel_items(panel, read_panel_controls(*group));
        delete_items();
    });
}

TEST_F(PanelStorage, ExtremeNumbersCanBePainted)
{
    panel.read_panel_from_file(folder.write("old.ui", old_panel_file()));
    const std::vector<PanelItemDescription> sound = describe_panel_items(panel);
    using Integer = std::numeric_limits<int>;
    const std::pair<int, double> extremes[] = {{Integer::max(), 1e308}, {Integer::min(), -qInf()}, {0, qQNaN()}};
    for (const auto& [integer, real] : extremes) {
        // Starts from the sound descriptions in each round, so that the extremes of one round do
        // not carry over into the next.
        std::vector<PanelItemDescription> items = sound;
        for (PanelItemDescription& item : items) {
            for (auto& [name, value] : item.properties) {
                // Only plain integers and reals are replaced; geometry, texts and other kinds keep
                // their values, so the widgets still have an area to paint.
                if (value.type() == QVariant::Int)
                    value = integer;
                else if (value.type() == QVariant::Double)
                    value = real;
            }
        }
        delete_items();
        build_panel_items(panel, items);
        for (const auto& item : panel.items())
            EXPECT_FALSE(item->widget()->grab().isNull());
    }
}

TEST_F(PanelStorage, AbsurdSizesAreLimited)
{
    panel.read_panel_from_file(folder.write("huge.ui", R"(<widget zel-class="Vertical Bar"><property name="geometry">
        <rect><x>-2147483648</x><width>-1</width><height>2147483647</height></rect></property></widget>)"));
    // x is raised to -32767, the absent y becomes 0, the width of -1 becomes 0 and the height is
    // cut to 8192.
    EXPECT_EQ(panel.items().at(0)->widget()->geometry(), QRect(-32767, 0, 0, 8192));
}

} // namespace

TEST_F(PanelStorage, EachControlOfTheExampleStandsBesideItsOwnLabel)
{
    const QString file = QDir::cleanPath(test_support::beside_programs("../../../examples/demo/cockpit.ui"));
    auto& loaded = rig.load<ZelPanel>(("[panel]\npanelfile=\"" + file + "\"\n").toStdString());
    // Without items the loop below would pass without having checked anything.
    ASSERT_FALSE(loaded.items().empty());
    constexpr int widest_gap = 10;
    for (const auto& item : loaded.items()) {
        // Items that carry their own text or title need no label, and neither do the separating
        // lines.
        if (item->type().properties().contains("text") || item->type().properties().contains("title") ||
            item->type().name() == "Horizontal Line" || item->type().name() == "Vertical Line")
            continue;
        const QRect control = item->widget()->geometry();
        const bool labelled = std::ranges::any_of(loaded.items(), [&](const auto& other) {
            const QRect label = other->widget()->geometry();
            // QRect::right() is left + width - 1. A label at x 10 with width 80 ends at 89, so a
            // control at 95 is 6 away and passes, while one at 100 is 11 away and fails. The
            // label's middle must also lie within the control's height.
            return other->type().name() == "TextLabel" && label.right() < control.left() &&
                   control.left() - label.right() <= widest_gap && label.center().y() >= control.top() &&
                   label.center().y() <= control.bottom();
        });
        EXPECT_TRUE(labelled) << qPrintable(stored_property(*item->widget(), "name").toString());
    }
}
