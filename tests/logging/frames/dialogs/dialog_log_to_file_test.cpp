/*
 * Works the dialog as a user would, clicking and choosing in widgets found by object name, then
 * checks the settings, format and trigger that end up in the logger. The fixture registers the
 * facilities and adds a trigger before it builds the dialog. Its helpers look a widget up anew on
 * each call, so they still work after a test has replaced the dialog. A test either lets
 * apply_to_logger create the logger or hands one over through give_logger.
 */
#include "logging/frames/dialogs/dialog_log_to_file.h"

#include "interfaces/triggers/trigger_list.h"
#include "logging/frames/dialogs/log_dialogs.h"
#include "logging/frames/log_facility.h"
#include "logging/frames/text_log_file.h"
#include "support/fake_prompts.h"
#include "support/gui.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using test_support::child;

namespace {

struct LogToFileDialog : testing::Test {
    LogToFileDialog()
    {
        register_log_facilities_with_dialogs();
        global_trigger_list().add("Go");
        dialog.emplace();
    }
    // The trigger list is global and outlives the fixture, so without this the next test would add
    // "Go" a second time.
    ~LogToFileDialog() override { global_trigger_list().clear(); }

    void give_logger(const QString& format)
    {
        logger = LogFacility::create_by_name(format);
        // The dot in the directory name is there for the change of extension, which must touch the
        // file part alone: a.b/trace.txt becomes a.b/trace.zbl.
        logger->set_settings({.active = true, .filename = "a.b/trace.txt"});
        dialog->set_logger(logger.get());
    }

    QAbstractButton& button(const char* name) { return child<QAbstractButton>(*dialog, name); }
    QComboBox& combo(const char* name) { return child<QComboBox>(*dialog, name); }
    QString file_name() { return child<QLineEdit>(*dialog, "le_logfile_name").text(); }

    void choose_format(const QString& name)
    {
        combo("combo_format").setCurrentText(name);
        // Qt emits activated for a choice by the user but not for setCurrentText, so the signal
        // has to be sent by hand.
        emit combo("combo_format").activated(combo("combo_format").currentIndex());
    }

    test_support::FakePrompts prompts;
    std::unique_ptr<LogFile> logger;
    // Declared behind the logger and thus destroyed before it, as set_logger hands over a plain
    // pointer.
    std::optional<ZelDialogLogToFile> dialog;
};

} // namespace

TEST_F(LogToFileDialog, SetsUpANewLogger)
{
    EXPECT_EQ(combo("combo_format").count(), 4);
    EXPECT_TRUE(button("pb_ok").isEnabled());
    EXPECT_FALSE(button("pb_select_logfile").isEnabled());
    button("cb_enable_logging").click();
    choose_format("Binary (mdf)");
    // Logging is switched on by now but has no file name yet, which is what keeps the OK button
    // disabled.
    EXPECT_FALSE(button("pb_ok").isEnabled());

    prompts.files = {{"trace"}};
    button("pb_select_logfile").click();
    EXPECT_TRUE(button("pb_ok").isEnabled());
    for (const char* name : {"rb_increment_filename", "rb_max_size", "cb_delete_empty_files", "cb_enable_trigger"})
        button(name).click();
    combo("cb_max_size").setCurrentText("5 MByte");
    combo("combo_trigger_name").setCurrentText("Go");
    combo("combo_pre_trigger").clearEditText();
    // Typed key by key so that the box handles the input as it does a user's; "3,00" ends up as
    // 300 messages.
    QTest::keyClicks(&combo("combo_pre_trigger"), "3,00");
    for (int page = 0; page < 3; ++page) {
        child<QTabWidget>(*dialog).setCurrentIndex(page);
        test_support::screenshot(*dialog, QString("log_to_file_%1").arg(page));
    }

    // There is no logger yet: the call gets the owning pointer itself and fills it.
    EXPECT_TRUE(dialog->apply_to_logger(logger));
    EXPECT_EQ(logger->facility().name, "Binary (mdf)");
    EXPECT_EQ(logger->settings(), (LogSettings{true, "trace.log", LogWriteMode::increment, LogSizeMode::bytes, 1000,
                                               5'000'000, true, 300, true}));
    EXPECT_EQ(logger->trigger()->name(), "Go");

    // A new dialog that is applied untouched must report no change, which shows that settings
    // survive the way into the widgets and back.
    dialog.emplace().set_logger(logger.get());
    const LogSettings settings = logger->settings();
    EXPECT_FALSE(dialog->apply_to_logger(logger));
    EXPECT_EQ(logger->settings(), settings);
    EXPECT_EQ(logger->trigger()->name(), "Go");
}

TEST_F(LogToFileDialog, NoticesEveryChange)
{
    for (const char* name : {"cb_enable_logging", "rb_overwrite", "rb_max_messages", "cb_enable_trigger"}) {
        // A fresh logger for each button, so that the change noticed is this button's and not an
        // earlier one's.
        give_logger("ASCII");
        EXPECT_FALSE(dialog->is_modified());
        button(name).click();
        EXPECT_TRUE(dialog->is_modified()) << name;
    }
    give_logger("ASCII");
    prompts.menu_choices = {"Clear"};
    button("pb_popup_logfile").click();
    EXPECT_TRUE(dialog->is_modified());
    EXPECT_FALSE(button("pb_ok").isEnabled());
}

TEST_F(LogToFileDialog, AnotherFormatChangesTheExtensionButNotTheGivenLogger)
{
    give_logger("ASCII");
    choose_format("ZEL-BINARY");
    EXPECT_EQ(file_name(), "a.b/trace.zbl");
    EXPECT_FALSE(button("pb_setup").isEnabled());
    choose_format("ASCII (Vector)");
    EXPECT_TRUE(button("pb_setup").isEnabled());
    dialog->reject();
    EXPECT_EQ(logger->filename(), "a.b/trace.txt");
}

TEST_F(LogToFileDialog, SetupChangesWhatTheFormatOffers)
{
    const struct {
        const char* format;
        TextLogOptions expected;
    } cases[] = {
        {"ASCII", {TextLogOptions::TimeFormat::seconds, true, false, false, false}},
        {"ASCII (Vector)", {.data_hex = false, .abs_time = false}},
    };
    for (const auto& c : cases) {
        give_logger(c.format);
        // Cancelling goes first, while the options still have their defaults; the same clicks then
        // count once they are accepted. The options reach the logger without apply_to_logger.
        for (const bool accepted : {false, true}) {
            prompts.on_dialog = [&](QDialog& parameters) {
                test_support::screenshot(parameters, "log_parameters_" + logger->facility().extension);
                for (const char* name : {"rb_id_dec", "cb_candb", "rb_rel_time", "rb_time_sec_msec"})
                    child<QAbstractButton>(parameters, name).click();
                child<QAbstractButton>(parameters, accepted ? "pb_ok" : "pb_cancel").click();
            };
            button("pb_setup").click();
            EXPECT_EQ(dialog->is_modified(), accepted);
            EXPECT_EQ(dynamic_cast<TextLogFile&>(*logger).options(), accepted ? c.expected : TextLogOptions());
        }
    }
}
