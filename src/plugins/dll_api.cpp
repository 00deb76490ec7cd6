// The host functions that a plug-in calls. Each checks the context against the live ones, and its texts, sizes and
// buffers, before it does anything, and lets no exception out: a plug-in that misuses one gets -1.
// A plug-in's own thread that goes on calling after zelOnClose has returned is beyond help: its code is unloaded.

#include "plugins/dll_api.h"

#include "interfaces/scripting/env_var_list.h"
#include "plugins/dll_context.h"
#include "plugins/dll_if.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

enum class Needs { context, owner, owner_on_gui_thread };

bool on_gui_thread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

/// Runs `action` for a live context, which stays live until the action returns: deleting a context waits for the
/// calls in progress on it, from whatever thread.
template <Needs needs, typename Action>
int checked(ZelDllContext* context, Action action) noexcept
{
    try {
        const ZelDllContext::Call call(context);
        if (!call)
            return -1;
        if constexpr (needs != Needs::context) {
            if (!context->owner)
                return -1;
        }
        // Menus, tabs and the lists that windows show belong to the GUI thread.
        if constexpr (needs == Needs::owner_on_gui_thread) {
            if (!on_gui_thread())
                return -1;
        }
        return action(*context);
    } catch (...) {
        return -1;
    }
}

QString text_of(const char* text)
{
    return QString::fromLatin1(text);
}

/// Copies at most `max` characters and a terminating 0; the buffer holds max + 1 bytes.
void copy_text(const QByteArray& text, char* buffer, int max)
{
    const auto count = std::min<qsizetype>(text.size(), max);
    std::memcpy(buffer, text.constData(), size_t(count));
    buffer[count] = 0;
}

// Logging and timers

int api_log(ZelDllContext* context, const char* text)
{
    if (!text)
        return -1;
    return checked<Needs::owner>(context, [&](ZelDllContext& live) {
        live.owner->log_info_named(text_of(text));
        return 0;
    });
}

int api_timer_create(ZelDllContext* context, ZelCallback callback, void* user)
{
    return checked<Needs::owner>(context,
                                 [&](ZelDllContext& live) { return live.owner->plugin_timer_create(callback, user); });
}

int api_timer_delete(ZelDllContext* context, int timer)
{
    return checked<Needs::owner>(context, [&](ZelDllContext& live) { return live.owner->plugin_timer_delete(timer); });
}

int api_timer_start(ZelDllContext* context, int timer, unsigned interval, unsigned repeat)
{
    return checked<Needs::owner>(
        context, [&](ZelDllContext& live) { return live.owner->plugin_timer_start(timer, interval, repeat); });
}

int api_timer_stop(ZelDllContext* context, int timer)
{
    return checked<Needs::owner>(context, [&](ZelDllContext& live) { return live.owner->plugin_timer_stop(timer); });
}

int api_can_send(ZelDllContext* context, unsigned channel, unsigned flags, unsigned id, unsigned length,
                 const void* data)
{
    return checked<Needs::owner>(
        context, [&](ZelDllContext& live) { return live.owner->plugin_can_send(channel, flags, id, length, data); });
}

// Log tabs

int api_log_window_create(ZelDllContext* context, const char* name)
{
    if (!name)
        return -1;
    return checked<Needs::owner_on_gui_thread>(
        context, [&](ZelDllContext& live) { return live.owner->plugin_log_create(text_of(name)); });
}

int api_log_window_add_column(ZelDllContext* context, int log, const char* name, const char* unit, int width)
{
    if (!name || width < 0)
        return -1;
    return checked<Needs::owner_on_gui_thread>(context, [&](ZelDllContext& live) {
        return live.owner->plugin_log_add_column(log, text_of(name), text_of(unit), width);
    });
}

int api_log_window_exists(ZelDllContext* context, int log)
{
    return checked<Needs::owner>(context, [&](ZelDllContext& live) { return live.owner->plugin_log_exists(log); });
}

int api_log_window_show(ZelDllContext* context, int log)
{
    return checked<Needs::owner_on_gui_thread>(
        context, [&](ZelDllContext& live) { return live.owner->plugin_log_show(log, true); });
}

int api_log_window_hide(ZelDllContext* context, int log)
{
    return checked<Needs::owner_on_gui_thread>(
        context, [&](ZelDllContext& live) { return live.owner->plugin_log_show(log, false); });
}

int api_log_window_add_line(ZelDllContext* context, int log, const char* c0, const char* c1, const char* c2,
                            const char* c3, const char* c4, const char* c5, const char* c6, const char* c7)
{
    return checked<Needs::owner>(context, [&](ZelDllContext& live) {
        return live.owner->plugin_log_add_line(log, {c0, c1, c2, c3, c4, c5, c6, c7});
    });
}

// Menus

int api_menu_create(ZelDllContext* context, const char* title)
{
    if (!title)
        return -1;
    return checked<Needs::owner_on_gui_thread>(
        context, [&](ZelDllContext& live) { return live.owner->plugin_menu_create(text_of(title)); });
}

int api_menu_add_item(ZelDllContext* context, const char* menu, const char* text, const char* /*unused*/, int item)
{
    if (!menu || !text)
        return -1;
    return checked<Needs::owner_on_gui_thread>(context, [&](ZelDllContext& live) {
        return live.owner->plugin_menu_add_item(text_of(menu), text_of(text), item);
    });
}

// Properties, which belong to the context: the preview of the settings dialog has them too

template <typename Value>
int add_property(ZelDllContext* context, const char* name, const char* unit, const char* description, Value value)
{
    if (!name)
        return -1;
    return checked<Needs::context>(context, [&](ZelDllContext& live) {
        if (!on_gui_thread())
            return -1;
        QProperty& property = live.properties.append(QProperty(text_of(name), value));
        if (unit)
            property.set_unit(text_of(unit));
        if (description)
            property.set_description(text_of(description));
        return 0;
    });
}

int api_property_add_int(ZelDllContext* context, const char* name, const char* unit, const char* description, int value)
{
    return add_property(context, name, unit, description, value);
}

int api_property_add_double(ZelDllContext* context, const char* name, const char* unit, const char* description,
                            double value)
{
    return add_property(context, name, unit, description, value);
}

int api_property_add_bool(ZelDllContext* context, const char* name, const char* unit, const char* description,
                          int value)
{
    return add_property(context, name, unit, description, (value & 0xff) != 0);
}

int api_property_add_string(ZelDllContext* context, const char* name, const char* unit, const char* description,
                            const char* value)
{
    return add_property(context, name, unit, description, text_of(value ? value : ""));
}

template <typename Read>
int get_property(ZelDllContext* context, const char* name, Read read)
{
    if (!name)
        return -1;
    return checked<Needs::context>(context, [&](ZelDllContext& live) {
        const QProperty* property = live.properties.find(text_of(name));
        if (!property)
            return -1;
        read(*property);
        return 0;
    });
}

int api_property_get_int(ZelDllContext* context, const char* name, int* value)
{
    return get_property(context, name, [&](const QProperty& property) {
        if (value)
            *value = property.int_value();
    });
}

int api_property_get_double(ZelDllContext* context, const char* name, double* value)
{
    return get_property(context, name, [&](const QProperty& property) {
        if (value)
            *value = property.double_value();
    });
}

int api_property_get_bool(ZelDllContext* context, const char* name, unsigned char* value)
{
    return get_property(context, name, [&](const QProperty& property) {
        if (value)
            *value = property.bool_value() ? 1 : 0;
    });
}

int api_property_get_string(ZelDllContext* context, const char* name, char* buffer, int max)
{
    if (max < 0)
        return -1;
    return get_property(context, name, [&](const QProperty& property) {
        if (buffer)
            copy_text(property.string_value().toLatin1(), buffer, max);
    });
}

// Environment variables

int api_envvar_define(ZelDllContext* context, const char* name, int type)
{
    if (!name)
        return -1;
    return checked<Needs::owner_on_gui_thread>(
        context, [&](ZelDllContext& live) { return live.owner->plugin_envvar_define(name, type); });
}

int api_envvar_find(ZelDllContext* context, const char* name)
{
    if (!name)
        return -1;
    return checked<Needs::owner>(context, [&](ZelDllContext&) {
        const auto variable = global_env_vars().find(name);
        return variable ? variable->id() : -1;
    });
}

int api_envvar_register_callback(ZelDllContext* context, int variable, ZelCallback callback, void* user)
{
    return checked<Needs::owner_on_gui_thread>(context, [&](ZelDllContext& live) {
        return live.owner->plugin_envvar_register_callback(variable, callback, user);
    });
}

template <typename Use>
int with_variable(ZelDllContext* context, int id, Use use)
{
    return checked<Needs::owner>(context, [&](ZelDllContext&) {
        const auto variable = global_env_vars().find_by_id(id);
        if (!variable)
            return -1;
        use(*variable);
        return 0;
    });
}

int api_envvar_set_int(ZelDllContext* context, int variable, int value)
{
    return with_variable(context, variable, [&](ZelEnvVar& found) { found.set_value_int(value); });
}

int api_envvar_set_double(ZelDllContext* context, int variable, double value)
{
    return with_variable(context, variable, [&](ZelEnvVar& found) { found.set_value_double(value); });
}

int api_envvar_set_string(ZelDllContext* context, int variable, const char* value)
{
    if (!value)
        return -1;
    return with_variable(context, variable, [&](ZelEnvVar& found) { found.set_value_string(value); });
}

int api_envvar_get_int(ZelDllContext* context, int variable, int* value)
{
    return with_variable(context, variable, [&](const ZelEnvVar& found) {
        if (value)
            *value = found.value_int();
    });
}

int api_envvar_get_double(ZelDllContext* context, int variable, double* value)
{
    return with_variable(context, variable, [&](const ZelEnvVar& found) {
        if (value)
            *value = found.value_double();
    });
}

int api_envvar_get_string(ZelDllContext* context, int variable, char* buffer, int max)
{
    if (max < 0)
        return -1;
    return with_variable(context, variable, [&](const ZelEnvVar& found) {
        if (!buffer)
            return;
        const std::string text = found.value_string().value_or(std::string());
        copy_text(QByteArray::fromStdString(text), buffer, max);
        buffer[max] = 0;
    });
}

// Actions and signals

int api_action_create(ZelDllContext* context, const char* name)
{
    if (!name)
        return -1;
    return checked<Needs::owner_on_gui_thread>(
        context, [&](ZelDllContext& live) { return live.owner->plugin_action_create(name); });
}

int api_action_register_callback(ZelDllContext* context, int action, ZelCallback callback, void* user)
{
    return checked<Needs::owner_on_gui_thread>(context, [&](ZelDllContext& live) {
        return live.owner->plugin_action_register_callback(action, callback, user);
    });
}

int api_signal_define(ZelDllContext* context, const char* name, int type)
{
    if (!name || !*name)
        return -1;
    return checked<Needs::owner_on_gui_thread>(
        context, [&](ZelDllContext& live) { return live.owner->plugin_signal_define(text_of(name), type); });
}

int api_reserved(ZelDllContext* context)
{
    return checked<Needs::owner>(context, [](ZelDllContext&) { return 0; });
}

template <typename Function>
ZelDllFunction entry(int id, Function function)
{
    return {id, reinterpret_cast<void (*)()>(function)};
}

const std::array host_functions{
    entry(ZEL_API_PROPERTY_ADD_INT, api_property_add_int),
    entry(ZEL_API_PROPERTY_ADD_DOUBLE, api_property_add_double),
    entry(ZEL_API_PROPERTY_ADD_BOOL, api_property_add_bool),
    entry(ZEL_API_PROPERTY_ADD_STRING, api_property_add_string),
    entry(ZEL_API_PROPERTY_GET_INT, api_property_get_int),
    entry(ZEL_API_PROPERTY_GET_DOUBLE, api_property_get_double),
    entry(ZEL_API_PROPERTY_GET_BOOL, api_property_get_bool),
    entry(ZEL_API_PROPERTY_GET_STRING, api_property_get_string),
    entry(ZEL_API_LOG, api_log),
    entry(ZEL_API_TIMER_CREATE, api_timer_create),
    entry(ZEL_API_TIMER_DELETE, api_timer_delete),
    entry(ZEL_API_TIMER_START, api_timer_start),
    entry(ZEL_API_TIMER_STOP, api_timer_stop),
    entry(ZEL_API_CAN_SEND, api_can_send),
    entry(ZEL_API_LOG_WINDOW_CREATE, api_log_window_create),
    entry(ZEL_API_LOG_WINDOW_ADD_COLUMN, api_log_window_add_column),
    entry(ZEL_API_LOG_WINDOW_EXISTS, api_log_window_exists),
    entry(ZEL_API_LOG_WINDOW_SHOW, api_log_window_show),
    entry(ZEL_API_LOG_WINDOW_HIDE, api_log_window_hide),
    entry(ZEL_API_LOG_WINDOW_ADD_LINE, api_log_window_add_line),
    entry(ZEL_API_LOG_WINDOW_EXISTS_2, api_log_window_exists),
    entry(ZEL_API_MENU_CREATE, api_menu_create),
    entry(ZEL_API_MENU_ADD_ITEM, api_menu_add_item),
    entry(ZEL_API_ENVVAR_DEFINE, api_envvar_define),
    entry(ZEL_API_ENVVAR_FIND, api_envvar_find),
    entry(ZEL_API_ENVVAR_REGISTER_CALLBACK, api_envvar_register_callback),
    entry(ZEL_API_ENVVAR_SET_INT, api_envvar_set_int),
    entry(ZEL_API_ENVVAR_SET_DOUBLE, api_envvar_set_double),
    entry(ZEL_API_ENVVAR_SET_STRING, api_envvar_set_string),
    entry(ZEL_API_ENVVAR_GET_INT, api_envvar_get_int),
    entry(ZEL_API_ENVVAR_GET_DOUBLE, api_envvar_get_double),
    entry(ZEL_API_ENVVAR_GET_STRING, api_envvar_get_string),
    entry(ZEL_API_ACTION_CREATE, api_action_create),
    entry(ZEL_API_ACTION_REGISTER_CALLBACK, api_action_register_callback),
    entry(ZEL_API_SIGNAL_DEFINE, api_signal_define),
    entry(101, api_reserved),
    entry(102, api_reserved),
    entry(103, api_reserved),
    entry(104, api_reserved),
    entry(105, api_reserved),
    entry(106, api_reserved),
    entry(107, api_reserved),
    entry(108, api_reserved),
    entry(109, api_reserved),
};

} // namespace

std::span<const ZelDllFunction> dll_host_functions()
{
    return host_functions;
}
