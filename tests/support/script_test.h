#pragma once

#include "interfaces/measurement.h"
#include "interfaces/scripting/script_host.h"
#include "support/fake_interface.h"
#include "support/files.h"
#include "support/logged_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_support {

/// A fixture for interface scripts. They run in a real measurement, or without any thread after `start_by_hand`.
class ScriptTest : public testing::Test {
protected:
    /// Gives the interface a script file with this text and compiles it.
    int compile(ZelSignalIf& interface, const QByteArray& script)
    {
        interface.set_script_file(folder.write(interface.name() + ".sig", script));
        return interface.reload_script();
    }

    /// Runs the hooks of a start on the calling thread, with a wheel that only `advance_by_hand` moves.
    void start_by_hand(ZelSignalIf& interface)
    {
        interface.set_timer_wheel(&wheel, false);
        interface.run_init_hooks();
        interface.script_host().run_hooks(HookPhase::start);
        interface.script_host().process_script_triggers();
    }

    void advance_by_hand(ZelSignalIf& interface, uint32_t milliseconds)
    {
        for (; milliseconds > 0; --milliseconds) {
            wheel.advance(wheel.current_time() + 1);
            interface.script_host().process_script_triggers();
        }
    }

    /// The lines that an interface has logged under its name, such as its script's output.
    std::vector<std::string> printed(const ZelSignalIf& interface) const
    {
        return logged_lines(host, interface.display_name() + ": ");
    }

    ScopedStartupOptions options;
    TempDir folder;
    FakeHost host;
    ZelTimerWheel wheel;
};

} // namespace test_support
