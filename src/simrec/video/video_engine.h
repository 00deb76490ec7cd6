#pragma once

#include "simrec/video/video_clock.h"
#include "simrec/video/video_counters.h"

#include <QString>
#include <QStringList>

#include <QImage>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

class ZelLivePipeline;
class ZelReplayPipeline;
class ZelVideoOutput;

/// One video stream: replays a file, shows a live source, records it into an AVI file or keeps its newest frame for
/// a still picture. Pictures go to a `ZelVideoOutput`.
///
/// The settings are stored until an open reads them. Any thread may call any operation; they take turns inside.
/// `getTime` takes no lock. Operations answer 0 or one of the codes below.
class ZelVideoEngine {
public:
    enum Result : int {
        ok = 0,
        not_visible = 1, ///< the picture could not be shown
        no_file_name = 2,
        no_device = 3,      ///< no capture device of that name
        missing_object = 4, ///< nothing is open that could do it
        render_failed = 5,  ///< the file or the device cannot be read or written, or the operation failed
        filter_failed = 6,
        no_video_widget = 8,
        no_video_stream = 9, ///< the file holds no pictures
        cannot_step = 10,
        wrong_mode = 11, ///< stepping outside replay, or a still picture without one
        wrong_state = 12,
    };
    enum Mode { none = 0, replay = 1, live_preview = 2, live_capture = 3 };
    enum State { not_set_up = 0, running = 1, paused = 2, stopped = 3 };

    explicit ZelVideoEngine(std::shared_ptr<ZelVideoClock> clock = ZelVideoClock::system());
    ~ZelVideoEngine();
    ZelVideoEngine(const ZelVideoEngine&) = delete;
    ZelVideoEngine& operator=(const ZelVideoEngine&) = delete;

    // Settings

    /// Null for none. While capturing or grabbing, a new output takes over at once.
    void setVideoWidget(ZelVideoOutput* output);
    void setFileName(const QString& name);
    /// Empty means the first device.
    void setDeviceName(const QString& name);
    /// Empty means no compression.
    void setCompressorName(const QString& name);

    // Opening; each ends in the state `stopped` on success.

    int openReplay();
    /// Records the device into the file while running.
    int openCapture();
    /// Keeps the device's newest frame while running.
    int openGrabber();
    /// Shows the device only.
    int openCapturePreview();

    // Transport

    int start();
    /// Ending a recording whose file could not be completed, as on a full disk, answers `render_failed`; so does a
    /// close that ends it.
    int stop();
    int pause();
    int close();
    int stepOneFrame();
    int stepFrames(int count);
    int setPositionAbs(double seconds);
    int setPositionRel(double seconds);
    int setRate(double rate);
    int adjustRate(double delta);
    int toggleFullScreen();
    /// Saves the grabber's newest frame as a JPEG file.
    int grabSample(const QString& file_name);
    /// Media time in seconds, delivered and dropped frames. Takes no lock.
    int getTime(double* seconds, int* frames, int* dropped_frames) const;
    int resizeVideoWindow(int width, int height);

    Mode mode() const;
    State state() const;
    /// What the libraries said where the live source stopped delivering pictures during the latest run, before that
    /// was stopped, as a camera unplugged; empty where it delivered. Kept until the next start, open or close.
    QString source_end() const;

    /// The card names of the capture devices, and the test picture when it is enabled.
    static QStringList captureDevices();
    static QStringList videoCompressors();

    /// The replay stays on the file as its opening found it, as where the user chose not to reload a file changed
    /// since: playing, steps and seeks no longer open it anew to reach what has been written since, until the next
    /// `openReplay`.
    void keep_file_as_opened();

private:
    int open_live(int kind);
    int start_locked();
    /// `showing_start`: the caller, counted as leaving, stays on the replay, which shows its first frame again; a
    /// close or an opening that releases it right after does not wait for that.
    int stop_locked(bool showing_start = false);
    int pause_locked();
    void release();
    int step_locked(int count, bool from_stopped);
    int seek_locked(double seconds, bool relative);
    void show(const QImage& frame, double time);
    void clear_picture();
    /// Where the file replayed has been written since its replay opened it, as a recording still going on: opens it
    /// anew at the frame shown, or at `at` seconds, so that the frames written since are known, playing on where it
    /// played. False where the file is as it was or cannot be opened anew; the replay then goes on as before.
    bool open_anew_where_written(std::optional<double> at = std::nullopt);
    /// The file replayed has been written since its replay opened it.
    bool replayed_file_changed() const;
    /// The frame shown lies well before where the file ended when its replay opened it: the frames next to it were
    /// all there, and the replay knows them as a file written whole.
    bool shown_well_within() const;
    int step_in_changed_file(int count);
    int seek_in_changed_file(double target);
    int step_or_open_anew(int count);
    int seek_or_open_anew(double target);
    /// While on, the pictures that the replays show are kept back, the last of them shown once it ends: a step or a
    /// seek that tries the replay as it is before it opens the file anew shows only the frame it ends at. Without
    /// `show_last`, the last is not shown either.
    void hold_pictures(bool on, bool show_last = true);
    /// While replaying runs, a thread looks at whether playing has come to the end of what the replay knows of a file
    /// that has been written since: it then opens the file anew at the frame shown and plays on.
    void start_following();
    void stop_following();
    void follow_playing();
    /// Where playing has ended before the frames written since the replay opened the file, it goes on with them.
    void play_on_in_changed_file();
    /// A copy of one of the names, taken under their lock.
    QString named(const QString& name) const;

    const std::shared_ptr<ZelVideoClock> clock_;
    mutable std::recursive_mutex mutex_;
    Mode mode_ = none;
    State state_ = not_set_up;
    /// The names are set beside what the engine does under its lock, as while a seek waits.
    mutable std::mutex names_mutex_;
    QString file_name_;
    QString device_name_;
    QString compressor_name_;
    ZelVideoCounters counters_;

    std::mutex output_mutex_;
    ZelVideoOutput* output_ = nullptr;
    bool holding_ = false;
    std::optional<std::pair<QImage, double>> held_;

    std::mutex following_mutex_;
    std::condition_variable following_changed_;
    bool following_ = false;
    std::thread follower_;

    std::unique_ptr<ZelReplayPipeline> replay_;
    /// The file that the replay opened; how it was then, its pipeline tells.
    QString replayed_file_;
    /// The file as it was where playing that had come to its end could not open it anew.
    std::pair<int64_t, int64_t> unopened_mark_{-1, -1};
    /// What has been written since the replay opened the file is not to be followed.
    bool kept_as_opened_ = false;
    std::unique_ptr<ZelLivePipeline> live_;
    /// Calls that end what is played, above 0 from before they take the lock: the replay's reads then give up any
    /// wait for the read through an unwritten tail, so that the lock comes free at once.
    std::atomic<int> leaving_ = 0;
};
