#pragma once

#include "logging/frames/log_file.h"

/// A log that MDF tools open as a table of 15 channels: up to eight data bytes a frame, and times in units of 10 µs.
/// A failed `read_frame` leaves the frame as it was.
class LogFileMdf : public LogFile {
public:
    using LogFile::LogFile;
    ~LogFileMdf() override { close(); }

    LogFileError read_frame(CanFrame& frame) override;

protected:
    bool can_append_to(const QString& path) const override;
    void write_header() override;
    bool write_frame(const CanFrame& frame) override;
    void write_trailer() override;
    LogFileError begin_reading() override;
};
