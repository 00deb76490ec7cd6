/*
 * Provides the main window fixture that the tests of this directory derive from, together with an
 * empty data window to fill it. The suite setup registers the window and interface types by name,
 * and both open_probe and the loaded configurations depend on those names.
 */
#pragma once

#include "core/data_window/data_window.h"
#include "core/data_window/data_window_type.h"
#include "interfaces/system/system_if.h"
#include "support/main_window_test.h"

/// A data window without contents that can refuse to close.
class ProbeWindow : public ZelDataWindow {
public:
    explicit ProbeWindow(QWidget* parent) : ZelDataWindow("Probe", parent) {}

    bool query_close() override { return may_close; }
    void state_changed() override {}
    void update_signals() override {}

    // Cleared by tests to make the window veto whatever would close it.
    bool may_close = true;
};

class ProbedMainWindow : public test_support::MainWindowTest {
protected:
    enum Answer { yes, no, cancel };

    static void SetUpTestSuite()
    {
        DataWindowType::append({.name = "Probe", .menu_text = "Probe", .factory = make_data_window<ProbeWindow>});
        // The registry is global and outlives a suite, while this setup runs for each derived
        // suite, hence the check for an empty one.
        if (ZelSignalIfRegistry::global().types().empty())
            ZelSignalIfRegistry::global().append(ZelSystemIf::type());
    }

    // The cast relies on the factory registered above for the same name.
    ProbeWindow& open_probe() { return static_cast<ProbeWindow&>(*main.create_data_window("Probe", nullptr)); }

    /// Loads a configuration of one active interface with this script.
    void load_script(const QByteArray& script)
    {
        directory.write("script.sig", script);
        load("[defaults]\n[System]\nactive=true\nscript_file=\"script.sig\"\n");
    }
};
