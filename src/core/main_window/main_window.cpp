// ZelMain: its parts, its life, and its services as a host.

#include "core/main_window/main_window.h"

#include "base/cross_thread.h"
#include "base/key_code.h"
#include "config/config.h"
#include "core/application/listen_socket.h"
#include "core/data_window/data_window.h"
#include "core/main_window/application_event_watcher.h"
#include "core/main_window/configuration_document.h"
#include "core/main_window/data_window_set.h"
#include "core/main_window/interface_set.h"
#include "core/main_window/main_actions.h"
#include "core/main_window/main_menus.h"
#include "core/main_window/main_tool_bar.h"
#include "core/main_window/message_window.h"
#include "core/main_window/prefix_label.h"
#include "core/main_window/start_countdown.h"
#include "core/main_window/tab_bar.h"
#include "core/main_window/version.h"
#include "core/main_window/workspace.h"
#include "core/main_window/workspace_stack.h"
#include "core/packets/rt_log.h"
#include "interfaces/global_accel.h"
#include "interfaces/measurement.h"
#include "interfaces/runtime_events.h"
#include "interfaces/triggers/trigger_cond.h"
#include "interfaces/triggers/trigger_list.h"
#include "platform/clock.h"
#include "platform/system_info.h"
#include "widgets/prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QStatusBar>

namespace {

/// With its title, header and tabs; about 100 pixels are left for the lines.
constexpr int message_window_height = 170;
constexpr int status_field_stretch = 10;
constexpr int stop_poll_ms = 50;

} // namespace

ZelMain::ZelMain(ZelRecentList& recent_files, ZelService& service, ZelHelpClient* help)
    : service_(service), workspaces_(new ZelWorkspaceStack(this)), message_window_(new ZelMessageWindow(this)),
      measurement_(std::make_unique<ZelMeasurement>(*this)), interfaces_(std::make_unique<ZelInterfaceSet>(*this)),
      windows_(std::make_unique<ZelDataWindowSet>(*workspaces_)),
      document_(std::make_unique<ZelConfigurationDocument>(*this, recent_files)),
      actions_(std::make_unique<ZelMainActions>(*this)), countdown_(std::make_unique<ZelStartCountdown>()),
      escape_key_(std::make_unique<ZelGlobalAccelItem>(&global_accel(), key_code::escape)),
      event_watcher_(std::make_unique<ZelApplicationEventWatcher>())
{
    setObjectName("ZelMain");
    setWindowTitle("Zel");
    setWindowIcon(QIcon(":/icons/zel.svg"));
    new ZelListenSocket(this);
    build_widgets(help);
    connect_workspaces();
    connect_configuration();
    connect_measurement();
    ZelSysIf::global().set_host(this);
    show_state();
}

ZelMain::~ZelMain()
{
    // Nothing may be freed while a real-time thread can reach it.
    for (stop(); is_running(); stop())
        sleep_ms(stop_poll_ms);

    // Windows and interfaces announce their end, which no longer concerns this window.
    ZelSysIf::global().disconnect(this);
    notification().disconnect(this);
    workspaces_->tab_bar().disconnect(this);
    windows_.reset();
    interfaces_->clear();
    global_trigger_cond_list().clear();
    global_trigger_list().clear();
    ZelSysIf::global().set_host(nullptr);
}

void ZelMain::build_widgets(ZelHelpClient* help)
{
    menus_ = std::make_unique<ZelMainMenus>(*this, *actions_, service_, help);
    tool_bar_ = new ZelMainToolBar(*this, *actions_);
    addToolBar(tool_bar_);
    setCentralWidget(workspaces_);
    addDockWidget(Qt::BottomDockWidgetArea, message_window_);
    resizeDocks({message_window_}, {message_window_height}, Qt::Vertical);

    directory_label_ = new ZelPrefixLabel(tr("<nobr>Working Directory:</nobr>"), this);
    file_label_ = new ZelPrefixLabel(tr("<nobr>Config File:</nobr>"), this);
    statusBar()->addWidget(directory_label_, status_field_stretch);
    statusBar()->addWidget(file_label_, status_field_stretch);
}

void ZelMain::connect_workspaces()
{
    connect(&workspaces_->tab_bar(), &QTabBar::currentChanged, this, [this] {
        windows_->restore_window_states();
        show_state();
    });
    connect(&workspaces_->tab_bar(), &ZelTabBar::double_clicked, this, &ZelMain::rename_workspace);
    connect(workspaces_, &ZelWorkspaceStack::right_button_pressed, menus_.get(),
            &ZelMainMenus::display_workspace_context_menu);
}

void ZelMain::connect_configuration()
{
    using Notification = ZelSignalIfNotification;
    connect(document_.get(), &ZelConfigurationDocument::state_changed, this, &ZelMain::show_state);
    connect(&ZelSysIf::global(), &ZelSysIf::configuration_changed, this, &ZelMain::configuration_changed);
    connect(&message_window_->log(), &ZelRtLog::configuration_changed, this, &ZelMain::configuration_changed);
    connect(&notification(), &Notification::interface_configuration_changed, this, &ZelMain::configuration_changed);
    connect(&notification(), &Notification::interface_removed, this, &ZelMain::configuration_changed);
}

void ZelMain::setup(const ZelSetup& setup)
{
    log_message_info(
        QString("Zel %1 / %2 (compiled: %3)\n").arg(zel_version::text(), zel_version::release_date, __DATE__));
    log_message_info(tr("Running on: %1").arg(platform::os_text()) + '\n');
    log_message_info(setup.translator_loaded ? "Translator '" + setup.translator_name + "' loaded\n"
                                             : "Unable to load translator '" + setup.translator_name + "'\n");

    PnxConfig config(setup.configuration_file);
    // A file that cannot be read leaves it empty, and that brings the defaults.
    if (config.read() != 0 && QFileInfo::exists(setup.configuration_file))
        log_message_error(config.read_error() + '\n');
    if (!document_->apply(config)) {
        create_default_interfaces();
        windows_->open_default_windows();
        document_->set_modified(false);
    }
    log_message_info(tr("Setup done.") + '\n');

    start_delay_ = setup.start_delay;
    start_unattended_ = setup.start;
    if (setup.start)
        post_event(std::make_unique<ZelStartMeasurementEvent>());
}

void ZelMain::show_state()
{
    actions_->show_state(*this);
    menus_->show_state();
    tool_bar_->enable_window_buttons(!is_running());
    directory_label_->set_text(document_->working_directory().absolutePath());
    file_label_->set_text(document_->file_name());
}

void ZelMain::closeEvent(QCloseEvent* event)
{
    stop();
    bool may_close = false;
    while_idle([&] {
        const bool windows_agree = windows_->query_close();
        if (is_remote_controlled())
            log_message_error(tr("Application is under remote control - close not possible") + '\n');
        else
            may_close = windows_agree && document_->query_save_changes();
        if (may_close)
            start_postponed_ = false;
    });
    event->setAccepted(may_close);
    if (may_close)
        emit closed();
}

void ZelMain::log_message(ZelLogLevel level, const QString& text)
{
    message_window_->log_message(level, text);
}

void ZelMain::clear_messages()
{
    message_window_->log().clear();
}

void ZelMain::post_event(std::unique_ptr<QEvent> event)
{
    post_across_threads(this, std::move(event));
}

ZelReloadAnswer ZelMain::ask_reload(const QString& question, const QString& yes_text)
{
    if (answering_for_user_) {
        log_message_warning(QString(question).replace('\n', ' ') + ' ' + yes_text + '\n');
        return ZelReloadAnswer::yes;
    }
    constexpr std::array answers{ZelReloadAnswer::yes, ZelReloadAnswer::no, ZelReloadAnswer::cancel};
    return answers.at(size_t(user_prompts().ask(this, {.icon = MessagePrompt::Icon::warning,
                                                       .title = tr("Warning"),
                                                       .text = question,
                                                       .buttons = {yes_text, tr("No"), tr("Cancel")}})));
}

bool ZelMain::is_remote_controlled() const
{
    return ZelSysIf::global().is_remote_controlled();
}

std::vector<ZelHostWindow> ZelMain::data_windows() const
{
    std::vector<ZelHostWindow> windows;
    for (ZelDataWindow* window : ZelDataWindow::windows())
        windows.push_back({window->identifier(), window});
    return windows;
}

QWidget* ZelMain::dialog_parent()
{
    QWidget* dialog = QApplication::activeModalWidget();
    return dialog ? dialog : this;
}

std::vector<ZelFibexChannel> ZelMain::fibex_channels() const
{
    return document_->descriptions().channels();
}

const PhWorkspace* ZelMain::description_workspace() const
{
    return document_->descriptions().workspace();
}

std::optional<int> ZelMain::load_fibex_reference(const QString& reference, CANdbCluster& cluster, CANdbLogSink& log)
{
    return document_->descriptions().load_reference(reference, cluster, log);
}

QTabWidget* ZelMain::message_tabs()
{
    return &message_window_->tabs();
}

QMdiArea* ZelMain::workspace(int id)
{
    return workspaces_->find(id);
}

int ZelMain::current_workspace_id() const
{
    return workspaces_->current().id();
}

ZelSignalIfNotification& ZelMain::notification()
{
    return interfaces_->notification();
}
