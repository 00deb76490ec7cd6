#pragma once

#include "logging/frames/log_file.h"

/// Reads the files of Memorator data loggers. A failed `read_frame` leaves the frame as it was.
class LogFileMemorator : public LogFile {
public:
    /// Only the first generation of these loggers tells the time by timer-overflow records.
    LogFileMemorator(const LogFacility& facility, bool counts_overflow_records)
        : LogFile(facility), counts_overflow_records_(counts_overflow_records)
    {
    }

    LogFileError read_frame(CanFrame& frame) override;

protected:
    LogFileError begin_reading() override;

private:
    CanFrame decode_frame(std::string_view record);
    void set_time_base(uint64_t ticks);

    const bool counts_overflow_records_;
    uint64_t time_base_ = 0; ///< in ticks of 10 µs, of which a record holds the low 16 bits
    uint16_t last_time_ = 0;
};
