/*
 * Provides a small data window that counts its updates and can refuse to close, and a fixture that
 * registers it as type Probe and opens it in a window rig.
 */
#pragma once

#include "core/data_window/signal_display_list.h"
#include "support/window_rig.h"

#include <QLabel>

/// The smallest window with signals and "Log to File".
class ProbeWindow : public ZelDataWindow {
public:
    ZelSignalDisplayList list{100};
    int updates = 0;
    bool closable = true;

    explicit ProbeWindow(QWidget* parent, const QString& type_name = "Probe") : ZelDataWindow(type_name, parent)
    {
        set_help_id("ProbeWindow");
        enable_file_output();
        create_standard_buttons();
        set_main_widget(new QLabel("probe"));
        hide_status_line(false);
    }

    ZelSignalDisplayList* signal_display_list() override { return &list; }
    void state_changed() override {}
    void update_signals() override { ++updates; }
    void startup() override
    {
        // Subscribes the signals in the list before the base class starts up.
        list.subscribe_all();
        ZelDataWindow::startup();
    }

protected:
    // With closable false the base class is not asked; otherwise its answer decides, so a running
    // measurement can still prevent closing.
    bool accept_close() override { return closable && ZelDataWindow::accept_close(); }
};

class ProbeWindowTest : public testing::Test {
protected:
    ProbeWindowTest() { DataWindowType::append({.name = "Probe", .factory = make_data_window<ProbeWindow>}); }

    ProbeWindow& open() { return rig.open<ProbeWindow>("Probe"); }

    test_support::WindowRig rig;
};
