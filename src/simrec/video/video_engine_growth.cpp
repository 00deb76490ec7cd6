// Replaying a file that its recorder is still writing: the demuxer and the scan of the key frames know the file as
// it was when they read it, so a replay that is to go beyond that opens the file anew.

#include "platform/file_mark.h"
#include "simrec/video/replay_pipeline.h"
#include "simrec/video/video_engine.h"
#include "simrec/video/video_output.h"

#include <QLoggingCategory>

#include <chrono>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(growth_log, "zel.video.replay", QtWarningMsg)

/// How often playing that has come to the end of what it knows looks at whether the file has been written since.
constexpr std::chrono::milliseconds following_interval(40);

} // namespace

void ZelVideoEngine::keep_file_as_opened()
{
    const std::scoped_lock lock(mutex_);
    kept_as_opened_ = true;
    if (replay_)
        replay_->keep_as_opened();
}

bool ZelVideoEngine::open_anew_where_written(std::optional<double> at)
{
    if (!replay_ || replayed_file_.isEmpty() || kept_as_opened_)
        return false;
    const std::pair<int64_t, int64_t> mark = platform::file_mark(replayed_file_);
    if (mark == replay_->opened_mark() || mark.first < 0)
        return false;
    const bool playing = replay_->is_playing();
    const double rate = replay_->rate();
    const double from = at.value_or(replay_->position());
    if (playing)
        replay_->pause();
    auto pipeline = std::make_unique<ZelReplayPipeline>(
        clock_, counters_, [this](const QImage& frame, double time) { show(frame, time); });
    pipeline->give_up_waits_while(leaving_);
    pipeline->give_up_opening_while_leaving();
    pipeline->set_opened_anew_when_written(true);
    if (const int result = pipeline->open(replayed_file_, from); result != ZelReplayPipeline::opened) {
        qCDebug(growth_log, "'%s' written since it was opened, but opening it anew at %.3f s failed: %d",
                qUtf8Printable(replayed_file_), from, result);
        if (playing)
            replay_->play();
        return false;
    }
    qCDebug(growth_log, "'%s' written since it was opened: opened anew at %.3f s, %lld bytes",
            qUtf8Printable(replayed_file_), from, static_cast<long long>(mark.first));
    pipeline->set_rate(rate);
    if (playing)
        pipeline->play();
    replay_ = std::move(pipeline);
    return true;
}

bool ZelVideoEngine::replayed_file_changed() const
{
    return replay_ && !replayed_file_.isEmpty() && !kept_as_opened_ &&
           platform::file_mark(replayed_file_) != replay_->opened_mark();
}

bool ZelVideoEngine::shown_well_within() const
{
    // Beyond the demuxer's reads ahead and the frames that a decoder holds back, and only where the file has grown:
    // a recorder that fills in space it had taken leaves the size as it was.
    const int64_t opened_size = replay_->opened_mark().first;
    const int64_t place = replay_->shown_place();
    return place >= 0 && platform::file_mark(replayed_file_).first > opened_size &&
           place + 1024 * 1024 + opened_size / 100 < opened_size;
}

int ZelVideoEngine::step_in_changed_file(int count)
{
    hold_pictures(true);
    const int result = step_or_open_anew(count);
    hold_pictures(false);
    return result;
}

int ZelVideoEngine::step_or_open_anew(int count)
{
    const double from = replay_->position();
    // Where the frames to come were there at the opening, as the step showed, the replay steps as it is; otherwise it
    // steps from the same frame of the file opened anew.
    std::optional<bool> stepped;
    if (shown_well_within()) {
        stepped = replay_->step(count);
        if (*stepped && shown_well_within())
            return ok;
    }
    if (open_anew_where_written(from) || !stepped)
        return replay_->step(count) ? ok : render_failed;
    return *stepped ? ok : render_failed;
}

int ZelVideoEngine::seek_in_changed_file(double target)
{
    hold_pictures(true);
    const int result = seek_or_open_anew(target);
    hold_pictures(false);
    return result;
}

int ZelVideoEngine::seek_or_open_anew(double target)
{
    const bool found = replay_->seek(target);
    if (found && shown_well_within())
        return ok;
    // Opened anew, the replay shows the target already.
    if (open_anew_where_written(target))
        return ok;
    return found ? ok : render_failed;
}

void ZelVideoEngine::hold_pictures(bool on, bool show_last)
{
    const std::scoped_lock lock(output_mutex_);
    holding_ = on;
    if (on)
        return;
    if (held_ && output_ && show_last)
        output_->publish(held_->first, held_->second);
    held_.reset();
}

void ZelVideoEngine::start_following()
{
    const std::scoped_lock lock(following_mutex_);
    if (following_)
        return;
    following_ = true;
    follower_ = std::thread([this] { follow_playing(); });
}

void ZelVideoEngine::stop_following()
{
    {
        const std::scoped_lock lock(following_mutex_);
        if (!following_)
            return;
        following_ = false;
    }
    following_changed_.notify_all();
    follower_.join();
}

void ZelVideoEngine::follow_playing()
{
    for (;;) {
        {
            std::unique_lock lock(following_mutex_);
            if (following_changed_.wait_for(lock, following_interval, [this] { return !following_; }))
                return;
        }
        // Whoever holds the lock is changing what is played, or ending it, which stops this thread: it looks again
        // later instead of waiting for the lock.
        std::unique_lock engine_lock(mutex_, std::try_to_lock);
        if (engine_lock.owns_lock())
            play_on_in_changed_file();
    }
}

void ZelVideoEngine::play_on_in_changed_file()
{
    if (state_ != running || !replay_ || replay_->is_playing() || !replayed_file_changed())
        return;
    // Where the file could not be opened anew as it stands, it is tried again once it has changed again.
    const std::pair<int64_t, int64_t> mark = platform::file_mark(replayed_file_);
    if (mark == unopened_mark_)
        return;
    // Opened anew at the frame shown, which is not shown again; the frames after it come as they are due.
    hold_pictures(true);
    const bool opened = open_anew_where_written();
    hold_pictures(false, false);
    if (opened) {
        replay_->play();
        return;
    }
    // An opening that a stop, a close or another opening broke off, as it waited for the read through an unwritten
    // tail, tells nothing of the file: it is tried again once playing comes to the end again, changed or not.
    if (leaving_ != 0)
        return;
    unopened_mark_ = mark;
    // Playing goes on with the frames that the replay still holds, the anchor picture that it stopped before too.
    replay_->play_on_as_it_stands(mark);
}
