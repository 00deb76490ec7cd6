/*
 * Builds the message dock and turns pieces of text into log lines. The constructor sets up a log
 * with a single column as the first tab. Each text then passes through the line assembler, and
 * only a completed line reaches the logging category and the log.
 */
#include "core/main_window/message_window.h"

#include "core/packets/rt_log.h"

#include <QLoggingCategory>
#include <QTabWidget>

namespace {

// Info is below this threshold, so the copies written with `qCInfo` stay silent unless a logging
// rule enables the category.
Q_LOGGING_CATEGORY(message_log, "zel.messages", QtWarningMsg)

constexpr int longest_message = 250;

} // namespace

ZelMessageWindow::ZelMessageWindow(QWidget* parent)
    : QDockWidget(tr("Message Window"), parent), tabs_(new QTabWidget(this)), log_(new ZelRtLog(tabs_, "rt_log"))
{
    setObjectName("message_window");
    log_->set_column_count(1);
    log_->set_column(0, tr("Message"), tr("Output Message"), longest_message);
    log_->apply_format();

    tabs_->setTabShape(QTabWidget::Triangular);
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->addTab(log_, tr("All Messages"));
    setWidget(tabs_);
}

void ZelMessageWindow::log_message(ZelLogLevel level, const QString& text)
{
    const std::optional<QString> line = lines_.append(text);
    // The line is not complete yet; its text waits in the assembler.
    if (!line)
        return;
    qCInfo(message_log).noquote() << line->trimmed();
    // The level of the call that completes the line sets its colour.
    log_->add_line(level == ZelLogLevel::info ? 0 : ZelRtLog::red_line, {line->toUtf8().constData()});
}
