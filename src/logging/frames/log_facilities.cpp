#include "logging/frames/log_facilities.h"

#include "logging/frames/log_facility.h"
#include "logging/frames/log_file_binary.h"

void register_log_facilities()
{
    LogFacility::register_facility({
        .name = "ZEL-BINARY",
        .title = "Logging of CAN messages in simple binary format",
        .extension = "zbl",
        .flags = LogFacility::readable | LogFacility::writable | LogFacility::binary,
        .factory = [](const LogFacility& f) -> std::unique_ptr<LogFile> { return std::make_unique<LogFileBinary>(f); },
    });
}
