#pragma once

#include "config/config.h"
#include "core/data_window/data_window.h"
#include "core/data_window/data_window_type.h"
#include "core/sys_if.h"
#include "interfaces/measurement.h"
#include "support/fake_interface.h"
#include "widgets/help_request.h"

#include <QBoxLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QTabWidget>

#include <map>
#include <stdexcept>

namespace test_support {

/// A main window for testing data windows: workspaces, a measurement and interfaces, behind `ZelSysIf`.
///
///     register_packet_trace_window();
///     WindowRig rig;
///     auto& interface = rig.add_interface<FakeInterface>(rig.host);
///     auto& window = rig.open<ZelPacketTrace>("PacketTrace");
///     rig.start();
class WindowRig : public ZelSysHost {
public:
    /// Has the notification object, and everything that was logged.
    FakeHost host;
    /// How often the configuration was reported as changed.
    int configuration_changes = 0;
    QStringList help_pages;

    WindowRig()
    {
        main_window_.setCentralWidget(new QWidget);
        auto* layout = new QVBoxLayout(main_window_.centralWidget());
        layout->addWidget(pages_, 1);
        layout->addWidget(message_tabs_);
        select_workspace(0);
        main_window_.resize(1100, 750);
        main_window_.show();

        ZelSysIf::global().set_host(this);
        QObject::connect(&ZelSysIf::global(), &ZelSysIf::configuration_changed, &main_window_,
                         [this] { ++configuration_changes; });
        set_help_handler([this](const QString& page) { help_pages.append(page); });
    }

    ~WindowRig() override
    {
        stop();
        delete_windows();
        interfaces_.clear();
        set_help_handler({});
        ZelSysIf::global().set_host(nullptr);
    }

    /// Makes an interface, which the rig owns, and announces it.
    template <class Interface = FakeInterface, class... Arguments>
    Interface& add_interface(Arguments&&... arguments)
    {
        auto& interface = *interfaces_.emplace_back(std::make_unique<Interface>(std::forward<Arguments>(arguments)...));
        emit host.notification.interface_created(interface.name());
        return static_cast<Interface&>(interface);
    }

    void remove_interface(const ZelSignalIf& interface)
    {
        host.notification.emit_interface_removed(interface.name());
        std::erase_if(interfaces_, [&](const auto& owned) { return owned.get() == &interface; });
    }

    /// Opens a window of a registered type, as the main window does.
    template <class Window = ZelDataWindow>
    Window& open(const QString& type_name, const PnxConfigGroup* group = nullptr)
    {
        auto* window = dynamic_cast<Window*>(open_data_window(type_name, group));
        if (!window)
            throw std::runtime_error("no window of the type " + type_name.toStdString());
        return *window;
    }

    /// Opens the window of the first section of a configuration text.
    template <class Window = ZelDataWindow>
    Window& load(std::string_view text)
    {
        PnxConfig config;
        config.parse(text);
        const PnxConfigGroup* group = config.first_group();
        return open<Window>(config.current_name(), group);
    }

    /// The window's section, as text.
    static std::string save(ZelDataWindow& window)
    {
        PnxConfig config;
        window.write_configuration(config);
        return config.to_text();
    }

    /// Saves the window, deletes it and opens it again.
    template <class Window>
    Window& reopen(Window& window)
    {
        const std::string text = save(window);
        delete &window;
        return load<Window>(text);
    }

    static void delete_windows()
    {
        while (!ZelDataWindow::windows().empty())
            delete ZelDataWindow::windows().back();
    }

    /// True when the measurement runs.
    bool start() { return measurement_.start() == ZelMeasurement::StartResult::started; }
    void stop() { measurement_.stop(); }

    /// Shows the workspace of that id, making it first if need be.
    QMdiArea& select_workspace(int id)
    {
        QMdiArea*& area = workspaces_[id];
        if (!area) {
            area = new QMdiArea;
            pages_->addTab(area, QString::number(id));
        }
        pages_->setCurrentWidget(area);
        current_workspace_id_ = id;
        return *area;
    }

    QMainWindow* main_window() override { return &main_window_; }
    QTabWidget* message_tabs() override { return message_tabs_; }
    QMdiArea* workspace(int id) override { return workspaces_.contains(id) ? workspaces_[id] : nullptr; }
    int current_workspace_id() const override { return current_workspace_id_; }
    ZelSignalIfNotification& notification() override { return host.notification; }
    ZelMeasurement& measurement() override { return measurement_; }
    void log_message(ZelLogLevel level, const QString& text) override { host.log_message(level, text); }

private:
    ScopedStartupOptions startup_options_;
    ZelMeasurement measurement_{host};
    std::vector<std::unique_ptr<ZelSignalIf>> interfaces_;
    QMainWindow main_window_;
    QTabWidget* pages_ = new QTabWidget;
    QTabWidget* message_tabs_ = new QTabWidget;
    std::map<int, QMdiArea*> workspaces_;
    int current_workspace_id_ = 0;
};

} // namespace test_support
