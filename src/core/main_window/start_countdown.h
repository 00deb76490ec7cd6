#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

/// Counts down to a delayed start of the measurement.
class ZelStartCountdown : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds longest_delay{3600};

    ZelStartCountdown();

    /// Replaces a countdown in progress. It takes at least one step, and reports after each but the last.
    void start(std::chrono::seconds delay, std::chrono::seconds step);
    void cancel() { timer_.stop(); }

signals:
    /// A whole line for the message window.
    void progress(const QString& line);
    void elapsed();

private:
    void advance();

    QTimer timer_;
    std::chrono::seconds step_{};
    std::chrono::seconds remaining_{};
};
