#include "interfaces/notification.h"

#include "interfaces/log_format.h"
#include "interfaces/runtime_host.h"

ZelSignalIfNotification::ZelSignalIfNotification(ZelRuntimeHost* host, QObject* parent) : QObject(parent), host_(host)
{
}

void ZelSignalIfNotification::notify_signal_changed(const QString& key, const QString& signal_name)
{
    emit signal_changed(key, signal_name);
}

void ZelSignalIfNotification::notify_reload_start(const QString& key)
{
    emit signal_reload_start(key);
}

void ZelSignalIfNotification::notify_reload_finished(const QString& key)
{
    emit signal_reload_finished(key);
}

void ZelSignalIfNotification::emit_interface_configuration_changed(const QString& key)
{
    emit interface_configuration_changed(key);
}

void ZelSignalIfNotification::emit_interface_removed(const QString& key)
{
    emit interface_removed(key);
}

void ZelSignalIfNotification::log_info(const QString& text) const
{
    if (host_)
        host_->log_message(ZelLogLevel::info, text);
}

void ZelSignalIfNotification::log_warning(const QString& text) const
{
    if (host_)
        host_->log_message(ZelLogLevel::warning, text);
}

void ZelSignalIfNotification::log_error(const QString& text) const
{
    if (host_)
        host_->log_message(ZelLogLevel::error, text);
}

void ZelSignalIfNotification::log_info_printf(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    log_info(format_log_text(format, arguments));
    va_end(arguments);
}
