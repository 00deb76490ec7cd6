// ZelDllIf: what the host functions do for a plug-in, once they have checked its context and its arguments.

#include "plugins/dll_if.h"

#include "can/can_if.h"
#include "core/sys_if.h"
#include "core/sys_log.h"
#include "interfaces/scripting/env_var_list.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/signal.h"
#include "interfaces/signal_list.h"
#include "plugins/dll_menu.h"
#include "plugins/dll_timer.h"

#include <QLoggingCategory>

#include <climits>
#include <cstring>

Q_DECLARE_LOGGING_CATEGORY(plugin_log)

namespace {

constexpr std::size_t max_sent_bytes = 8;

/// What an action's argument holds until a panel item replaces it with its id: "give the user word".
constexpr int32_t no_argument = INT32_MIN;

void call_plugin(ZelCallback callback, void* argument)
{
    try {
        callback(argument);
    } catch (...) {
        qCWarning(plugin_log, "A plug-in's callback let an exception out");
    }
}

} // namespace

ZelDllTimer* ZelDllIf::find_timer(int id) const
{
    const auto found = std::ranges::find(timers_, id, &ZelDllTimer::id);
    return found == timers_.end() ? nullptr : found->get();
}

int ZelDllIf::plugin_timer_create(ZelCallback callback, void* user)
{
    auto timer = std::make_unique<ZelDllTimer>(*this, callback, user);
    const int id = timer->id();
    const std::scoped_lock lock(timers_mutex_);
    timers_.push_back(std::move(timer));
    return id;
}

int ZelDllIf::plugin_timer_delete(int id)
{
    // With the wheel locked no expiry runs, but perhaps the one that is calling this.
    const auto remove = [&] {
        const std::scoped_lock lock(timers_mutex_);
        std::erase_if(deleted_timers_, [](const auto& timer) { return !timer->is_expiring(); });
        const auto found = std::ranges::find(timers_, id, &ZelDllTimer::id);
        if (found == timers_.end())
            return;
        std::unique_ptr<ZelDllTimer> timer = std::move(*found);
        timers_.erase(found);
        if (!timer->retire())
            deleted_timers_.push_back(std::move(timer)); // freed once its own callback has returned
    };
    if (ZelTimerWheel* wheel = plugin_wheel()) {
        const std::scoped_lock lock(*wheel);
        remove();
    } else {
        remove();
    }
    return 0;
}

template <typename Action>
int ZelDllIf::with_timer(int id, Action action)
{
    ZelTimerWheel* wheel = plugin_wheel();
    if (!wheel)
        return -2;
    const std::scoped_lock wheel_lock(*wheel);
    const std::scoped_lock lock(timers_mutex_);
    ZelDllTimer* timer = find_timer(id);
    if (!timer)
        return -1;
    action(*timer);
    return 0;
}

int ZelDllIf::plugin_timer_start(int id, unsigned interval, unsigned repeat)
{
    return with_timer(id, [&](ZelDllTimer& timer) { timer.start(interval, repeat); });
}

int ZelDllIf::plugin_timer_stop(int id)
{
    return with_timer(id, [](ZelDllTimer& timer) { timer.stop(); });
}

int ZelDllIf::plugin_can_send(unsigned channel, unsigned flags, unsigned id, unsigned length, const void* data)
{
    ZelCanIf* can = channel < channel_count ? channels_[channel].load() : nullptr;
    if (!can)
        return -1;
    CanFrame frame{.id = id, .flags = flags};
    frame.dlc = static_cast<uint8_t>(std::min<std::size_t>(length, max_sent_bytes));
    if (frame.dlc > 0 && !data)
        return -1;
    std::memcpy(frame.data.data(), data, frame.dlc);
    return can->send_message(frame) == 0 ? 0 : -1;
}

ZelSysLog* ZelDllIf::find_log(int id) const
{
    const auto found = std::ranges::find(logs_, id, &ZelSysLog::number);
    return found == logs_.end() ? nullptr : found->get();
}

int ZelDllIf::plugin_log_create(const QString& name)
{
    auto log = std::make_unique<ZelSysLog>(name);
    const int id = log->number();
    const std::scoped_lock lock(logs_mutex_);
    logs_.push_back(std::move(log));
    return id;
}

int ZelDllIf::plugin_log_add_column(int id, const QString& name, const QString& unit, int width)
{
    const std::scoped_lock lock(logs_mutex_);
    ZelSysLog* log = find_log(id);
    if (!log)
        return -1;
    log->add_column(name, unit, width);
    return 0;
}

int ZelDllIf::plugin_log_exists(int id)
{
    const std::scoped_lock lock(logs_mutex_);
    return find_log(id) ? 0 : -1;
}

int ZelDllIf::plugin_log_show(int id, bool shown)
{
    // Logs are deleted on this thread only, so the tab may be made without the lock, which lines would wait for.
    ZelSysLog* log = nullptr;
    {
        const std::scoped_lock lock(logs_mutex_);
        log = find_log(id);
    }
    if (!log)
        return -1;
    if (shown)
        log->create_window();
    else
        log->remove_window();
    return 0;
}

int ZelDllIf::plugin_log_add_line(int id, const std::array<const char*, 8>& texts)
{
    const std::scoped_lock lock(logs_mutex_);
    ZelSysLog* log = find_log(id);
    if (!log)
        return -1;
    log->add_line(texts);
    return 0;
}

int ZelDllIf::plugin_menu_create(const QString& title)
{
    qCDebug(plugin_log, "dll_context->owner: %p", static_cast<void*>(this));
    if (!ZelSysIf::global().main_window())
        return 0;
    const auto same = std::ranges::find(menus_, title, &ZelDllIfMenuEntry::title);
    if (same != menus_.end()) {
        // Its item may be the one whose selection is running.
        same->release()->withdraw();
        menus_.erase(same);
    }
    menus_.push_back(std::make_unique<ZelDllIfMenuEntry>(*this, title));
    return 0;
}

int ZelDllIf::plugin_menu_add_item(const QString& title, const QString& text, int item)
{
    if (!ZelSysIf::global().main_window())
        return 0;
    const auto found = std::ranges::find(menus_, title, &ZelDllIfMenuEntry::title);
    if (found == menus_.end())
        return -1;
    (*found)->add_item(text, item);
    return 0;
}

int ZelDllIf::plugin_envvar_define(const char* name, int type)
{
    if (type < int(EnvVarType::integer) || type > int(EnvVarType::text))
        return -1;
    const auto variable_type = EnvVarType(type);
    if (const auto existing = global_env_vars().find(name)) {
        if (existing->type() != variable_type)
            log_warning(tr("EnvVar '%1' already defined with different type.").arg(QString::fromLatin1(name)));
        if (existing->defining_source())
            log_warning(tr("EnvVar '%1' already defined.").arg(QString::fromLatin1(name)));
    }
    return global_env_vars().declare(variable_type, name, env_var_source_, false).variable->id();
}

int ZelDllIf::plugin_envvar_register_callback(int id, ZelCallback callback, void* user)
{
    const auto variable = global_env_vars().find_by_id(id);
    if (!variable || !callback)
        return -1;
    const std::scoped_lock lock(script_host().mutex());
    ScriptTrigger& trigger =
        script_host().add_script_trigger(script_trigger_kind::interface_env_var, variable->name(), uint32_t(id));
    trigger.set_callback([callback, user](int32_t) { call_plugin(callback, user); });
    variable->add_hook(env_var_source_, trigger);
    return 0;
}

int ZelDllIf::plugin_action_create(const char* name)
{
    qCDebug(plugin_log, "api_action_create(): name='%s'", name);
    const std::scoped_lock lock(script_host().mutex());
    const int id = next_action_id_++;
    script_host().add_script_trigger(script_trigger_kind::interface_action, name, uint32_t(id));
    return id;
}

int ZelDllIf::plugin_action_register_callback(int id, ZelCallback callback, void* user)
{
    qCDebug(plugin_log, "api_action_register_callback(): id=%d, cn=%p, ctx=%p", id, reinterpret_cast<void*>(callback),
            user);
    const std::scoped_lock lock(script_host().mutex());
    ScriptTrigger* trigger = script_host().find_script_trigger(uint32_t(id), script_trigger_kind::interface_action);
    if (!trigger || id <= 0) {
        qCDebug(plugin_log, "!st");
        return -1;
    }
    trigger->set_argument(no_argument);
    trigger->set_callback([callback, user, id](int32_t argument) {
        qCDebug(plugin_log, "DLL: activate trigger=%d, address=%08x", argument, unsigned(id));
        if (callback)
            call_plugin(callback, argument == no_argument ? user : reinterpret_cast<void*>(intptr_t(argument)));
    });
    return 0;
}

int ZelDllIf::plugin_signal_define(const QString& name, int type)
{
    ZelSignal* signal = signal_list().find(name);
    if (signal && signal->has_flag(ZelSignal::predefined)) {
        log_error(tr("Signal '%1' is pre defined.").arg(name));
        return -1;
    }
    if (signal && signal->has_flag(ZelSignal::defined)) {
        log_error(tr("Signal '%1' is already defined.").arg(name));
        return -1;
    }
    std::unique_ptr<ZelSignal> created;
    if (signal) {
        signal->set_flags(ZelSignal::changed);
    } else {
        created = create_signal(name, 0);
        signal = created.get();
        signal->set_owner(this);
        signal->set_flags(ZelSignal::created);
    }
    signal->set_value_type(type == 1 ? ZelSignalType::integer : type == 2 ? ZelSignalType::real : ZelSignalType::none);
    signal->set_direction(ZelSignalDirection::input_output);
    signal->set_flags(ZelSignal::defined | ZelSignal::from_plugin);
    signal->clear_flags(ZelSignal::placeholder);
    if (signal->mode() == ZelSignalMode::none)
        signal->set_mode(ZelSignalMode::polling);
    if (created)
        signal_list().add(std::move(created));
    return 0;
}
