#pragma once

#include <QObject>

class ZelRuntimeHost;

/// Tells windows what happens to interfaces and their signals; all interfaces share one.
///
/// `key` is always the interface's unique name ("CAN1"). The Qt signals are emitted on the GUI thread only; the log
/// operations may be called from any thread.
class ZelSignalIfNotification : public QObject {
    Q_OBJECT

public:
    explicit ZelSignalIfNotification(ZelRuntimeHost* host, QObject* parent = nullptr);

    ZelRuntimeHost* host() const { return host_; }

    void notify_signal_changed(const QString& key, const QString& signal_name);
    void notify_reload_start(const QString& key);
    void notify_reload_finished(const QString& key);
    void emit_interface_configuration_changed(const QString& key);
    void emit_interface_removed(const QString& key);

    void log_info(const QString& text) const;
    void log_warning(const QString& text) const;
    void log_error(const QString& text) const;
    /// Formats at most 500 characters.
    void log_info_printf(const char* format, ...) const Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);

signals:
    void interface_configuration_updated(const QString& key);
    void interface_configuration_changed(const QString& key);
    /// The interface still exists, and is deleted next.
    void interface_removed(const QString& key);
    void interface_created(const QString& key);
    void signal_removed(const QString& key, const QString& signal_name);
    void signal_changed(const QString& key, const QString& signal_name);
    void signal_reload_start(const QString& key);
    void signal_reload_finished(const QString& key);
    /// The interface's network databases are deleted next: drop every pointer into them.
    void database_reload_start(const QString& key);
    void database_reload_finished(const QString& key);
    /// The set of signals changed, so the shared signal selection dialog must be rebuilt.
    void signal_selection_discarded();

private:
    ZelRuntimeHost* host_;
};
