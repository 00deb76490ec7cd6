/*
 * Runs the serial settings dialog twice for each of the two serial types, on an interface created
 * from a stored configuration. The first pass accepts the dialog untouched and must report no
 * change; the second presses radio buttons and must report one, after which the written
 * configuration is compared as text.
 */
#include "config/config.h"
#include "interfaces/dialogs/dialog_serial_settings.h"
#include "support/fake_host.h"
#include "support/fake_prompts.h"
#include "support/gui.h"

#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using test_support::child;

TEST(SerialSettings, KeepWhatTheListsLackAndStoreWhatTheUserChose)
{
    ZelSignalIfRegistry registry;
    register_serial_interface_types(registry);
    test_support::FakeHost host;
    test_support::FakePrompts prompts;
    PnxConfig stored;
    stored.parse("[s]\nport=/dev/pts/9\nbitrate=10400\nstopbits=15\nparity=2\nmap_file=a.map");

    for (const QString type : {"Serial", "RawSerial"}) {
        const auto serial = ZelSignalIf::create(type, stored.first_group(), &host, &host.notification, registry);
        serial->set_active(true);
        prompts.on_dialog = [&](QDialog& dialog) {
            test_support::screenshot(dialog, type + "_global");
            child<QTabWidget>(dialog).setCurrentIndex(1);
            test_support::screenshot(dialog, type + "_interface");
            // The byte order applies to Serial alone: RawSerial hides the group, and its saved
            // text has no byteorder even though the button is clicked below.
            EXPECT_EQ(child<QGroupBox>(dialog, "gb_byteorder").isVisible(), type == "Serial");
            dialog.accept();
        };
        EXPECT_FALSE(ZelDialogSerialSettings::configure(*serial, nullptr));

        prompts.on_dialog = [](QDialog& dialog) {
            for (const char* button : {"rb_cs_7", "rb_sb_two", "rb_bo_motorola"})
                child<QRadioButton>(dialog, button).click();
            dialog.accept();
        };
        EXPECT_TRUE(ZelDialogSerialSettings::configure(*serial, nullptr));
        PnxConfig saved;
        serial->write_configuration(saved);
        const std::string text = saved.to_text();
        // One search string checks values, order and adjacency: port, bitrate and parity are kept,
        // while stopbits goes from 15 to 2.
        EXPECT_NE(text.find("port=\"/dev/pts/9\"\nbitrate=10400\nparity=2\nstopbits=2\ncharsize=7\n"), text.npos);
        EXPECT_EQ(text.find("byteorder=\"Motorola\"") != text.npos, type == "Serial");
    }
}
