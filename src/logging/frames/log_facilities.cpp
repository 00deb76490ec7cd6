#include "logging/frames/log_facilities.h"

#include "logging/frames/log_facility.h"
#include "logging/frames/log_file_ascii.h"
#include "logging/frames/log_file_binary.h"
#include "logging/frames/log_file_blf.h"
#include "logging/frames/log_file_mdf.h"
#include "logging/frames/log_file_memorator.h"
#include "logging/frames/log_file_vector_ascii.h"

namespace {

template <class Format, auto... arguments>
std::unique_ptr<LogFile> create(const LogFacility& facility)
{
    return std::make_unique<Format>(facility, arguments...);
}

} // namespace

void register_log_facilities()
{
    using enum LogFacility::Flag;
    const LogFacility facilities[] = {
        {LogFileAscii::facility_name, "Logging of CAN messages in ASCII format", "txt",
         readable | writable | with_settings, create<LogFileAscii>},
        {"ZEL-BINARY", "Logging of CAN messages in simple binary format", "zbl", readable | writable,
         create<LogFileBinary>},
        {"Vector BLF", "Logging of Vector BLF Format", "blf", readable, create<LogFileBlf>},
        {"Binary (mdf)", "Logging of CAN messages in binary format", "log", readable | writable, create<LogFileMdf>},
        {LogFileVectorAscii::facility_name, "Logging of CAN messages in Vector ASCII format", "asc",
         readable | writable | with_settings, create<LogFileVectorAscii>},
        {"Memorator", "Logging of CAN messages in binary Kvaser Memorator format", "kme", readable,
         create<LogFileMemorator, true>},
        {"Memorator2", "Logging of CAN messages in binary Kvaser Memorator2 format", "kme25", readable,
         create<LogFileMemorator, false>},
    };
    for (const LogFacility& facility : facilities)
        LogFacility::register_facility(facility);
}
