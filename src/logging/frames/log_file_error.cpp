/*
 * Turns a LogFileError into its text by using the negated value as an index, so EndOfFile, -9,
 * picks entry 9; the table must therefore keep the order of the enum.
 */
#include "logging/frames/log_file_error.h"

#include <array>

const char* log_file_error_text(LogFileError error)
{
    static constexpr std::array texts{
        "Success",          "NotImplemented", "NoFilename", "WriteError",    "ReadError",        "FileNotFound",
        "UnableToOpenFile", "LimitReached",   "Failure",    "EndOfFile",     "InvalidTimestamp", "InvalidFlags",
        "InvalidId",        "InvalidData",    "InvalidDlc", "IdLookupError", "InvalidContents",  "LogFormatError8",
    };
    const auto index = std::size_t(-static_cast<long long>(error));
    return index < texts.size() ? texts[index] : "Unkonwn";
}
