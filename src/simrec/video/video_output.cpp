#include "simrec/video/video_output.h"

#include "base/cross_thread.h"

QImage ZelVideoOutput::frame() const
{
    const std::scoped_lock lock(mutex_);
    return frame_;
}

double ZelVideoOutput::frame_time() const
{
    const std::scoped_lock lock(mutex_);
    return frame_time_;
}

void ZelVideoOutput::publish(QImage frame, double time)
{
    const std::scoped_lock lock(mutex_);
    pending_ = std::move(frame);
    pending_time_ = time;
    if (std::exchange(show_posted_, true))
        return;
    call_across_threads(this, [this] { show_pending(); });
}

void ZelVideoOutput::show_pending()
{
    {
        const std::scoped_lock lock(mutex_);
        frame_ = std::move(pending_);
        frame_time_ = pending_time_;
        pending_ = QImage();
        show_posted_ = false;
    }
    emit frame_changed();
}

void ZelVideoOutput::request_full_screen_toggle()
{
    call_across_threads(this, [this] { emit full_screen_toggle_requested(); });
}

void ZelVideoOutput::request_full_screen_end()
{
    call_across_threads(this, [this] { emit full_screen_end_requested(); });
}

void ZelVideoOutput::clear()
{
    {
        const std::scoped_lock lock(mutex_);
        frame_ = QImage();
    }
    emit frame_changed();
}
