/*
 * Opens memory windows on a rig and follows how the chosen interface decides which pages are
 * offered and which page the hex view holds. Edits are checked in the interface's memory image,
 * and interfaces are removed or named in stored settings to see what the window falls back to. A
 * last test sends F1 to both window types and renders the diagnostic icons.
 */
#include "base/memory_image.h"
#include "diag/windows/diag_window_rig.h"
#include "support/fake_interface.h"
#include "widgets/hex_edit.h"

#include <QComboBox>

using namespace test_support;

namespace {

TEST(MemoryWindow, WithoutAnImageOffersNothing)
{
    DiagWindowRig rig;
    rig.add_interface<FakeInterface>(rig.host);
    auto& window = rig.open<ZelMemoryWindow>("MemoryWindow");
    // The single entry stands for no interface; the fake interface, which has no image to offer,
    // is not listed.
    EXPECT_EQ(window.interface_combo().count(), 1);
    EXPECT_FALSE(window.page_combo().isEnabled());
    EXPECT_EQ(window.hex_view().page(), nullptr);
}

TEST(MemoryWindow, EditsThePageOfTheChosenInterface)
{
    DiagWindowRig rig;
    ZelDiagIf& diag = rig.add_diag({"ecu.a2l"}, "Engine");
    auto& window = rig.open<ZelMemoryWindow>("MemoryWindow");
    EXPECT_EQ(window.sif(), &diag);
    ASSERT_EQ(window.page_combo().count(), 2);
    EXPECT_EQ(window.page_combo().itemText(1), "high");

    window.select_page("high");
    window.hex_view().set_data("\x5a");
    uint8_t byte = 0;
    // Reads past the window, straight from the image: the byte set at the start of page "high"
    // must arrive at 0x1100.
    ASSERT_GE(diag.memory_image()->read(0x1100, {&byte, 1}), 0);
    EXPECT_EQ(byte, 0x5a);
    // An unknown page name clears the view instead of leaving the page before it open to edits.
    window.select_page("absent");
    EXPECT_EQ(window.hex_view().page(), nullptr);

    // Index 0 is the entry without an interface, so the pages go as well.
    window.combo_selection_changed(0);
    EXPECT_FALSE(window.page_combo().isEnabled());
    EXPECT_EQ(window.hex_view().page(), nullptr);
}

TEST(MemoryWindow, DetachesThePageOfAnInterfaceThatGoes)
{
    DiagWindowRig rig;
    ZelDiagIf& first = rig.add_diag({"ecu.a2l"}, "Engine");
    ZelDiagIf& second = rig.add_diag({"ecu.a2l"}, "First");
    auto& window = rig.open<ZelMemoryWindow>("MemoryWindow");
    // Entry 0 is no interface and entry 1 is `first`, so 2 chooses `second`.
    window.combo_selection_changed(2);
    ASSERT_EQ(window.sif(), &second);
    rig.remove_interface(first);
    EXPECT_EQ(window.sif(), &second) << "another interface only refreshes the list";
    EXPECT_EQ(window.interface_combo().count(), 2);

    // Held weakly, so that the test does not keep the page alive itself; expired() then shows that
    // the view and the interface have both let go of it.
    const std::weak_ptr<MemoryPage> page = window.hex_view().page();
    rig.remove_interface(second);
    EXPECT_EQ(window.sif(), nullptr);
    EXPECT_EQ(window.hex_view().page(), nullptr);
    EXPECT_TRUE(page.expired());
    EXPECT_EQ(window.interface_combo().count(), 1);
}

TEST(MemoryWindow, RestoresTheStoredInterfaceOrTheFirst)
{
    DiagWindowRig rig;
    ZelDiagIf& first = rig.add_diag({"ecu.a2l"}, "Engine");
    ZelDiagIf& second = rig.add_diag({"ecu.a2l"}, "First");
    auto& stored = rig.load<ZelMemoryWindow>("[MemoryWindow]\nsif = \"" + second.name().toStdString() + "\"\n");
    EXPECT_EQ(stored.sif(), &second);
    // No interface has this name, so the window takes the first one.
    auto& unknown = rig.load<ZelMemoryWindow>("[MemoryWindow]\nsif = \"Diag9\"\n");
    EXPECT_EQ(unknown.sif(), &first);
}

} // namespace

#include "diag/windows/diag_icons.h"

#include <QTest>

namespace {

TEST(DiagWindows, AskForTheirHelpPageAndDrawTheirIcons)
{
    DiagWindowRig rig;
    rig.add_diag({"ecu.a2l"}, "Engine");
    for (const char* type : {"DiagWindow", "MemoryWindow"}) {
        SCOPED_TRACE(type);
        auto& window = rig.open(type);
        // Cleared for each type, so that the comparison sees just the page this key press asked
        // for.
        rig.help_pages.clear();
        QTest::keyClick(&window, Qt::Key_F1);
        EXPECT_EQ(rig.help_pages, QStringList({window.help_id()}));
        EXPECT_FALSE(QIcon(DataWindowType::find(type)->icon).pixmap(16).isNull());
    }
    for (const auto icon : {DiagIcon::window, DiagIcon::value, DiagIcon::invalid, DiagIcon::services, DiagIcon::service,
                            DiagIcon::request, DiagIcon::positive_response, DiagIcon::negative_response})
        EXPECT_FALSE(diag_icon(icon).pixmap(16).isNull()) << int(icon);
}

} // namespace
