#include "can/providers/library_providers.h"

#include "can/can_log.h"

CANhwLibraryProvider::CANhwLibraryProvider(QString short_name, QString title, const QString& library_name)
    : CANhwProvider(std::move(short_name), std::move(title)), library_name_(library_name)
{
}

void CANhwLibraryProvider::initialize_driver()
{
    auto library = std::make_unique<QLibrary>(library_name_);
    if (library->load())
        library_ = std::move(library);
    qCDebug(can_log, "%s: library '%s' %s", qUtf8Printable(short_name()), qUtf8Printable(library_name_),
            library_ ? "found" : "not found");
}

void CANhwLibraryProvider::deinitialize_driver()
{
    if (const auto library = std::move(library_))
        library->unload();
}

CANhwProvider::OpenResult CANhwLibraryProvider::create_channel(const CanChannelInfo& /*channel*/,
                                                               const CanSettings& /*settings*/)
{
    return {.status = CanHwStatus::ErrorChannelNotFound};
}
