/*
 * Connects a log file to the message store while a measurement runs and shows its state on a tool
 * bar button. `start` opens the file and hands it to the store, `update` watches it on every tick,
 * and `stop_logging_to_file` undoes both in reverse. The store holds a plain pointer to the logger
 * owned here, so it is detached before the logger is closed or destroyed.
 */
#include "windows/trace/trace_logging.h"

#include "config/config_group.h"
#include "core/data_window/data_window.h"
#include "core/data_window/tool_bar.h"
#include "logging/frames/dialogs/dialog_log_to_file.h"
#include "logging/frames/log_facility.h"
#include "logging/frames/log_file.h"
#include "widgets/prompts.h"
#include "windows/trace/trace_message_store.h"

namespace {
constexpr char idle_icon[] = "trace_log_idle";
} // namespace

TraceLogging::TraceLogging(ZelDataWindow& window, ZelToolBar& bar, TraceMessageStore& store)
    : window_(window), store_(store), idle_icon_(ZelToolBar::icon(idle_icon)),
      waiting_icon_(ZelToolBar::icon("trace_log_waiting"))
{
    // The file names of the animation end in 0 to 7, one for each place in the array.
    for (std::size_t frame = 0; frame < writing_icons_.size(); ++frame)
        writing_icons_[frame] = ZelToolBar::icon(QString("trace_log_writing_%1").arg(frame));
    log_button_ = bar.add_button(
        "window_log_to_file", tr("<p><h3>Log to File</h3>Opens a dialog for setting up the Log to File function.</p>"),
        this, &TraceLogging::show_log_to_file_dialog);
    indicator_button_ = bar.add_button(idle_icon,
                                       tr("<p><h3>Log to File Activity Indicator</h3>Shows when logging is active and "
                                          "allows you to interrupt it.</p>"),
                                       this, &TraceLogging::button_logfile_indicator_clicked);
    // Gives the button a pressed state, which `show_indicator` sets and the click handler
    // receives.
    indicator_button_->setCheckable(true);
}

TraceLogging::~TraceLogging()
{
    // The logger is destroyed right after this body, and the store must not keep a pointer to it.
    // The store therefore has to outlive this object.
    store_.set_logger(nullptr);
}

void TraceLogging::write_configuration(PnxConfigGroup& group) const
{
    // Without a logger no group is written, and reading such a configuration leaves `logger_` as
    // it is.
    if (logger_)
        logger_->write_configuration(*group.add_group("logger"));
}

void TraceLogging::read_configuration(const PnxConfigGroup& group)
{
    const PnxConfigGroup* stored = group.get_group("logger");
    if (!stored)
        return;
    logger_ = LogFacility::create_from_configuration(*stored);
    // Otherwise the user would find out only after the measurement that nothing was logged.
    if (!logger_)
        window_.warning(
            tr("Log-file type '%1' is unknown; logging to file is off.").arg(stored->read_string("facility")));
}

void TraceLogging::show_log_to_file_dialog()
{
    ZelDialogLogToFile dialog(&window_);
    dialog.set_logger(logger_.get());
    // A cancelled or unchanged dialog returns here, so a running log is not interrupted for
    // nothing.
    if (!run_dialog(dialog) || !dialog.is_modified())
        return;
    // A measurement that starts by itself may have done so behind the dialog.
    stop_logging_to_file();
    dialog.apply_to_logger(logger_);
    emit window_.configuration_changed();
}

// An open file is the sign of logging, also while the logger waits for its trigger.
bool TraceLogging::is_logging() const
{
    return logger_ && logger_->is_open();
}

// Does nothing without a logger or with one that is switched off. The store gets the logger last,
// so it never feeds one whose file could not be opened.
void TraceLogging::start(ZelSignalIf* interface)
{
    animation_index_ = 0;
    if (!logger_ || !logger_->is_active())
        return;

    logger_->set_interface(interface);
    if (logger_->open() != LogFileError::Success) {
        // Takes the interface back, so that a failed start leaves no connection behind.
        logger_->set_interface(nullptr);
        window_.error(tr("Unable to open log file '%1'.").arg(logger_->filename()));
        return;
    }
    window_.info(tr("Trace Window '%1' is logging CAN messages to file '%2'.").arg(window_.caption(), logger_->path()));
    // With a trigger the logger keeps its state, and `update` shows the waiting icon for as long
    // as it is stopped.
    if (!logger_->uses_trigger())
        logger_->set_stopped(false);
    store_.set_logger(logger_.get());
}

void TraceLogging::update()
{
    if (!is_logging())
        return;
    logger_->request_flush();
    // The reason is looked at first, because a logger that has ended for good must be closed and
    // not shown as waiting.
    if (!logger_->stop_reason_text().isEmpty()) {
        stop_logging_to_file();
    } else if (logger_->is_stopped()) {
        show_indicator(waiting_icon_, true);
    } else {
        show_indicator(writing_icons_[animation_index_], false);
        // Runs from 0 to 7 and then starts at 0 again.
        animation_index_ = (animation_index_ + 1) % writing_icons_.size();
    }
}

void TraceLogging::stop_logging_to_file()
{
    // Makes a second call harmless, for instance when the file has already been closed by
    // `update`.
    if (!is_logging())
        return;
    // The store lets go first, so no frame reaches the logger while it is being closed.
    store_.set_logger(nullptr);
    logger_->measurement_stopped();
    logger_->close();
    logger_->set_interface(nullptr);
    // Asked after closing, because the last write can fail too.
    if (const QString reason = logger_->stop_reason_text(); !reason.isEmpty())
        window_.info(reason);

    show_indicator(idle_icon_, false);
    // Comes after the closing, so that `is_logging` is false and the indicator is disabled.
    state_changed();
}

// The settings can be opened only while the window is not running, the indicator only while a file
// is open. `start` leaves the buttons as they are.
void TraceLogging::state_changed()
{
    log_button_->setEnabled(!window_.is_running());
    indicator_button_->setEnabled(is_logging());
}

// The pressed button means a halted log, so pressing it asks for a stop and releasing it for a
// start. The next `update` sets icon and button by what the logger really does.
void TraceLogging::button_logfile_indicator_clicked(bool on)
{
    if (on)
        logger_->request_stop();
    else
        logger_->request_start();
}

void TraceLogging::show_indicator(const QIcon& icon, bool on)
{
    indicator_button_->setIcon(icon);
    indicator_button_->setChecked(on);
}
