/*
 * Passes requests from data windows and plug-ins on to the host, asking it anew each time, so
 * nothing goes stale when the host changes. Each call checks for a host first, except the removal
 * of a log view, which needs none.
 */
#include "core/sys_if.h"

#include "core/sys_log.h"

#include <QMainWindow>
#include <QTabWidget>

ZelSysIf& ZelSysIf::global()
{
    static ZelSysIf facade;
    return facade;
}

QMainWindow* ZelSysIf::main_window() const
{
    return host_ ? host_->main_window() : nullptr;
}

QMdiArea* ZelSysIf::main_workspace() const
{
    return host_ ? host_->workspace(main_workspace_id()) : nullptr;
}

int ZelSysIf::main_workspace_id() const
{
    return host_ ? host_->current_workspace_id() : 0;
}

void ZelSysIf::while_idle(const std::function<void()>& edit) const
{
    if (host_)
        host_->while_idle(edit);
    else
        edit();
}

void ZelSysIf::log_message(ZelLogLevel level, const QString& text) const
{
    if (host_)
        host_->log_message(level, text);
}

void ZelSysIf::create_log_window(ZelSysLog& log) const
{
    if (!host_)
        return;
    // The old view goes first, so a log never has two tabs.
    remove_log_window(log);
    QTabWidget* tabs = host_->message_tabs();
    tabs->addTab(log.create_view(tabs), log.name());
}

void ZelSysIf::remove_log_window(ZelSysLog& log) const
{
    delete log.take_view(); // its tab goes with it
}
