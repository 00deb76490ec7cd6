// A data window's life: construction, configuration, measurement and closing.

#include "core/data_window/data_window.h"

#include "base/numeric.h"
#include "config/config.h"
#include "core/data_window/data_window_type.h"
#include "core/data_window/signal_display_list.h"
#include "core/data_window/signal_output.h"
#include "core/data_window/window_placement.h"
#include "core/sys_if.h"
#include "interfaces/measurement.h"
#include "interfaces/notification.h"
#include "interfaces/signal_if.h"
#include "interfaces/signal_list.h"
#include "widgets/help_request.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int shortest_update_interval_ms = 10;
/// How often a window without update timer makes room in its queues: often enough for a busy bus.
constexpr int room_interval_ms = 250;

std::vector<ZelDataWindow*>& window_list()
{
    static std::vector<ZelDataWindow*> list;
    return list;
}

QString as_line(const QString& text)
{
    return text.endsWith('\n') ? text : text + '\n';
}

auto log_as(ZelLogLevel level)
{
    return [level](const QString& text) { ZelSysIf::global().log_message(level, text); };
}

} // namespace

ZelDataWindowNotification& ZelDataWindowNotification::global()
{
    static ZelDataWindowNotification notification;
    return notification;
}

ZelDataWindow::ZelDataWindow(const QString& type_name, QWidget* parent)
    : QWidget(parent), type_name_(type_name), update_timer_(new QTimer(this)), room_timer_(new QTimer(this)),
      placement_(std::make_unique<ZelWindowPlacement>(*this))
{
    setObjectName(type_name);
    hide();
    std::vector<int> indices;
    for (const ZelDataWindow* window : windows()) {
        if (window->type_name_ == type_name_)
            indices.push_back(window->index_);
    }
    index_ = lowest_free_number(indices);
    build_layout();
    ZelDataWindow::setCaption(tr(qUtf8Printable(type_name)) + ' ' + QString::number(index_));
    if (const DataWindowType* type = DataWindowType::find(type_name))
        setWindowIcon(QIcon(type->icon));

    update_timer_->setObjectName("update_timer");
    connect(update_timer_, &QTimer::timeout, this, &ZelDataWindow::update_tick);
    room_timer_->setObjectName("room_timer");
    room_timer_->setInterval(room_interval_ms);
    connect(room_timer_, &QTimer::timeout, this, &ZelDataWindow::keep_room);
    connect(this, &ZelDataWindow::signal_log_message_info, log_as(ZelLogLevel::info));
    connect(this, &ZelDataWindow::signal_log_message_warning, log_as(ZelLogLevel::warning));
    connect(this, &ZelDataWindow::signal_log_message_error, log_as(ZelLogLevel::error));
    connect(this, &ZelDataWindow::activate_help_context, &request_help);
    register_window();
}

ZelDataWindow::~ZelDataWindow()
{
    unregister_window();
    emit configuration_changed();
    placement_.reset();
    // What the child widgets emit as they go must not reach the slots of a window type that is gone already.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

const std::vector<ZelDataWindow*>& ZelDataWindow::windows()
{
    return window_list();
}

ZelDataWindow* ZelDataWindow::find_window(const QString& type_name, int index)
{
    const auto found = std::ranges::find_if(windows(), [&](const ZelDataWindow* window) {
        return window->type_name_ == type_name && window->index_ == index;
    });
    return found == windows().end() ? nullptr : *found;
}

void ZelDataWindow::register_window()
{
    window_list().push_back(this);
    emit ZelDataWindowNotification::global().window_list_changed();
}

void ZelDataWindow::unregister_window()
{
    if (std::erase(window_list(), this) > 0)
        emit ZelDataWindowNotification::global().window_list_changed();
}

QString ZelDataWindow::describe() const
{
    return tr("<h3>Window \"%1\"</h3>").arg(caption().toHtmlEscaped()) +
           tr("<p>Belongs to class \"%1\".</p>").arg(type_name_) +
           tr("<p>Update interval: %1 ms</p>").arg(update_rate_);
}

void ZelDataWindow::write_configuration(PnxConfig& config)
{
    write_base_configuration(config);
}

void ZelDataWindow::read_configuration(const PnxConfigGroup& group)
{
    read_base_configuration(group);
}

PnxConfigGroup& ZelDataWindow::write_base_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = *config.add_group(type_name_);
    placement_->remember_geometry();
    group.write_rect("geometry", placement_->normal_geometry());
    group.write_string_twice("title", caption());
    group.write_string("wid", identifier_);
    group.write_int("update_rate", update_rate_);
    group.write_int("index", index_);
    group.write_bool("startup_hidden", startup_hidden_);
    placement_->write_state(group);
    if (output_)
        output_->write_configuration(group);
    return group;
}

void ZelDataWindow::read_base_configuration(const PnxConfigGroup& group)
{
    update_rate_ = group.read_int("update_rate", update_rate_);
    index_ = group.read_int("index", 0);
    identifier_ = group.read_string("wid", identifier_);
    startup_hidden_ = group.read_bool("startup_hidden");
    placement_->read_configuration(group);
    setCaption(group.read_string("title", caption()));
    if (output_)
        output_->read_configuration(group);
}

int ZelDataWindow::workspace_id() const
{
    return placement_->workspace_id();
}

bool ZelDataWindow::is_detached() const
{
    return placement_->is_detached();
}

void ZelDataWindow::detach_from_workspace()
{
    if (is_detached())
        return;
    placement_->detach(ZelSysIf::global().main_window());
    emit configuration_changed();
}

void ZelDataWindow::attach_to_workspace()
{
    const ZelSysIf& system = ZelSysIf::global();
    if (!is_detached() || !system.main_workspace())
        return;
    placement_->attach(*system.main_workspace(), system.main_workspace_id());
    emit configuration_changed();
}

bool ZelDataWindow::close_window()
{
    open_ = false;
    if (!accept_close()) {
        open_ = true;
        return false;
    }
    delete this;
    return true;
}

void ZelDataWindow::closeEvent(QCloseEvent* event)
{
    event->setAccepted(accept_close());
    if (!event->isAccepted())
        return;
    // Qt is still working on the window and its frame, so they outlive the event; nobody finds them meanwhile.
    unregister_window();
    emit configuration_changed();
    deleteLater();
}

void ZelDataWindow::connect_to(ZelMeasurement& measurement, ZelSignalIfNotification& notification)
{
    connect(&measurement, &ZelMeasurement::prepare_automatic_update, this, &ZelDataWindow::startup);
    connect(&measurement, &ZelMeasurement::start_automatic_update, this, &ZelDataWindow::start);
    connect(&measurement, &ZelMeasurement::stop_automatic_update, this, &ZelDataWindow::stop);

    using Source = ZelSignalIfNotification;
    const auto follow = [&](auto signal, auto slot) { connect(&notification, signal, this, slot); };
    follow(&Source::signal_removed, &ZelDataWindow::remove_signal);
    follow(&Source::signal_changed, &ZelDataWindow::signal_changed);
    follow(&Source::signal_reload_start, &ZelDataWindow::signal_reload_start);
    follow(&Source::signal_reload_finished, &ZelDataWindow::signal_reload_finished);
    follow(&Source::database_reload_start, &ZelDataWindow::database_reload_start);
    follow(&Source::database_reload_finished, &ZelDataWindow::database_reload_finished);
    follow(&Source::interface_removed, &ZelDataWindow::remove_interface);
    follow(&Source::interface_created, &ZelDataWindow::add_interface);
    follow(&Source::interface_configuration_changed, &ZelDataWindow::interface_configuration_changed);
    follow(&Source::interface_configuration_updated, &ZelDataWindow::interface_configuration_changed);
}

void ZelDataWindow::startup()
{
    if (output_ && signal_display_list() && !output_->start(*signal_display_list()))
        report_output_failure();
    set_running(true);
}

void ZelDataWindow::start()
{
    started_ = true;
    start_update_timer();
}

void ZelDataWindow::stop()
{
    if (output_) {
        output_->stop();
        if (output_->take_failure())
            report_output_failure();
    }
    started_ = false;
    update_timer_->stop();
    room_timer_->stop();
    // The pause ends first, so that the last update shows what arrived during it.
    if (pause_button_)
        pause_button_->setChecked(false);
    update_signals();
    set_running(false);
}

void ZelDataWindow::set_running(bool running)
{
    running_ = running;
    if (pause_button_)
        pause_button_->setEnabled(running);
    if (log_button_)
        log_button_->setEnabled(!running);
    status_label_->setText(running ? tr("Status: Online") : tr("Status: Offline"));
    state_changed();
}

bool ZelDataWindow::is_paused() const
{
    return pause_button_ && pause_button_->isChecked();
}

void ZelDataWindow::signal_pause()
{
    if (running_)
        status_label_->setText(is_paused() ? tr("Status: Paused") : tr("Status: Online"));
    state_changed();
}

void ZelDataWindow::set_update_rate(int rate_ms)
{
    update_rate_ = rate_ms;
    if (started_)
        start_update_timer();
}

void ZelDataWindow::start_update_timer()
{
    if (update_rate_ >= 1 || update_timer_->isActive())
        update_timer_->start(std::max(update_rate_, shortest_update_interval_ms));
    if (update_timer_->isActive())
        room_timer_->stop();
    else
        room_timer_->start();
}

void ZelDataWindow::update_tick()
{
    if (output_) {
        output_->flush();
        if (output_->take_failure())
            report_output_failure();
    }
    update_signals();
}

void ZelDataWindow::enable_file_output()
{
    output_ = std::make_unique<ZelSignalOutput>();
}

void ZelDataWindow::report_output_failure()
{
    error(tr("Unable to write target file '%1'").arg(output_->destination()));
}

ZelSignalDisplayEntry* ZelDataWindow::insert_signal(const QString& interface_name, const QString& signal_name)
{
    const ZelSignalIf* interface = ZelSignalIf::find_by_name(interface_name);
    if (!signal_display_list() || !interface)
        return nullptr;
    return signal_display_list()->add_entry(interface->signal_list().find(signal_name));
}

ZelSignalDisplayEntry* ZelDataWindow::insert_stored_signal(const QString& interface_name, const QString& signal_name)
{
    ZelSignalIf* interface = ZelSignalIf::find_by_name(interface_name);
    if (!signal_display_list() || !interface)
        return nullptr;
    return signal_display_list()->add_entry(&interface->stored_signal(signal_name));
}

int ZelDataWindow::remove_signal(const QString& interface_name, const QString& signal_name)
{
    if (!signal_display_list())
        return 0;
    return signal_display_list()->remove_if(
        [&](const ZelSignalDisplayEntry& entry) { return entry.shows(interface_name, signal_name); });
}

void ZelDataWindow::signal_changed(const QString& interface_name, const QString& signal_name)
{
    if (!signal_display_list())
        return;
    for (ZelSignalDisplayEntry* entry : *signal_display_list()) {
        if (entry->shows(interface_name, signal_name))
            entry->refresh_defined();
    }
}

void ZelDataWindow::remove_interface(const QString& interface_name)
{
    if (!signal_display_list())
        return;
    signal_display_list()->remove_if(
        [&](const ZelSignalDisplayEntry& entry) { return entry.signal() && entry.interface_name() == interface_name; });
}

void ZelDataWindow::info(const QString& text)
{
    emit signal_log_message_info(caption() + ": " + as_line(text));
}

void ZelDataWindow::warning(const QString& text)
{
    emit signal_log_message_warning(tr("Warning in %1: ").arg(caption()) + as_line(text));
}

void ZelDataWindow::error(const QString& text)
{
    emit signal_log_message_error(tr("Error in %1: ").arg(caption()) + as_line(text));
}
