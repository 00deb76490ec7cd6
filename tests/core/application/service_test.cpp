/*
 * Checks ZelService as the installer of a systemd user unit and as the receiver of requests that a
 * running program turns into events. FakeCommands records the commands that would be run, and
 * EventRecorder stands in for the main window and notes event types in order of arrival.
 * from_outside() plays the second process.
 */
#include "core/application/service.h"
#include "interfaces/runtime_events.h"
#include "support/fake_commands.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>

namespace {

struct EventRecorder : QObject {
    std::vector<ZelEventType> seen;

    void customEvent(QEvent* event) override { seen.push_back(ZelEventType(event->type())); }
};

/// Makes a blocking request from another thread, as another process would, while this one serves it.
template <class Request>
auto from_outside(Request request)
{
    // The async policy forces a second thread. A deferred call would run inside get() on this
    // thread, which then could not serve the request it waits for.
    auto answer = std::async(std::launch::async, [&] {
        ZelService client;
        return std::invoke(request, client);
    });
    test_support::wait_until([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return answer.get();
}

} // namespace

TEST(Service, InstallsAUnitThatSystemdAcceptsWhateverTheFileIsCalled)
{
    test_support::FakeCommands commands;
    const ZelService service;
    EXPECT_FALSE(service.install(""));
    ASSERT_TRUE(service.install("/a b/100%\"$x\n.zel"));
    EXPECT_TRUE(service.is_installed());

    const QString unit = qEnvironmentVariable("XDG_CONFIG_HOME") + "/systemd/user/zel.service";
    // Percent and dollar signs are doubled, the quote gets a backslash and the newline becomes
    // \x0a; the surrounding quotes hold the path together despite its blank.
    EXPECT_TRUE(test_support::read_file(unit).contains(R"( "-service" "/a b/100%%\"$$x\x0a.zel")"));
    const auto verdict = test_support::run_program("systemd-analyze", {"verify", "--man=no", unit});
    EXPECT_EQ(verdict.exit_code, 0);
    EXPECT_FALSE(verdict.errors.contains("zel.service")) << verdict.errors.constData();

    // With no program listening, resuming falls back to starting the unit; in the next test the
    // same request becomes an event and no command runs.
    EXPECT_TRUE(service.send_resume());
    EXPECT_EQ(commands.recorded.back().join(' '), "systemctl --user start zel.service");
    EXPECT_TRUE(service.uninstall());
    EXPECT_FALSE(service.is_installed());
}

TEST(Service, TurnsRequestsIntoEventsAndToleratesNoSecondProcess)
{
    const test_support::FakeCommands commands;
    EventRecorder main_window;
    ZelService service;
    ASSERT_EQ(service.listen(), 0);
    service.set_main_window(&main_window);

    EXPECT_FALSE(from_outside(&ZelService::is_running));
    service.report_running(true);
    EXPECT_EQ(from_outside(&ZelService::listen), ZelService::could_not_start);
    EXPECT_TRUE(from_outside(&ZelService::is_running));
    EXPECT_TRUE(from_outside(&ZelService::send_pause));
    EXPECT_TRUE(from_outside(&ZelService::send_resume));
    // Arrives as exit_program behind the two requests instead of ending the test program.
    std::raise(SIGTERM);

    ASSERT_TRUE(test_support::wait_until([&] { return main_window.seen.size() == 3; }));
    using enum ZelEventType;
    EXPECT_EQ(main_window.seen, (std::vector{stop_measurement, start_measurement, exit_program}));
    EXPECT_TRUE(commands.recorded.empty());
}
