#pragma once

#include "logging/frames/blf.h"
#include "logging/frames/log_file.h"

/// Reads the classic CAN messages and error frames of a BLF file; other objects are passed over.
class LogFileBlf : public LogFile {
public:
    using LogFile::LogFile;

    LogFileError read_frame(CanFrame& frame) override;

protected:
    LogFileError begin_reading() override;

private:
    std::optional<Blf> blf_;
};
