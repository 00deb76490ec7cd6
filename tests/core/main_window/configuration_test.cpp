/*
 * Drives a main window through loading, saving, replacing and closing configurations and checks
 * what reaches the disk, the prompts and the open objects. A test puts a text into the test
 * directory with load, queues its answers in prompts before the call that asks for them, and then
 * compares files, window and interface lists and the modified flag. Recorded messages add up
 * during a test, so the place of a message in the list tells which call caused it.
 */
#include "config/config.h"
#include "core/main_window/probes.h"
#include "core/main_window/tab_bar.h"
#include "core/main_window/workspace_stack.h"
#include "interfaces/triggers/trigger_list.h"
#include "support/environment.h"

using testing::HasSubstr;

namespace {

using Configuration = ProbedMainWindow;

// The active workspace is named by its id 4, not by its position in the list, and the probe window
// belongs to the same id. The ampersand in the second label must come back from a save unchanged.
constexpr auto sample = R"([defaults]
triggers=( {triggers}( ( {name}"Armed" ) ) )
workspaces=( ( {name}"First" {id}0 ) ( {name}"R&D" {id}4 ) )
active_workspace=4
[System]
active=true
[Probe]
index=1
workspace_id=4
)";

TEST_F(Configuration, AFailedSaveWarnsAndKeepsTheChangesAndTheOldFile)
{
    load(sample);
    // Makes the configuration differ from its file, so that close has something to ask about.
    main.create_new_workspace();
    {
        // With a limit of 0 neither save can write. The direct one fails, and the yes given to
        // close leads to a second failure, which has to keep the window open.
        const test_support::FileSizeLimit full_disk(0);
        EXPECT_FALSE(main.save_configuration());
        prompts.buttons = {yes};
        EXPECT_FALSE(main.close());
    }
    EXPECT_THAT(prompts.messages.at(0).text.toStdString(), HasSubstr("I couldn't write the configuration file"));
    EXPECT_TRUE(modified());
    // Compares the whole text, so a save that emptied or shortened the old file before failing
    // would show here.
    EXPECT_EQ(directory.read("test.zel"), sample);
}

TEST_F(Configuration, ARefusalOrAnUnreadableFileLeavesEverythingAsItWas)
{
    load(sample);
    const QString other = directory.write("other.zel", "[defaults]\n");
    ProbeWindow& probe = open_probe();
    // One run needs three queued answers, one for each way of leaving the configuration.
    const auto try_everything = [&] {
        main.load_configuration(other);
        main.new_configuration();
        EXPECT_FALSE(main.close());
    };

    prompts.buttons = {cancel, cancel, cancel};
    try_everything();
    // The answer no gives up the changes, but the probe now refuses to close. That alone must stop
    // all three calls and also the deletion of its workspace.
    probe.may_close = false;
    prompts.buttons = {no, no, no};
    try_everything();
    main.delete_current_workspace();
    // With the probe willing again, the missing file is the obstacle, and it must be noticed
    // before anything is closed.
    probe.may_close = true;
    main.load_configuration(directory.filePath("missing.zel"));

    EXPECT_THAT(prompts.messages.back().text.toStdString(), HasSubstr("Unable to open file"));
    EXPECT_EQ(main.get_configuration_filename(), directory.filePath("test.zel"));
    EXPECT_EQ(ZelDataWindow::windows().size(), 2u);
    EXPECT_EQ(ZelSignalIf::interfaces().size(), 1u);
    EXPECT_TRUE(global_trigger_list().find("Armed"));
    EXPECT_EQ(main.current_workspace_id(), 4);
    EXPECT_TRUE(modified());
}

TEST_F(Configuration, NewSavesOnRequestAndThenEmptiesEverything)
{
    load(sample);
    EXPECT_FALSE(modified());
    open_probe().setCaption("Mine");
    prompts.buttons = {yes};
    menu_entry({"File", "New Configuration"}).trigger();

    EXPECT_TRUE(directory.read("test.zel").contains("Mine"));
    EXPECT_TRUE(directory.read("test.zel").contains("\"R&D\""));
    EXPECT_TRUE(ZelDataWindow::windows().empty());
    EXPECT_TRUE(ZelSignalIf::interfaces().empty());
    EXPECT_EQ(global_trigger_list().count(), 1);
    EXPECT_EQ(main.workspaces().tab_bar().count(), 1);
    EXPECT_EQ(main.workspaces().tab_bar().label_at(0), "Default Workspace");
    EXPECT_EQ(main.get_configuration_filename(), directory.filePath("default.zel"));
    // Qt puts off deleteLater until control returns to the event loop, so it is forced here: the
    // late end of old objects must not mark the new configuration as modified.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(modified());

    menu_entry({"File", "Reopen...", directory.filePath("test.zel")}).trigger();
    EXPECT_EQ(ZelDataWindow::windows().size(), 2u);
}

TEST_F(Configuration, SaveAsAddsTheExtensionAsksBeforeOverwritingAndKeepsRelativeNamesValid)
{
    directory.write("a/s.sig", "");
    directory.write("b/taken.zel", "old");
    // Only number 1 of the 2 description files is named, with a backslash in its path. After the
    // save into b it is stored under the plain key, relative to b and with a forward slash.
    load("[defaults]\ndescription_file_count=2\ndescription_file_1=\"net\\bus.xml\"\n[System]\nscript_file=\"s.sig\"\n",
         "a/test.zel");

    // The first name gets .zel and so meets the existing b/taken.zel; no consent is queued, and
    // the save must give up. The second becomes b/copy.zel, which is free.
    prompts.files = {{directory.filePath("b/taken")}, {directory.filePath("b/copy")}};
    EXPECT_FALSE(main.save_configuration_as());
    EXPECT_EQ(directory.read("b/taken.zel"), "old");
    EXPECT_EQ(main.get_configuration_filename(), directory.filePath("a/test.zel"));

    EXPECT_TRUE(main.save_configuration_as());
    EXPECT_EQ(QDir::currentPath(), directory.filePath("b"));
    EXPECT_EQ(recent.at(0), directory.filePath("b/copy.zel"));
    PnxConfig saved(recent.at(0));
    ASSERT_EQ(saved.read(), 0);
    EXPECT_EQ(saved.get_group("defaults")->read_string("description_file"), "../a/net/bus.xml");
    EXPECT_EQ(saved.get_group("System")->read_string("script_file"), "../a/s.sig");
}

TEST_F(Configuration, TheMisspeltMaximisedKeyCountsOnlyWithoutTheRightOne)
{
    load("[defaults]\nis_maximixed=1\n");
    EXPECT_TRUE(main.isMaximized());
    // With both keys present, the false of the correct spelling wins over the misspelt 1.
    load("[defaults]\nis_maximixed=1\nis_maximized=false\n");
    EXPECT_FALSE(main.isMaximized());
}

TEST_F(Configuration, SaysWhichSectionsNoTypeReadsAndSavingDrops)
{
    load(QByteArray(sample) + "[FlexRay]\nactive=true\n");
    EXPECT_TRUE(messages.logged("Section 'FlexRay' belongs to no interface or window of this program"));
    for (const char* known : {"'defaults'", "'System'", "'Probe'"})
        EXPECT_FALSE(messages.logged(QString("Section %1").arg(known))) << known;

    main.save_configuration();
    EXPECT_FALSE(directory.read("test.zel").contains("FlexRay"));
}

TEST_F(Configuration, SurvivesDamagedFiles)
{
    load(sample);
    main.save_configuration();
    // The text is read once, from a file the program itself wrote, so the saves in the loop do not
    // alter what is being damaged.
    test_support::for_each_mutation(directory.read("test.zel"), 150, [this](const QByteArray& damaged) {
        load(damaged);
        QCoreApplication::processEvents();
        EXPECT_TRUE(main.save_configuration());
    });
}

} // namespace
