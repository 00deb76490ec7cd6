/*
 * Follows signals from a fake interface into the list of a probe window and on into a CSV file.
 * The fixture provides the signals Speed and Gear, and open_recording() loads a window whose
 * stored configuration names the target file. Samples are fed in with notify_consumers() between
 * rig.start() and rig.stop(), and the file or the log is examined afterwards.
 */
#include "interfaces/db_signal.h"
#include "logging/signals/dialogs/output_dialogs.h"
#include "netdb/db_signal.h"
#include "probe_window.h"
#include "support/fake_prompts.h"
#include "support/files.h"

#include <QDir>

using namespace test_support;
using testing::HasSubstr;

namespace {

class SignalDisplay : public ProbeWindowTest {
protected:
    // The formats have to be known before a window is loaded whose configuration asks for CSV.
    SignalDisplay() { register_output_formats_with_dialogs(); }

    /// A window that records the signals Speed and Gear.
    ProbeWindow& open_recording(const QString& file)
    {
        auto& window = rig.load<ProbeWindow>("[Probe]\nindex=1\nfiles=( {destination_file}\"" + file.toStdString() +
                                             "\" {output_format}\"CSV\" )\n");
        window.insert_signal("Fake1", "Speed");
        window.insert_signal("Fake1", "Gear");
        return window;
    }

    TempDir dir;
    FakeInterface& interface = rig.add_interface(rig.host);
    ZelSignal& speed = interface.add_signal("Speed");
    ZelSignal& gear = interface.add_signal("Gear", ZelSignalType::integer);
};

} // namespace

TEST_F(SignalDisplay, GivesTheUseBackHoweverAnEntryGoes)
{
    // The first way needs no selection: an inserted entry becomes the current one, and
    // remove_selected() takes that when nothing is selected.
    const std::function<void(ProbeWindow&)> removals[] = {
        [](ProbeWindow& window) { window.list.remove_selected(); },
        [](ProbeWindow& window) { window.list.remove_entry(window.list.at(0)); },
        [](ProbeWindow& window) { EXPECT_EQ(window.remove_signal("Fake1", "Speed"), 1); },
        [](ProbeWindow& window) { window.remove_interface("Fake1"); },
        [](ProbeWindow& window) { window.close_window(); },
    };
    for (const auto& remove : removals) {
        ProbeWindow& window = open();
        ASSERT_NE(window.insert_signal("Fake1", "Speed"), nullptr);
        EXPECT_EQ(speed.use_count(), 1);
        remove(window);
        EXPECT_EQ(speed.use_count(), 0);
    }
}

TEST_F(SignalDisplay, RemovesTheSelectionBeforeTheCurrentEntryAndNeverOneWithoutSignal)
{
    ProbeWindow& window = open();
    EXPECT_EQ(window.insert_signal("Nobody1", "Speed"), nullptr);
    // An unknown signal of a known interface still gets an entry, while an unknown interface gives
    // none. This entry stays although it is selected: the first call removes Speed, the second the
    // current Gear, and the third finds nothing to remove.
    ZelSignalDisplayEntry* unknown = window.insert_signal("Fake1", "Missing");
    unknown->set_selected(true);
    window.insert_signal("Fake1", "Speed")->set_selected(true);
    ZelSignalDisplayEntry* current = window.insert_signal("Fake1", "Gear");

    window.list.remove_selected();
    EXPECT_THAT(std::vector(window.list.begin(), window.list.end()), testing::ElementsAre(unknown, current));
    window.list.remove_selected();
    EXPECT_EQ(window.list.current(), nullptr);
    window.list.remove_selected();
    EXPECT_EQ(window.list.count(), 1);
}

TEST_F(SignalDisplay, FollowsItsInterface)
{
    ProbeWindow& window = open();
    const ZelSignalDisplayEntry* entry = window.insert_signal("Fake1", "Speed");
    EXPECT_TRUE(entry->is_defined());
    speed.clear_flags(ZelSignal::defined);
    // The entry is told by name that its signal has changed and then reports the cleared flag.
    rig.notification().notify_signal_changed("Fake1", "Speed");
    EXPECT_FALSE(entry->is_defined());
    rig.remove_interface(interface);
    EXPECT_EQ(window.list.count(), 0);
}

TEST_F(SignalDisplay, RecordsToAFileNamedByTheStartTime)
{
    ProbeWindow& window = open_recording(dir.filePath("log$.csv"));
    ASSERT_TRUE(rig.start());
    // Speed, the first column, sets the rows. This sample from 5 ms appears in the row at 10 ms,
    // and the Gear cell at 20 ms stays empty because no new value has come.
    gear.notify_consumers({3, ZelTimestamp{0, 5000}});
    speed.notify_consumers({12.5, ZelTimestamp{0, 10000}});
    window.remove_signal("Fake1", "Speed"); // its column goes on until the stop
    speed.notify_consumers({13.5, ZelTimestamp{0, 20000}});
    rig.stop();

    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_THAT(files[0].toStdString(), testing::MatchesRegex("log_[0-9]{8}-[0-9]{6}\\.csv"));
    EXPECT_EQ(dir.read(files[0]), "Time [s];Speed;Gear\r\n0:00:00.010;12.5;       3\r\n0:00:00.020;13.5;\r\n");
}

TEST_F(SignalDisplay, RecordsWideDatabaseIntegersWithAllDigits)
{
    auto created = std::make_unique<ZelDbSignal>();
    ZelDbSignal& counter = *created;
    counter.set_name("Counter");
    counter.set_owner(&interface);
    counter.set_flags(ZelSignal::defined | ZelSignal::predefined);
    counter.set_mode(ZelSignalMode::event);
    // The list takes ownership, while the reference counter stays usable because the object itself
    // does not move.
    interface.signal_list().add(std::move(created));
    open_recording(dir.filePath("log.csv")).insert_signal("Fake1", "Counter");

    const struct {
        CANdbValueType type;
        uint32_t bits;
        QByteArray value;
    } cases[] = {{CANdbValueType::unsigned_int, 32, "4294967295"},
                 {CANdbValueType::signed_int, 48, "-123456789012345"}};
    // 4294967295 exceeds a signed 32-bit integer, and the 15 digits of the second value would be
    // lost to a short number format. Both lie below 2^53, so the double that carries them is
    // exact.
    for (const auto& c : cases) {
        CANdbSignal definition;
        definition.value_type = c.type;
        definition.bit_length = c.bits;
        counter.set_db_signal(&definition);
        ASSERT_TRUE(rig.start());
        counter.notify_consumers({c.value.toDouble(), ZelTimestamp{0, 5000}});
        speed.notify_consumers({1.0, ZelTimestamp{0, 10000}});
        rig.stop();
        // The definition lives for one pass of the loop, so the signal must let go of its address
        // before the pass ends.
        counter.set_db_signal(nullptr);
        EXPECT_THAT(dir.read("log.csv").toStdString(), testing::EndsWith(';' + c.value.toStdString() + "\r\n"));
    }
}

TEST_F(SignalDisplay, OpensNoFileWithoutSignals)
{
    open_recording(dir.filePath("log.csv")).remove_interface("Fake1");
    ASSERT_TRUE(rig.start());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(SignalDisplay, ReportsAFileThatCannotBeWrittenOnceAndGoesOn)
{
    // The first target fails on opening because its directory is missing; /dev/full can be opened
    // but refuses what is written to it. The log is compared as a whole, so a second message for
    // the same file would fail the test.
    for (const QString& file : {dir.filePath("missing/log.csv"), QString("/dev/full")}) {
        rig.host.clear_log();
        const ProbeWindow& window = open_recording(file);
        ASSERT_TRUE(rig.start());
        EXPECT_TRUE(window.is_running());
        speed.notify_consumers({1.0, ZelTimestamp{1, 0}});
        rig.stop();
        EXPECT_EQ(rig.host.log(ZelLogLevel::error), "Error in Probe 1: Unable to write target file '" + file + "'\n");
        rig.delete_windows();
    }
}

TEST_F(SignalDisplay, ANewDestinationAloneChangesTheConfiguration)
{
    ProbeWindow& window = open_recording("old.csv");
    FakePrompts prompts;
    prompts.on_dialog = [](QDialog& dialog) {
        // Fills in whatever text fields the dialog has, so the destination is set without knowing
        // the name of its field.
        for (QLineEdit* field : dialog.findChildren<QLineEdit*>())
            field->setText("new.csv");
        dialog.accept();
    };
    rig.configuration_changes = 0;
    window.open_log_to_file_dialog();
    EXPECT_EQ(rig.configuration_changes, 1);

    const std::string saved = rig.save(window);
    EXPECT_THAT(saved, testing::AllOf(HasSubstr("new.csv"), HasSubstr("backend_options")));
    // Loading the saved text and saving again must give the same text, options of the output
    // format included.
    EXPECT_EQ(rig.save(rig.reopen(window)), saved);
}
