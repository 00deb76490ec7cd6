/*
 * Checks how arguments become start-up options, how the timer options are settled, which
 * configuration file is chosen, and how recent files are stored. The tests that need files make
 * them in a temporary directory. The test of the choice passes one recent list from call to call,
 * so the order of its lines matters.
 */
#include "app/command_line.h"
#include "app/recent_files.h"
#include "support/files.h"

TEST(CommandLine, TakesOptionsWithTheirValuesAndTheFirstOtherArgument)
{
    // -lang takes the next argument as it stands, so -nort is the language here and no option. Of
    // the two plain arguments only the first is kept.
    const ZelCommandLine line = parse_command_line({"-lang", "-nort", "one", "-startdelayed", "30s", "two", "-nice"});
    EXPECT_EQ(line.language, "-nort");
    EXPECT_FALSE(line.runtime.no_realtime);
    EXPECT_TRUE(line.runtime.nice);
    EXPECT_TRUE(line.start);
    EXPECT_EQ(line.start_delay, 30);
    EXPECT_EQ(line.file, "one");

    EXPECT_EQ(parse_command_line({"-startdelayed"}).file, "-startdelayed");
    EXPECT_EQ(parse_command_line({"-START"}).file, "-START");
    EXPECT_EQ(parse_command_line({"-startdelayed", "-4"}).start_delay, 0);
}

TEST(CommandLine, BusyWaitingNeedsASecondProcessorAndReplacesTimerEvents)
{
    // The mask has a bit for each processor: 1 is a single one, 3 is two.
    for (const uint32_t mask : {1, 3}) {
        ZelStartupOptions options{.use_timer_events = true, .use_timer_cpu = true};
        settle_timer_options(options, mask);
        EXPECT_EQ(options.use_timer_cpu, mask == 3);
        EXPECT_EQ(options.use_timer_events, mask == 1);
    }
}

TEST(CommandLine, ChoosesTheArgumentThenTheLastFileThenTheDefault)
{
    const test_support::TempDir directory;
    const QString file = directory.write("my.zel", "");
    QDir(directory.path()).mkdir("my");
    ZelRecentList recent(20);

    EXPECT_EQ(choose_configuration_file({}, recent, directory.path(), {}), directory.filePath("default.zel"));
    EXPECT_EQ(choose_configuration_file({.file = "missing"}, recent, {}, {}), "missing");
    EXPECT_EQ(recent.count(), 0);
    // Without its extension the name also fits the folder "my", which must not be taken. The call
    // puts my.zel into the recent list, and the next line relies on that.
    EXPECT_EQ(choose_configuration_file({.file = directory.filePath("my")}, recent, {}, {}), file);
    EXPECT_EQ(choose_configuration_file({}, recent, {}, {}), file);
    EXPECT_EQ(choose_configuration_file({.no_reopen = true}, recent, {}, {}), "");
}

TEST(CommandLine, KeepsTheDefaultBesideAProgramThatTheUserCannotWriteToInTheUsersFolder)
{
    const test_support::TempDir directory;
    directory.write("read_only_with_default/default.zel", "");
    QDir(directory.path()).mkdir("read_only");
    for (const QString name : {"read_only", "read_only_with_default"})
        QFile::setPermissions(directory.filePath(name), QFile::ReadOwner | QFile::ExeOwner);
    const QString user = directory.filePath("user/Zel");

    const struct {
        const char* program;
        bool beside_program;
    } cases[] = {
        {"", true},
        {"read_only_with_default", true},
        {"read_only", false},
        {"missing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const QString program = directory.filePath(c.program);
        if (!c.beside_program && QFileInfo(program).isWritable())
            continue; // root may write anywhere
        const QString chosen = default_configuration_file(program, user);
        EXPECT_EQ(chosen, QDir(c.beside_program ? program : user).filePath("default.zel"));
        // The test makes no user folder, so the call has to create it.
        EXPECT_TRUE(QFileInfo(chosen).dir().exists());
    }
    // The temporary directory can only be emptied once its folders can be written to again.
    for (const QString name : {"read_only", "read_only_with_default"})
        QFile::setPermissions(directory.filePath(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(RecentFiles, KeepTheirOrderAndTheirCharacters)
{
    ZelRecentList recent(20);
    recent.add("/older.zel");
    // The comma would split this name if the stored list were separated by commas.
    recent.add("/Größe, 温度.zel");
    write_recent_files(recent);
    EXPECT_EQ(read_recent_files().at(0), "/Größe, 温度.zel");
    EXPECT_EQ(read_recent_files().at(1), "/older.zel");
}
