/*
 * Works the dialog through its named widgets and checks which writer and file name come out. The
 * fixture owns a CSV writer and gives the dialog a plain pointer to it; a test then chooses
 * formats, types a name or clicks buttons, while prepared answers stand in for the user in nested
 * dialogs, menus and message boxes. The result comes back through hand_over, which takes the
 * fixture's writer by reference: on false it is still the same writer, on true it has new options,
 * is another writer or is gone.
 */
#include "logging/signals/dialogs/dialog_measure_log.h"

#include "logging/signals/dialogs/output_dialogs.h"
#include "logging/signals/output_format.h"
#include "logging/signals/output_writer.h"
#include "support/fake_prompts.h"
#include "support/files.h"
#include "support/gui.h"

using test_support::child;

namespace {

std::unique_ptr<OutputWriter> make_csv_writer()
{
    register_output_formats_with_dialogs();
    return OutputFormat::find("CSV")->create_writer();
}

/// The dialog of a window that records to run.csv.
struct MeasureLogDialog : testing::Test {
    MeasureLogDialog()
    {
        dialog.set_writer(writer.get());
        dialog.set_file_name("run.csv");
    }

    QAbstractButton& button(const char* name) { return child<QAbstractButton>(dialog, name); }

    void choose_format(int item)
    {
        // Setting the index does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal has to be sent by hand.
        formats.setCurrentIndex(item);
        emit formats.activated(item);
    }

    void choose_from_menu(const QString& entry)
    {
        prompts.menu_choices = {entry};
        button("pb_popup_logfile").click();
    }

    // Order matters here: the dialog uses the writer and must be destroyed before it, and the two
    // references are looked up in the dialog, so they have to follow it.
    test_support::FakePrompts prompts;
    std::unique_ptr<OutputWriter> writer = make_csv_writer();
    ZelDialogMeasureLog dialog;
    QComboBox& formats = child<QComboBox>(dialog, "combo_format");
    QLineEdit& name_field = child<QLineEdit>(dialog, "le_logfile_name");
};

} // namespace

TEST_F(MeasureLogDialog, LeavesTheWindowItsWriterWhenTheFormatStays)
{
    test_support::screenshot(dialog, "measure_log");
    EXPECT_EQ(formats.currentText(), "CSV (Comma separated values)");
    // Item 0 means no format, so CSV is item 1. Choosing the current format again must not replace
    // the writer.
    choose_format(1);

    const OutputWriter* given = writer.get();
    EXPECT_FALSE(dialog.hand_over(writer));
    EXPECT_EQ(writer.get(), given);
    EXPECT_EQ(dialog.file_name(), "run.csv");
}

TEST_F(MeasureLogDialog, CountsANewFileNameOrOptionAsAChange)
{
    name_field.setText("other.csv");
    EXPECT_TRUE(dialog.is_modified());
    name_field.setText("run.csv");
    EXPECT_FALSE(dialog.is_modified());

    prompts.on_dialog = [](QDialog& options) {
        child<QCheckBox>(options, "cb_comma").click();
        options.accept();
    };
    button("pb_setup").click();
    EXPECT_TRUE(dialog.hand_over(writer));
    EXPECT_TRUE(writer->option("comma").to_bool());
}

TEST_F(MeasureLogDialog, AsksForOptionsAndANameAfterAnotherFormatIsChosen)
{
    QStringList opened;
    prompts.on_dialog = [&](QDialog& options) { opened << options.objectName(); };
    choose_format(0);
    EXPECT_FALSE(button("pb_setup").isEnabled());
    EXPECT_EQ(dialog.writer(), nullptr);
    choose_format(4);
    EXPECT_EQ(opened, QStringList{"output_options_rpciii"});
    EXPECT_FALSE(button("pb_ok").isEnabled());
    name_field.setText("run.rsp");
    EXPECT_TRUE(button("pb_ok").isEnabled());

    EXPECT_TRUE(dialog.hand_over(writer));
    EXPECT_EQ(writer->format_entry()->name(), "RPCIII");
}

TEST_F(MeasureLogDialog, TakesTheWriterAwayWhenLoggingIsSwitchedOff)
{
    choose_format(2);
    button("cb_enable_logging").click();
    // OK needs no new file name once logging is off, although another format was chosen just
    // before.
    EXPECT_TRUE(button("pb_ok").isEnabled());
    EXPECT_TRUE(dialog.hand_over(writer));
    EXPECT_EQ(writer, nullptr);
}

TEST_F(MeasureLogDialog, AddsTheExtensionAndAsksBeforeOverwriting)
{
    const test_support::TempDir dir;
    dir.write("old.csv", "a test drive");
    // The rows share one dialog, so each starts with the name the previous one left. The extension
    // matches in any case, and a different one gets .csv added. "old" turns into old.csv, which
    // exists: answer 1 keeps new.txt.csv, answer 0 takes old.csv.
    const struct {
        const char* picked;
        std::deque<int> answers;
        const char* name;
    } cases[] = {
        {"new.CSV", {}, "new.CSV"},
        {"new.txt", {}, "new.txt.csv"},
        {"old", {1}, "new.txt.csv"},
        {"old", {0}, "old.csv"},
    };
    for (const auto& c : cases) {
        prompts.files = {{dir.filePath(c.picked)}};
        prompts.buttons = c.answers;
        button("pb_select_logfile").click();
        EXPECT_EQ(dialog.file_name(), dir.filePath(c.name));
    }
    // One question for each of the two "old" rows; the new names raise none.
    EXPECT_EQ(prompts.messages.size(), 2u);
}

TEST_F(MeasureLogDialog, RewritesAndClearsTheNameFromItsMenu)
{
    choose_from_menu("Make absolute path");
    EXPECT_EQ(dialog.file_name(), QDir::current().absoluteFilePath("run.csv"));
    choose_from_menu("Make relative path");
    EXPECT_EQ(dialog.file_name(), "run.csv");
    choose_from_menu("Clear");
    EXPECT_EQ(dialog.file_name(), "");
    EXPECT_FALSE(button("pb_ok").isEnabled());
}
