#include "analyser_window_test.h"
#include "core/data_window/data_window.h"
#include "core/main_window/interface_set.h"
#include "interfaces/signal_if.h"
#include "support/files.h"
#include "support/main_window_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <sys/resource.h>

using test_support::wait_until;

namespace {

/// The main window with everything that the program registers, loading configurations that no user would write.
class HostileConfiguration : public AnalyserWindowTest {
protected:
    static QByteArray repeated(const QByteArray& section, int count)
    {
        QByteArray text = "[defaults]\n";
        for (int i = 0; i < count; ++i)
            text += section;
        return text;
    }
};

/// Lowers the number of descriptors that the process may open, for its lifetime.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t spare)
    {
        getrlimit(RLIMIT_NOFILE, &former_);
        const rlimit lowered{QDir("/proc/self/fd").count() + spare, former_.rlim_max};
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &former_); }

private:
    rlimit former_{};
};

TEST_F(HostileConfiguration, SectionsBeyondWhatIsServedAreLeftOutWithOneMessage)
{
    const auto interface_count = [] { return ZelSignalIf::interfaces().size(); };
    const auto window_count = [] { return ZelDataWindow::windows().size(); };
    const struct {
        QByteArray section;
        std::size_t (*count)();
        std::size_t most;
        const char* message;
    } cases[] = {
        {"[Trace]\n", window_count, ZelDataWindow::most_windows,
         "Zel opens at most 64 windows: 99936 more window sections of the configuration were left out."},
        {"[CAN]\nactive=false\n", interface_count, ZelInterfaceSet::most_interfaces,
         "Zel serves at most 64 interfaces: 99936 more interface sections of the configuration were left out."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section.toStdString());
        load(repeated(c.section, 100'000));
        EXPECT_EQ(c.count(), c.most);
        EXPECT_TRUE(messages.logged(c.message));
    }
    // The numbers stay the lowest free ones.
    EXPECT_EQ(ZelSignalIf::interfaces().back()->name(), "CAN64");
}

TEST_F(HostileConfiguration, RunningOutOfDescriptorsEndsTheLoadingWithAMessage)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "The sanitizers' checks of memory take descriptors themselves, and find none left.";
#endif
    {
        const DescriptorLimit limit(40);
        load(repeated("[CAN]\nactive=false\n", 60));
    }
    EXPECT_GT(ZelSignalIf::interfaces().size(), 0u);
    EXPECT_LT(ZelSignalIf::interfaces().size(), 60u);
    EXPECT_TRUE(messages.logged("the system refused: eventfd: Too many open files. The rest of the configuration is "
                                "not loaded."));
}

/// Set in the process that runs the limited start itself.
constexpr char limited_start_variable[] = "ZEL_LIMITED_START";

TEST_F(HostileConfiguration, AStartThatTheSystemRefusesRoomOrAThreadStopsWithAMessage)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "The sanitizers reserve more address space than any limit leaves.";
#endif
    if (!qEnvironmentVariableIsSet(limited_start_variable)) {
        // The C library keeps the stacks of ended threads for new ones, so after an earlier measurement in this process
        // a thread may need no new address space at all. The start runs in a fresh process of this program instead.
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(limited_start_variable, "1");
        // The child runs this one test whatever shard or report the parent was asked for.
        for (const char* variable :
             {"GTEST_OUTPUT", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
            environment.remove(variable);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
        ASSERT_TRUE(child.waitForFinished(60'000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    load("[defaults]\n[CAN]\nactive=true\nchannel=\"Virtual #1 (Channel 1)\"\n");
    {
        // Room for a little more heap, but not for the 8 MiB stack of a thread.
        rlimit former{};
        getrlimit(RLIMIT_AS, &former);
        const QByteArray status = test_support::read_file("/proc/self/status");
        const qsizetype at = status.indexOf("VmSize:");
        const rlim_t size_kb = status.mid(at + 7, status.indexOf('\n', at) - at - 7).trimmed().split(' ')[0].toULong();
        const rlimit lowered{(size_kb + 7 * 1024) * 1024, former.rlim_max};
        setrlimit(RLIMIT_AS, &lowered);
        main.start();
        setrlimit(RLIMIT_AS, &former);
    }
    EXPECT_FALSE(main.is_running());
    // Whether the stack of its thread or some memory before it is refused depends on what the process holds.
    EXPECT_TRUE(messages.logged("The system has no thread left for this interface.") ||
                messages.logged("Out of memory: the measurement stops."));
    EXPECT_TRUE(messages.logged("measurement stopped."));
}

TEST_F(HostileConfiguration, OnlyARegularFileIsReadAsAConfiguration)
{
    main.setup({.configuration_file = "/dev/zero"});
    EXPECT_TRUE(messages.logged("'/dev/zero' is no regular file"));
    EXPECT_EQ(ZelSignalIf::interfaces().size(), 1u);

    main.load_configuration(directory.filePath("."));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.contains("is no regular file"));
}

TEST_F(HostileConfiguration, AStartFromTheCommandLineAsksNothingAboutADatabaseThatNeverLoaded)
{
    QDir(directory.path()).mkdir("net.dbc");
    main.setup({.configuration_file = directory.write("test.zel", "[defaults]\n[CAN]\nactive=true\n"
                                                                  "channel=\"Virtual #1 (Channel 1)\"\n"
                                                                  "candb_file=\"net.dbc\"\n"),
                .start = true});
    ASSERT_TRUE(wait_until([&] { return main.is_running(); }));
    main.stop();
    EXPECT_TRUE(messages.logged("CAN database read error (-1)"));
    EXPECT_TRUE(prompts.messages.empty());
}

} // namespace
