#include "logging/frames/log_facility.h"

#include "config/config_group.h"
#include "logging/frames/log_file.h"

#include <algorithm>

namespace {

std::deque<LogFacility>& registry()
{
    static std::deque<LogFacility> facilities;
    return facilities;
}

LogFacility* entry_named(const QString& name)
{
    const auto found = std::ranges::find(registry(), name, &LogFacility::name);
    return found != registry().end() ? &*found : nullptr;
}

} // namespace

void LogFacility::register_facility(LogFacility facility)
{
    if (!find(facility.name))
        registry().push_back(std::move(facility));
}

void LogFacility::set_parameters_editor(const QString& name, ParametersEditor editor)
{
    if (LogFacility* facility = entry_named(name))
        facility->parameters_editor = editor;
}

const std::deque<LogFacility>& LogFacility::all()
{
    return registry();
}

const LogFacility* LogFacility::find(const QString& name)
{
    return entry_named(name);
}

const LogFacility* LogFacility::find_by_extension(const QString& extension)
{
    for (const LogFacility& facility : all()) {
        if (!extension.isEmpty() && facility.extension.compare(extension, Qt::CaseInsensitive) == 0)
            return &facility;
    }
    return nullptr;
}

std::unique_ptr<LogFile> LogFacility::create_by_name(const QString& name)
{
    const LogFacility* facility = find(name);
    return facility && facility->factory ? facility->factory(*facility) : nullptr;
}

std::unique_ptr<LogFile> LogFacility::create_from_configuration(const PnxConfigGroup& group)
{
    auto logger = create_by_name(group.read_string("facility"));
    if (logger)
        logger->read_configuration(group);
    return logger;
}
