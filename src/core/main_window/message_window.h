#pragma once

#include "core/main_window/line_assembler.h"
#include "interfaces/runtime_host.h"

#include <QDockWidget>

class QTabWidget;
class ZelRtLog;

/// The dock with the log of all messages, and with the logs that plug-ins add as further tabs.
class ZelMessageWindow : public QDockWidget {
    Q_OBJECT

public:
    explicit ZelMessageWindow(QWidget* parent);

    QTabWidget& tabs() const { return *tabs_; }
    ZelRtLog& log() const { return *log_; }

    /// A text without a line end waits for the rest of its line, whose level then holds for all of it. Any thread.
    void log_message(ZelLogLevel level, const QString& text);

private:
    QTabWidget* tabs_;
    ZelRtLog* log_;
    ZelLineAssembler lines_;
};
