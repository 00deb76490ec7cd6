#pragma once

#include "logging/frames/log_file.h"

/// The analyser's own binary log: up to eight data bytes a frame, and times in whole milliseconds.
class LogFileBinary : public LogFile {
public:
    using LogFile::LogFile;
    ~LogFileBinary() override { close(); }

    LogFileError read_frame(CanFrame& frame) override;

protected:
    bool can_append_to(const QString& path) const override;
    void write_header() override;
    bool write_frame(const CanFrame& frame) override;
    void write_trailer() override;
    LogFileError begin_reading() override;

private:
    std::optional<uint32_t> previous_time_ms_;
    uint32_t time_sum_ms_ = 0;
};
