/*
 * Checks the packet trace window with a fake interface that sends packets on request. A test
 * usually records a short measurement, operates the window by mouse, keys, buttons or context
 * menu, and reads the result from the line store or the clipboard. The rig supplies the host, the
 * measurement and the saving and reopening of windows. Line numbers count from 1, while rows count
 * from 0 and follow the filter.
 */
#include "core/packets/packet_display.h"
#include "core/packets/packet_trace.h"
#include "support/fake_prompts.h"
#include "support/gui.h"
#include "support/window_rig.h"

#include <QClipboard>
#include <QTest>
#include <QToolButton>

using namespace test_support;
using Type = ZelPacketFormat::Type;

namespace {

class PacketInterface : public FakeInterface {
public:
    // The number of columns can be changed to get an interface whose format differs from the usual
    // one.
    explicit PacketInterface(FakeHost& host, int columns = 2) : FakeInterface(host, "Net"), format_(columns)
    {
        format_.define_column(0, "Service", "The request", Type::text, 20);
        format_.define_column(1, "Data", "Its bytes", Type::bytes, 8);
    }

    void send(uint32_t time_ms, std::string_view service)
    {
        ZelPacket packet(format_);
        packet.set_time(time_ms);
        packet.set_string(0, service);
        // Fixed bytes, which a decimal display shows as 34 and 241.
        packet.set_blob(1, std::array<uint8_t, 2>{0x22, 0xf1});
        source_.notify(packet);
    }

    int packet_channel_count() const override { return 1; }
    ZelPacketSource* packet_channel(int /*index*/) override { return &source_; }

private:
    // Must stay before source_, which is initialised from it.
    ZelPacketFormat format_;
    ZelPacketSource source_{"Packets", format_};
};

class PacketTrace : public testing::Test {
protected:
    PacketTrace()
    {
        // The window type has to be registered before the rig can open it by name.
        register_packet_trace_window();
        window = &rig.open<ZelPacketTrace>("PacketTrace");
    }

    void record(std::initializer_list<const char*> services)
    {
        // A failed assertion leaves this helper but not the test that called it.
        ASSERT_TRUE(rig.start());
        // The time is raised before each send, so the packets are stamped 1250, 1500, 1750 and so
        // on.
        for (uint32_t time_ms = 1000; const char* service : services)
            interface.send(time_ms += 250, service);
        rig.stop();
    }

    QToolButton& button(const QString& name) { return child<QToolButton>(*window, name); }
    const ZelPacketLines& lines() { return window->display().lines(); }

    QString choose_from_menu(const QString& entry)
    {
        FakePrompts prompts;
        // The choice is queued before the signal opens the menu. For entries that copy nothing,
        // the returned text is just what the clipboard held before.
        prompts.menu_choices = {entry};
        emit window->display().show_context_menu({});
        return QGuiApplication::clipboard()->text();
    }

    WindowRig rig;
    // Added first and without a packet channel, so the window has to pass over it when it picks
    // its interface.
    FakeInterface& without_packets = rig.add_interface(rig.host);
    PacketInterface& interface = rig.add_interface<PacketInterface>(rig.host);
    ZelPacketTrace* window;
};

} // namespace

TEST_F(PacketTrace, ShowsThePacketsOfTheMeasurementAlsoThoseOfAPause)
{
    record({"earlier"});
    // A new start must discard the packet of the earlier measurement, or the count below would
    // reach 2.
    ASSERT_TRUE(rig.start());
    interface.send(1, "first");
    ASSERT_TRUE(wait_until([&] { return lines().total_lines() == 1; }));
    QTest::mouseClick(window->display().viewport(), Qt::LeftButton, {}, QPoint(5, 2));
    // Clicking a row while the measurement runs selects nothing.
    EXPECT_EQ(lines().selected_count(), 0);

    window->pause_button()->click();
    interface.send(2, "second");
    // The second packet is taken in during the pause but not shown. After the stop it appears,
    // while the late one is refused, which makes 2 lines out of 3 packets.
    window->update_signals();
    EXPECT_EQ(lines().total_lines(), 1);
    rig.stop();
    interface.send(3, "late");
    window->update_signals();
    EXPECT_EQ(lines().total_lines(), 2);
}

TEST_F(PacketTrace, SelectsFiltersAndCopies)
{
    record({"a", "b", "c", "d"});
    EXPECT_FALSE(button("list_display_filter").isEnabled());
    QTest::mouseClick(window->display().viewport(), Qt::LeftButton, {}, QPoint(5, 2));
    QTest::keyClick(window, Qt::Key_End);
    QTest::keyClick(window, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(window->display().cursor_line(), 3);
    screenshot(*rig.main_window(), "packet_trace");

    button("list_display_filter").click();
    ASSERT_EQ(lines().row_count(), 2);
    EXPECT_EQ(lines().line_at(1), 4);
    button("list_time_format").click();
    // A click on the header of the data column changes its bytes from hexadecimal to decimal.
    emit child<QHeaderView>(window->display()).sectionClicked(3);
    EXPECT_EQ(choose_from_menu("Copy Selected Messages to Clipboard"),
              "\t       0.000\ta\t 34 241\n\t       0.250\td\t 34 241\n");

    choose_from_menu("Clear Selection");
    EXPECT_EQ(choose_from_menu("Copy Selected Messages to Clipboard"), "");
    button("list_display_filter").click();
    EXPECT_EQ(lines().row_count(), 4);
}

TEST_F(PacketTrace, SearchesBothWays)
{
    record({"Read", "Write", "read again", "Reset"});
    EXPECT_FALSE(button("list_search_down").isEnabled());
    child<QLineEdit>(*window).setText("READ");
    const std::pair<const char*, int> steps[] = {
        {"list_search_down", 1}, {"list_search_down", 3}, {"list_search_down", 3}, {"list_search_up", 1}};
    for (const auto& [name, line] : steps) {
        button(name).click();
        EXPECT_EQ(window->display().cursor_line(), line);
    }
}

TEST_F(PacketTrace, FollowsTheInterfacesAndDropsPacketsOfAnotherFormat)
{
    record({"a"});
    auto& other = rig.add_interface<PacketInterface>(rig.host, 1);
    auto& box = child<QComboBox>(*window);
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentText(), "Net1");

    // Cleared so that the change of interface can be seen to count as exactly one change of the
    // configuration.
    rig.configuration_changes = 0;
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(lines().total_lines(), 0);
    EXPECT_EQ(rig.configuration_changes, 1);

    child<QHeaderView>(window->display()).resizeSection(2, 333);
    choose_from_menu("14");
    const std::string saved = rig.save(*window);
    // The reopened window replaces the old one, so box must not be used from here on; the combo
    // box is looked up again below.
    window = &rig.reopen(*window);
    EXPECT_EQ(window->display().interface(), &other);
    EXPECT_EQ(rig.save(*window), saved);

    rig.remove_interface(other);
    EXPECT_EQ(child<QComboBox>(*window).count(), 2);
    EXPECT_EQ(window->display().interface(), nullptr);
    // A saved interface that no longer exists leaves the window without one instead of falling
    // back to another.
    EXPECT_EQ(rig.load<ZelPacketTrace>(saved).display().interface(), nullptr);
}
