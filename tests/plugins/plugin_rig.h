#pragma once

#include "core/sys_if.h"
#include "interfaces/scripting/env_var_list.h"
#include "plugins/dll_context.h"
#include "plugins/dll_if.h"
#include "support/can_rig.h"

#include <QLibrary>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabWidget>

namespace test_support {

inline QString plugin_path(const QString& name)
{
    return ZEL_PLUGIN_DIR + '/' + name + ".so";
}

/// CAN interfaces on the virtual cards, a main window with a menu bar and message tabs, and plug-in interfaces.
class PluginRig : public ZelSysHost {
public:
    PluginRig()
    {
        can.registry.append(ZelDllIf::type());
        window.setWindowTitle("Zel");
        window.setCentralWidget(tabs);
        ZelSysIf::global().set_host(this);
    }
    ~PluginRig() override
    {
        can.stop();
        plugins.clear();
        ZelSysIf::global().set_host(nullptr);
    }

    ZelDllIf& add_plugin(const PnxConfigGroup* group = nullptr)
    {
        plugins.push_back(ZelSignalIf::create("DLL", group, &can.host, &can.host.notification, can.registry));
        auto& plugin = static_cast<ZelDllIf&>(*plugins.back());
        plugin.set_active(true);
        return plugin;
    }

    /// Loads a plug-in from the folder of the test plug-ins.
    ZelDllIf& add_plugin(const QString& name)
    {
        ZelDllIf& plugin = add_plugin();
        plugin.set_dll_file(plugin_path(name));
        return plugin;
    }

    void remove_plugin(const ZelDllIf& plugin)
    {
        std::erase_if(plugins, [&](const auto& owned) { return owned.get() == &plugin; });
    }

    /// The menus of the menu bar that have this title.
    int menu_count(const QString& title) const
    {
        const auto actions = window.menuBar()->actions();
        return int(std::ranges::count_if(actions, [&](const QAction* action) { return action->text() == title; }));
    }
    QMenu* menu(const QString& title) const
    {
        for (QAction* action : window.menuBar()->actions()) {
            if (action->text() == title)
                return action->menu();
        }
        return nullptr;
    }

    static int env_int(const char* name)
    {
        const auto variable = global_env_vars().find(name);
        return variable ? variable->value_int() : -9999;
    }

    QMainWindow* main_window() override { return &window; }
    QTabWidget* message_tabs() override { return tabs; }
    QMdiArea* workspace(int) override { return nullptr; }
    int current_workspace_id() const override { return 0; }
    ZelSignalIfNotification& notification() override { return can.host.notification; }
    ZelMeasurement& measurement() override { return can.measurement; }
    void log_message(ZelLogLevel level, const QString& text) override { can.host.log_message(level, text); }

    CanRig can;
    /// For tests that drive the plug-in's timers by hand; it outlives the plug-ins.
    ZelTimerWheel wheel;
    QMainWindow window;
    QTabWidget* tabs = new QTabWidget;
    std::vector<std::unique_ptr<ZelSignalIf>> plugins;
};

/// The functions that a test plug-in exports beside the interface's, from the module that an interface has loaded.
/// It lets go of the module when it goes, so that the interface alone decides when it is unloaded.
class PluginExports {
public:
    explicit PluginExports(const QString& name) : library_(plugin_path(name)) {}
    ~PluginExports() { library_.unload(); }

    template <typename Function>
    Function get(const char* symbol)
    {
        return reinterpret_cast<Function>(library_.resolve(symbol));
    }

private:
    QLibrary library_;
};

} // namespace test_support
