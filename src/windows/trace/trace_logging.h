#pragma once

#include <QIcon>
#include <QObject>

#include <array>
#include <memory>

class LogFile;
class PnxConfigGroup;
class QToolButton;
class TraceMessageStore;
class ZelDataWindow;
class ZelSignalIf;
class ZelToolBar;

/// "Log to File" of a trace window: the logger, its settings button and its activity indicator.
class TraceLogging : public QObject {
    Q_OBJECT

public:
    /// Appends its two buttons to the tool bar.
    TraceLogging(ZelDataWindow& window, ZelToolBar& bar, TraceMessageStore& store);
    ~TraceLogging() override;

    void write_configuration(PnxConfigGroup& group) const;
    void read_configuration(const PnxConfigGroup& group);
    void show_log_to_file_dialog();

    /// Opens the file, if logging is enabled, and has the store feed it. The interface may be null.
    void start(ZelSignalIf* interface);
    /// On every tick: flushes the file, moves the indicator on, and closes a file that has reached its limit or failed.
    void update();
    void stop_logging_to_file();
    /// Enables the buttons.
    void state_changed();

private:
    bool is_logging() const;
    void button_logfile_indicator_clicked(bool on);
    void show_indicator(const QIcon& icon, bool on);

    ZelDataWindow& window_;
    TraceMessageStore& store_;
    std::unique_ptr<LogFile> logger_; ///< null until the user has set one up
    QToolButton* log_button_;
    QToolButton* indicator_button_;
    // Loaded once: an icon made anew on every tick would be drawn anew, and kept in the pixmap cache under a new key.
    const QIcon idle_icon_;
    const QIcon waiting_icon_;
    std::array<QIcon, 8> writing_icons_;
    std::size_t animation_index_ = 0;
};
