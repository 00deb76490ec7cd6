#include "netdb/file_format.h"

#include "base/utf8.h"
#include "netdb/file_io_dbc.h"
#include "netdb/file_io_ldf.h"

#include <QString>

#include <algorithm>

namespace {

std::deque<CANdbFileFormat>& registry()
{
    static std::deque<CANdbFileFormat> formats;
    return formats;
}

} // namespace

std::unique_ptr<CANdbFileIo> CANdbFileFormat::create_io(const std::string& file_name) const
{
    std::unique_ptr<CANdbFileIo> io = factory ? factory() : nullptr;
    if (io)
        io->set_file_name(file_name);
    return io;
}

void CANdbFileFormat::add(CANdbFileFormat format)
{
    if (std::ranges::find(registry(), format.name, &CANdbFileFormat::name) == registry().end())
        registry().push_back(std::move(format));
}

const std::deque<CANdbFileFormat>& CANdbFileFormat::all()
{
    return registry();
}

const CANdbFileFormat* CANdbFileFormat::find_by_extension(std::string_view extension)
{
    const QString wanted = from_utf8(extension);
    for (const CANdbFileFormat& format : registry()) {
        if (wanted.compare(QString::fromStdString(format.extension), Qt::CaseInsensitive) == 0)
            return &format;
    }
    return nullptr;
}

void register_network_database_formats()
{
    CANdbFileFormat::add({.name = "DBC",
                          .filter = "DBC Files",
                          .description = "Description of CAN network traffic in DBC format",
                          .extension = "dbc",
                          .flags = CANdbFileFormat::readable | CANdbFileFormat::writable,
                          .factory = [] { return std::make_unique<CANdbFileIoDbc>(); }});
    CANdbFileFormat::add({.name = "LDF",
                          .filter = "LIN Description Files",
                          .description = "Description of LIN network traffic in LDF format",
                          .extension = "ldf",
                          .flags = CANdbFileFormat::readable,
                          .factory = [] { return std::make_unique<CANdbFileIoLdf>(); }});
}
