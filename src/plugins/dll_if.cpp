// ZelDllIf: loading the plug-in, its configuration, its channels and its part in a measurement.

#include "plugins/dll_if.h"

#include "can/can_if.h"
#include "can/frame_receiver.h"
#include "config/config.h"
#include "core/sys_if.h"
#include "core/sys_log.h"
#include "interfaces/notification.h"
#include "interfaces/scripting/env_var_list.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/signal.h"
#include "interfaces/signal_list.h"
#include "interfaces/source_files.h"
#include "plugins/dll_context.h"
#include "plugins/dll_menu.h"
#include "plugins/dll_timer.h"

#include <QLoggingCategory>
#include <QMainWindow>

Q_DECLARE_LOGGING_CATEGORY(plugin_log)

namespace {

constexpr char type_key[] = "DLL";
// The plug-in is told these sizes, while the buffers hold one byte more, 65 and 257, whose last
// byte is reset to 0 after the call.
constexpr int channel_name_size = 64;
constexpr int title_size = 256;

/// The properties are plain keys, so a copy takes their values only.
std::unique_ptr<PnxConfigGroup> copy_of(const PnxConfigGroup& group)
{
    using Kind = PnxConfigValue::Kind;
    auto copy = std::make_unique<PnxConfigGroup>();
    for (const PnxConfigEntry& entry : group.entries()) {
        const PnxConfigValue& value = entry.value;
        switch (value.kind()) {
        case Kind::text: copy->append(PnxConfigValue(value.to_bytes()), entry.name); break;
        case Kind::integer: copy->append(PnxConfigValue(value.to_int()), entry.name); break;
        case Kind::boolean: copy->append(PnxConfigValue(value.to_bool()), entry.name); break;
        case Kind::real: copy->append(PnxConfigValue(value.to_double(), value.digits()), entry.name); break;
        case Kind::group:
        case Kind::none: break;
        }
    }
    return copy;
}

} // namespace

/// Hands every frame of one CAN interface to the plug-in, on that interface's thread, without copying it.
class ZelDllChannelReceiver final : public CanFrameReceiver {
public:
    ZelDllChannelReceiver(ZelDllIf& owner, int channel) : owner_(owner), channel_(channel) {}

    void put(const CanFrame& frame) override
    {
        if (frame.has_flag(CANMSG_FLAG_ERROR))
            return;
        // One load serves both the test and the call, so both see the same pointer whatever is
        // stored in the meantime.
        const auto can_message = owner_.can_message_.load(std::memory_order_acquire);
        if (!can_message)
            return;
        try {
            can_message(channel_, frame.flags, frame.id, frame.dlc, frame.data.data());
        } catch (...) {
            qCWarning(plugin_log, "A plug-in's frame handler let an exception out");
        }
    }

private:
    ZelDllIf& owner_;
    const int channel_;
};

ZelSignalIfType ZelDllIf::type()
{
    return {.name = type_key,
            .title = tr("DLL Interface"),
            .description = tr("DLL Interface"),
            .factory = make_interface<ZelDllIf>,
            .global_init = [] { return 0; },
            .global_exit = [] { return 0; }};
}

ZelDllIf::ZelDllIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification)
    : ZelSignalIf(type_key, host, notification), env_var_source_(this, "dll"), watcher_(std::make_unique<QObject>())
{
    for (int channel = 0; channel < channel_count; ++channel)
        receivers_[channel] = std::make_unique<ZelDllChannelReceiver>(*this, channel);
    if (notification) {
        // The watcher is the connection's context object, so the lambda, which holds this, is no
        // longer called once the watcher is deleted.
        QObject::connect(notification, &ZelSignalIfNotification::interface_removed, watcher_.get(),
                         [this](const QString& name) { interface_removed(name); });
    }
}

// The receivers go first: a CAN thread may have read can_message_ already, and removing its
// receiver waits until that frame is done. Only then may the module with the handler be unloaded.
ZelDllIf::~ZelDllIf()
{
    detach_receivers();
    unload_library();
    watcher_.reset();
}

void ZelDllIf::read_configuration(const PnxConfigGroup& group)
{
    qCDebug(plugin_log, "ZelDllIf::build () - start");
    read_common_configuration(group);
    dll_file_ = group.read_string("dllname");
    // A null name means that no file was ever given, and load_library() then returns in silence;
    // an empty one is reported as invalid. A null result from the group is turned into the second
    // case.
    if (dll_file_.isNull())
        dll_file_ = QLatin1String(""); // named, if only by an empty name
    load_library();
    load_stored_script(group);
    // Read after the load, since ZelDllContext::load() empties the properties. The separate copy
    // is what write_configuration() falls back on while the module cannot be loaded.
    if (const PnxConfigGroup* properties = group.get_group("properties")) {
        stored_properties_ = copy_of(*properties);
        if (context_)
            context_->properties.read_configuration(*properties);
    }
    qCDebug(plugin_log, "ZelDllIf::build () - done");
}

void ZelDllIf::set_dll_file(const QString& file_name)
{
    unload_library();
    dll_file_ = file_name;
    load_library();
}

QPropertyList* ZelDllIf::properties() const
{
    return context_ ? &context_->properties : nullptr;
}

// Deleting the old context here does not call zelOnClose, so an open plug-in has to go through
// unload_library() first, as in set_dll_file().
void ZelDllIf::load_library()
{
    qCDebug(plugin_log, "load_library () - start");
    context_.reset();
    can_message_ = nullptr;
    // Every load starts without channels, so that a plug-in gets only those that it asks for.
    channel_names_ = {};
    for (auto& channel : channels_)
        channel = nullptr;
    if (dll_file_.isNull())
        return; // a new interface, which has not been given a file yet
    if (dll_file_.isEmpty()) {
        log_error(tr("File '%1' is not a valid code DLL !").arg(dll_file_));
        return;
    }

    // The context stays even when loading fails, with null entry points, so the calls below do
    // nothing and properties() is not null. Code that depends on the module asks is_loaded(). A
    // module that lacks a required export is reported, but still used with those it has.
    context_ = std::make_unique<ZelDllContext>(this);
    if (!context_->load(dll_file_) || !context_->entry.is_complete())
        log_error(tr("File '%1' is not a valid code DLL !").arg(dll_file_));
    context_->set_state(ZelDllContext::opening);
    context_->call_open();
    context_->set_state(ZelDllContext::open);

    // Frames reach the plug-in only from here on, after zelOnOpen has returned and the names are
    // known; until then the receivers find a null pointer and drop them.
    if (context_->entry.can_message) {
        read_channel_names();
        can_message_ = context_->entry.can_message;
    }
    read_version_and_title();
    // Signals that this plug-in defined before are reused by the new load.
    discard_signal_selection();
    qCDebug(plugin_log, "load_library () - done");
}

void ZelDllIf::read_channel_names()
{
    const ZelDllEntryPoints& entry = context_->entry;
    if (!entry.channel_count || !entry.channel_name) {
        for (int channel = 0; channel < channel_count; ++channel)
            channel_names_[channel] = "CAN " + QString::number(channel + 1);
        log_warning(tr("DLL did not return channel names - using default names !"));
        return;
    }
    // With a limit of 10, an answer of 12 becomes 10, and -1 becomes 0. A throw leaves count at 0
    // and so takes the same way as an invalid answer.
    int count = 0;
    try {
        count = entry.channel_count();
    } catch (...) {
    }
    if (count > channel_count) {
        log_warning(tr("DLL is using too many CAN channels (%1). Max count = %2").arg(count).arg(channel_count));
        count = channel_count;
    } else if (count <= 0) {
        log_warning(tr("DLL returned invalid number of CAN channels (%1).").arg(count));
        count = 0;
    } else {
        log_info(tr("DLL CAN channel count: %1.").arg(count));
    }
    for (int channel = 0; channel < count; ++channel) {
        // One byte more, so that a name that fills the buffer without its end is read all the same.
        std::array<char, channel_name_size + 1> buffer{};
        // Stays -1 when the plug-in throws, so that the channel is left without a name.
        // assign_can_channels() does not match an empty name.
        int result = -1;
        try {
            result = entry.channel_name(channel, channel_name_size, buffer.data());
        } catch (...) {
        }
        buffer.back() = 0;
        if (result == 0) {
            const QString name = QString::fromLatin1(buffer.data());
            log_info(tr("DLL returned channel name '%1' for channel #%2.").arg(name).arg(channel));
            channel_names_[channel] = name;
        } else {
            log_warning(tr("No channel name for channel #%1 (r=%2).").arg(channel).arg(result));
        }
    }
}

void ZelDllIf::read_version_and_title()
{
    const ZelDllEntryPoints& entry = context_->entry;
    std::optional<std::pair<int, int>> version;
    if (entry.version) {
        int major = 0;
        int minor = 0;
        try {
            if (entry.version(&major, &minor) == 0)
                version = {major, minor};
        } catch (...) {
        }
        if (version) {
            const QString minor_text = ("00" + QString::number(minor)).right(2);
            log_info(tr("DLL Version: %1.%2").arg(major).arg(minor_text));
        }
    }
    QMainWindow* window = ZelSysIf::global().main_window();
    if (!entry.title || !window)
        return;
    std::array<char, title_size + 1> buffer{};
    int result = -1;
    try {
        result = entry.title(title_size, buffer.data());
    } catch (...) {
    }
    buffer.back() = 0;
    if (result != 0)
        return;
    QString caption = window->windowTitle();
    // Whatever follows the first separator is replaced, so reloading does not lengthen the
    // caption: "App - Old" becomes "App - New (V1.05)" for the title New and the version numbers 1
    // and 5.
    if (const int separator = caption.indexOf(" - "); separator >= 0)
        caption.truncate(separator);
    caption += " - " + QString::fromLatin1(buffer.data());
    if (version)
        caption += QString::asprintf(" (V%d.%02d)", version->first, version->second);
    window->setWindowTitle(caption);
}

void ZelDllIf::unload_library()
{
    qCDebug(plugin_log, "unload_library () - close");
    can_message_ = nullptr;
    if (context_) {
        context_->set_state(ZelDllContext::closing);
        // The context is still live here, so zelOnClose can use the host functions.
        context_->call_close();
        // Written before the context goes, which takes the properties with it. After a failed load
        // this is skipped, and the values stored earlier survive.
        if (context_->is_loaded()) {
            // Kept for saving while no plug-in can be loaded.
            stored_properties_ = std::make_unique<PnxConfigGroup>();
            context_->properties.write_configuration(*stored_properties_);
        }
        context_.reset();
    }

    qCDebug(plugin_log, "unload_library () - cleanup");
    {
        const std::scoped_lock lock(script_host().mutex());
        for (const auto& variable : global_env_vars().variables())
            variable->remove_hooks(script_host(), script_trigger_kind::interface_env_var);
        script_host().remove_script_triggers(script_trigger_kind::interface_action |
                                             script_trigger_kind::interface_env_var);
    }
    global_env_vars().release_source(env_var_source_);
    cancel_timers();
    {
        // cancel_timers() only stops the timers still listed, and returns at once without a wheel.
        // Freeing them is done here in either case.
        const std::scoped_lock lock(timers_mutex_);
        timers_.clear();
        deleted_timers_.clear();
    }
    // The next load may define them again.
    for (ZelSignal* signal : signal_list()) {
        if (signal->has_flag(ZelSignal::from_plugin))
            signal->clear_flags(ZelSignal::defined);
    }

    qCDebug(plugin_log, "ZelDllIf::destroy log windows");
    // Swapped out under the lock but destroyed when the function returns, so the destructors of
    // the logs run without logs_mutex_, which other threads may want for adding a line.
    std::vector<std::unique_ptr<ZelSysLog>> logs;
    {
        const std::scoped_lock lock(logs_mutex_);
        logs.swap(logs_);
    }
}

void ZelDllIf::apply_settings(bool active, const QString& dll_file, const QString& script_file,
                              const std::function<void(QPropertyList&)>& edit_properties)
{
    log_info(tr("Reading DLL \"%1\" ...").arg(dll_file));
    set_dll_file(dll_file.isNull() ? QLatin1String("") : dll_file);
    // The load made a new context, so values written any earlier would be lost. zelOnOpen has
    // already run by now and did not see them.
    if (context_ && edit_properties)
        edit_properties(context_->properties);
    // After the load, whose variables and signals the script may use.
    load_script(script_file);
    set_active(active);
    if (notification())
        notification()->emit_interface_configuration_changed(name());
    discard_signal_selection();
}

int ZelDllIf::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_common_configuration(config);
    for (int channel = 0; channel < channel_count; ++channel) {
        // Each of the ten keys, sif0 to sif9, is written, with NONE for a channel that has no
        // interface.
        const ZelCanIf* can = channels_[channel].load();
        group.write_string("sif" + std::to_string(channel), can ? can->name() : QString("NONE"));
    }
    group.write_string("dllname", dll_file_);
    group.write_string("script_file", script_file());
    // Live properties win over stored ones; with neither, no group is written. The stored ones are
    // copied because the configuration takes over what it is given, and a later save needs them
    // again.
    if (context_ && context_->is_loaded()) {
        auto properties = std::make_unique<PnxConfigGroup>();
        context_->properties.write_configuration(*properties);
        group.append(PnxConfigValue(std::move(properties)), "properties");
    } else if (stored_properties_) {
        // Kept for the day the plug-in can be loaded again.
        group.append(PnxConfigValue(copy_of(*stored_properties_)), "properties");
    }
    return 0;
}

void ZelDllIf::rebase_file_paths(const QString& old_directory, const QString& new_directory)
{
    ZelSignalIf::rebase_file_paths(old_directory, new_directory);
    // Changes the name only; a plug-in that is loaded stays as it is until the next load.
    dll_file_ = rebase_path(dll_file_, old_directory, new_directory);
}

void ZelDllIf::describe_html(QString& text) const
{
    ZelSignalIf::describe_html(text);
    text += tr("<p>DLL file: %1</p>").arg(dll_file_.toHtmlEscaped());
}

CanFrameReceiver& ZelDllIf::channel_receiver(int channel) const
{
    return *receivers_.at(channel);
}

ZelCanIf* ZelDllIf::assigned_channel(int channel) const
{
    return channel >= 0 && channel < channel_count ? channels_[channel].load() : nullptr;
}

// Fills channels_ in one of two ways. If at least one name from the plug-in equals the display
// name of a CAN interface, names decide for every channel, and those without a match get null. If
// none does, instance numbers decide: number 3 goes to channel 2, and number 11 is passed over.
// attach_receivers() has to follow before frames arrive from a new assignment.
void ZelDllIf::assign_can_channels()
{
    std::vector<ZelCanIf*> candidates;
    for (ZelSignalIf* interface : interfaces()) {
        if (interface->type_name() == "CAN")
            candidates.push_back(dynamic_cast<ZelCanIf*>(interface));
    }
    std::erase(candidates, nullptr);
    const auto named = [&](const QString& name) {
        return !name.isEmpty() &&
               std::ranges::any_of(candidates, [&](auto* can) { return can->display_name() == name; });
    };
    if (std::ranges::none_of(channel_names_, named)) {
        bool assigned = false;
        for (ZelCanIf* can : candidates) {
            if (const int number = can->instance_number(); number >= 1 && number <= channel_count) {
                channels_[number - 1] = can;
                assigned = true;
            }
        }
        // Reported once, since every run of the init hooks with a frame handler comes by here; the
        // flag is reset as soon as names match again.
        if (assigned && !assign_all_reported_) {
            log_warning(tr("No CAN channels found - assgning all available channels"));
            assign_all_reported_ = true;
        }
        return;
    }
    for (int channel = 0; channel < channel_count; ++channel) {
        ZelCanIf* found = nullptr;
        for (ZelCanIf* can : candidates) {
            if (channel_names_[channel].isEmpty() || can->display_name() != channel_names_[channel])
                continue;
            if (found)
                log_warning(tr("CAN channel '%1' can't be assignes twice").arg(channel_names_[channel]));
            else
                found = can;
        }
        ZelCanIf* previous = channels_[channel];
        if (found == previous)
            continue;
        if (previous)
            log_info(
                tr("CAN channel '%1' removed from simulation channel #%2").arg(previous->display_name()).arg(channel));
        if (found)
            log_info(tr("CAN channel '%1' will be assigned to simulation channel #%2")
                         .arg(found->display_name())
                         .arg(channel));
        channels_[channel] = found;
    }
    assign_all_reported_ = false;
}

// The interface must still exist when the notification comes, since its name is read and the
// receiver is taken off it. The channel is cleared even if no receiver was attached.
void ZelDllIf::interface_removed(const QString& name)
{
    for (int channel = 0; channel < channel_count; ++channel) {
        ZelCanIf* can = channels_[channel];
        if (!can || can->name() != name)
            continue;
        if (attached_[channel] == can) {
            can->remove_receiver(receivers_[channel].get());
            attached_[channel] = nullptr;
        }
        channels_[channel] = nullptr;
    }
}

void ZelDllIf::attach_receivers()
{
    for (int channel = 0; channel < channel_count; ++channel) {
        // attached_ remembers where the receiver was added, so a second call does not add it again
        // and deliver each frame twice.
        if (ZelCanIf* can = channels_[channel]; can && attached_[channel] != can) {
            can->add_receiver(receivers_[channel].get());
            attached_[channel] = can;
        }
    }
}

// Goes by attached_ and not by channels_, which may have been assigned anew since. The entries are
// emptied on the way, so a further call, as from the destructor after stop(), does nothing.
void ZelDllIf::detach_receivers()
{
    for (int channel = 0; channel < channel_count; ++channel) {
        // Waits for a frame that is being handed over.
        if (ZelCanIf* can = std::exchange(attached_[channel], nullptr))
            can->remove_receiver(receivers_[channel].get());
    }
}

void ZelDllIf::cancel_timers()
{
    ZelTimerWheel* wheel = plugin_wheel();
    if (!wheel)
        return;
    // Waits for an expiry in progress.
    const std::scoped_lock wheel_lock(*wheel);
    // The wheel is locked first because an expiry holds it while its callback may ask for the
    // timer list; the opposite order could leave two threads waiting for each other.
    const std::scoped_lock lock(timers_mutex_);
    for (const auto& timer : timers_)
        timer->stop();
    // Another interface may drive the wheel still, and a timer that deleted itself may be in its callback.
    std::erase_if(deleted_timers_, [](const auto& timer) { return !timer->is_expiring(); });
}

int ZelDllIf::run_init_hooks()
{
    ZelSignalIf::run_init_hooks();
    // Assigning comes first, since attaching reads channels_. A plug-in without a frame handler
    // gets no receivers at all.
    if (context_ && context_->entry.can_message) {
        assign_can_channels();
        attach_receivers();
    }
    return 0;
}

void ZelDllIf::set_timer_wheel(ZelTimerWheel* wheel, bool primary)
{
    ZelSignalIf::set_timer_wheel(wheel, primary);
    // The release store pairs with the acquire load in plugin_wheel(), so a thread that sees the
    // pointer also sees the wheel as it was set up before.
    wheel_.store(wheel, std::memory_order_release);
}

int ZelDllIf::start_measurement()
{
    if (context_) {
        context_->set_state(ZelDllContext::starting);
        context_->call_start();
    }
    const int result = ZelSignalIf::start_measurement();
    if (context_)
        context_->set_state(ZelDllContext::running);
    return result;
}

int ZelDllIf::stop()
{
    if (context_)
        context_->set_state(ZelDllContext::stopping);
    // Nothing but the GUI thread may call into the plug-in by the time it hears of the stop.
    detach_receivers();
    cancel_timers();
    // zelOnStop is called only when the base class has stopped; otherwise the method ends here
    // with the state still at stopping.
    if (ZelSignalIf::stop() != 0)
        return -1;
    if (context_)
        context_->call_stop();
    // Done once more, since zelOnStop can start timers through the host functions, and those must
    // not run on after the stop.
    cancel_timers();
    if (context_)
        context_->set_state(ZelDllContext::open);
    return 0;
}

void ZelDllIf::menu_selected(int id)
{
    // Menus outlive unload_library(), so an item can be chosen while there is no context; the
    // choice is then ignored.
    if (context_)
        context_->call_menu_id(id);
}
