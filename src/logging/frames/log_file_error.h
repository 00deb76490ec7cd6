#pragma once

/// The result of an operation on a log file. The numbers appear in messages.
enum class LogFileError {
    Success = 0,
    NotImplemented = -1,
    NoFilename = -2,
    WriteError = -3,
    ReadError = -4,
    FileNotFound = -5,
    UnableToOpenFile = -6,
    LimitReached = -7,
    Failure = -8,
    EndOfFile = -9,
    // After one of the following, reading may go on behind the faulty record.
    InvalidTimestamp = -10,
    InvalidFlags = -11,
    InvalidId = -12,
    InvalidData = -13,
    InvalidDlc = -14,
    IdLookupError = -15,
    InvalidContents = -16,
    LogFormatError = -17,
};

const char* log_file_error_text(LogFileError error);
