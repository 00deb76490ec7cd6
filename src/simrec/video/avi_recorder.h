#pragma once

#include "simrec/video/av_types.h"

#include <QString>

/// Writes pictures into an AVI file through an encoder, or raw when no compressor is named. The trailer is written by
/// `finish` or the destructor.
class ZelAviRecorder {
public:
    ZelAviRecorder() = default;
    ~ZelAviRecorder() { finish(); }
    ZelAviRecorder(const ZelAviRecorder&) = delete;
    ZelAviRecorder& operator=(const ZelAviRecorder&) = delete;

    /// False, with the reason in `error`, when the encoder or the file cannot be opened.
    bool open(const QString& file_name, const QString& compressor, int width, int height, double frames_per_second,
              QString& error);
    /// `index` is the picture's place in frame periods since the start; it is moved up when it would not grow.
    bool write(const AVFrame& frame, int64_t index);
    /// Writes the trailer and closes the file. False when the file could not be completed, as on a full disk; true
    /// also when nothing was open.
    bool finish();

private:
    bool send(const AVFrame* frame);

    av::Output output_;
    av::Codec encoder_;
    AVStream* stream_ = nullptr;
    av::FrameConverter converter_;
    av::Packet packet_ = av::make_packet();
    int64_t last_index_ = -1;
    bool header_written_ = false;
};
