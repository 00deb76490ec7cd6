#pragma once

#include <QImage>
#include <QObject>

#include <mutex>

/// Where the engine puts its pictures: the newest frame, which a widget paints. The engine's threads hand frames over
/// through `publish`; everything else runs on the output's own thread.
class ZelVideoOutput : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The newest frame; null when there is none.
    QImage frame() const;
    /// The frame's time in its stream, in seconds.
    double frame_time() const;
    /// Any thread. The frame is shown later on the output's thread; of frames that come faster, the newest is shown.
    /// A null frame clears the picture.
    void publish(QImage frame, double time);
    /// Any thread: asks the output's thread to switch full screen on or off.
    void request_full_screen_toggle();
    /// Any thread: asks the output's thread to end full screen, where it is on, as when nothing is left to show.
    void request_full_screen_end();
    /// Forgets the frame and repaints.
    void clear();

signals:
    void frame_changed();
    void full_screen_toggle_requested();
    void full_screen_end_requested();

private:
    void show_pending();

    mutable std::mutex mutex_;
    QImage frame_;
    double frame_time_ = 0.0;
    QImage pending_;
    double pending_time_ = 0.0;
    bool show_posted_ = false;
};
