#pragma once

#include "support/fake_prompts.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/window_rig.h"
#include "windows/panel/canvas.h"
#include "windows/panel/editor.h"
#include "windows/panel/item_type.h"
#include "windows/panel/panel.h"
#include "windows/panel/panel_item.h"
#include "windows/panel/stored_property.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

/// An interface that keeps what is written to its signals.
class WrittenInterface : public test_support::FakeInterface {
public:
    using FakeInterface::FakeInterface;

    int write_signal_value(ZelSignalRegistration& registration, const ZelSignalValue& value) override
    {
        const std::lock_guard lock(mutex_);
        written_[registration.signal()->name()].push_back(value.to_double());
        return communication_ok;
    }

    std::vector<double> written(const QString& signal_name)
    {
        const std::lock_guard lock(mutex_);
        return written_[signal_name];
    }

private:
    std::mutex mutex_;
    std::map<QString, std::vector<double>> written_;
};

/// An empty panel, open for editing, and an interface. The panel updates only when the test says so.
class PanelTest : public testing::Test {
protected:
    ZelPanel& open_panel()
    {
        register_panel_window();
        auto& opened = rig.open<ZelPanel>("panel");
        opened.set_update_rate(0);
        return opened;
    }

    ZelPanelItem& add(const QString& type_name, const QRect& geometry = {})
    {
        ZelPanelItem& item = *panel.insert_new_item(type_name);
        if (geometry.isValid())
            item.widget()->setGeometry(geometry);
        item.widget()->show();
        return item;
    }

    /// An item whose first binding is to a signal of the interface, which is made if need be.
    ZelPanelItem& add_bound(const QString& type_name, const QString& signal_name,
                            ZelSignalType type = ZelSignalType::real)
    {
        if (!interface.signal_list().find(signal_name))
            interface.add_signal(signal_name, type);
        ZelPanelItem& item = add(type_name);
        item.binding(0)->sif = interface.name();
        item.binding(0)->sname = signal_name;
        return item;
    }

    template <class Widget>
    static Widget& widget_of(const ZelPanelItem& item)
    {
        return dynamic_cast<Widget&>(*item.widget());
    }

    ZelSignal& signal(const QString& name) { return *interface.signal_list().find(name); }

    /// The value arrives and the panel updates.
    template <class Number>
    void receive(const QString& signal_name, Number value)
    {
        signal(signal_name).notify_consumers(ZelSignalValue(value));
        panel.update_signals();
    }

    /// Waits for as many writes as are expected, and compares them.
    void expect_written(const QString& signal_name, const std::vector<double>& values)
    {
        test_support::wait_until([&] { return interface.written(signal_name).size() >= values.size(); });
        EXPECT_EQ(interface.written(signal_name), values);
    }

    test_support::FakePrompts prompts;
    test_support::TempDir folder;
    test_support::WindowRig rig;
    WrittenInterface& interface = rig.add_interface<WrittenInterface>(rig.host);
    ZelPanel& panel = open_panel();
};
