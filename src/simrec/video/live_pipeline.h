#pragma once

#include "simrec/video/av_types.h"
#include "simrec/video/video_clock.h"
#include "simrec/video/video_counters.h"
#include "simrec/video/video_sources.h"

#include <QImage>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

class ZelAviRecorder;

/// Shows a live source and, while it runs, records it into an AVI file or keeps its newest frame for a still picture.
/// One thread reads and decodes the source, at the pace of its time stamps.
///
/// The operations are called by one thread at a time.
class ZelLivePipeline {
public:
    using Show = std::function<void(const QImage& frame, double time)>;

    enum class Kind { preview, capture, grabber };
    /// 0 or the engine's result code.
    enum Result { done = 0, failed = 5 };

    ZelLivePipeline(std::shared_ptr<ZelVideoClock> clock, ZelVideoCounters& counters, Show show);
    ~ZelLivePipeline();
    ZelLivePipeline(const ZelLivePipeline&) = delete;
    ZelLivePipeline& operator=(const ZelLivePipeline&) = delete;

    /// Opens the source; for capture also the file, with a compressor or none.
    int open(const ZelVideoSource& source, Kind kind, const QString& file_name = {}, const QString& compressor = {});

    /// Reads the source from its present picture on. A capture that was stopped starts its file anew. A source that
    /// has stopped delivering is opened anew: a recording that was not stopped goes on after its last picture.
    int start();
    /// While paused, nothing is shown, recorded or counted.
    void set_paused(bool paused) { paused_ = paused; }
    /// Ends the thread and completes the file: `failed` where the file could not be completed.
    int stop();
    /// False also once the source has stopped delivering.
    bool is_running() const { return reading_; }
    /// What the libraries said where the source stopped delivering since the latest start; empty while it delivers.
    /// Kept past the stop, until the next start.
    QString source_end() const;

    /// The newest frame of a grabber; null before the first one.
    QImage newest_frame() const;

private:
    /// The libraries' question whether a read or an opening is to give up.
    static int interrupted(void* pipeline);
    int open_source();
    /// For a capture without a file open: opens it.
    int open_recorder();
    void run();
    bool read_frame(AVFrame& frame);
    void wait_before_reading_again();
    void end_source(int error);
    void send(const AVPacket& packet);
    void handle(const AVFrame& frame);
    /// False when the thread is to end first.
    bool wait_until(double clock_time);

    const std::shared_ptr<ZelVideoClock> clock_;
    ZelVideoCounters& counters_;
    const Show show_;

    Kind kind_ = Kind::preview;
    ZelVideoSource source_;
    QString file_name_;
    QString compressor_;
    av::Input input_;
    av::Codec decoder_;
    AVStream* stream_ = nullptr;
    double frames_per_second_ = 25.0;
    av::ImageConverter converter_;
    std::unique_ptr<ZelAviRecorder> recorder_;

    double first_time_ = 0.0;
    double first_clock_ = 0.0;
    bool has_first_ = false;
    /// Where the run's pictures begin in the recording's time: after the last picture of a source opened anew.
    double run_start_ = 0.0;

    std::atomic<bool> paused_ = false;
    std::atomic<bool> stopping_ = false;
    /// The clock's time at which opening the source gives up waiting for its pictures; none while it is open.
    std::atomic<double> give_up_at_ = std::numeric_limits<double>::infinity();
    std::atomic<bool> reading_ = false;
    mutable std::mutex end_mutex_;
    QString end_;
    std::mutex wait_mutex_;
    std::condition_variable wake_;
    mutable std::mutex frame_mutex_;
    QImage newest_;
    std::thread thread_;
};
