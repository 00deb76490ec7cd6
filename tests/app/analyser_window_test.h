#pragma once

#include "app/registrations.h"
#include "interfaces/signal_if_type.h"
#include "support/main_window_test.h"

/// The main window with everything that the program registers, as the analyser has it.
class AnalyserWindowTest : public test_support::MainWindowTest {
protected:
    static void SetUpTestSuite()
    {
        register_everything();
        ZelSignalIfRegistry::global().call_global_init();
    }

    static void TearDownTestSuite() { ZelSignalIfRegistry::global().call_global_exit(); }
};
