#include "app/command_line.h"

#include "base/number_text.h"
#include "base/recent_list.h"
#include "config/config.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>

namespace {

constexpr auto default_file_name = "default.zel";

/// The smallest affinity mask that names two processors.
constexpr uint32_t two_processors = 0b11;

/// The number that a text begins with; 0 for none, and for a negative one.
int leading_count(const QString& text)
{
    return std::max(leading_int(text.toStdString()), 0);
}

QString resolve_file_argument(const QString& argument)
{
    for (const QString& name : {argument, QString(argument + ".zel")}) {
        const QFileInfo file(name);
        if (file.isFile() && file.isReadable())
            return file.absoluteFilePath();
    }
    return argument;
}

} // namespace

ZelCommandLine parse_command_line(const QStringList& arguments)
{
    ZelCommandLine result;
    const std::map<QString, bool*> switches{
        {"-nort", &result.runtime.no_realtime},
        {"-nice", &result.runtime.nice},
        {"-nomarvolin", &result.runtime.no_timebase},
        {"-use_timerevents", &result.runtime.use_timer_events},
        {"-use_timercpu", &result.runtime.use_timer_cpu},
        {"-minimized", &result.minimized},
        {"-nosplash", &result.no_splash},
        {"-nodisclaimer", &result.no_disclaimer},
        {"-start", &result.start},
        {"-noreopen", &result.no_reopen},
        {"-service", &result.service},
    };

    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool has_value = i + 1 < arguments.size();
        if (const auto found = switches.find(argument); found != switches.end()) {
            *found->second = true;
        } else if (argument == "-startdelayed" && has_value) {
            result.start = true;
            result.start_delay = leading_count(arguments[++i]);
        } else if (argument == "-lang" && has_value) {
            result.language = arguments[++i];
        } else if (result.file.isEmpty()) {
            result.file = argument;
        }
    }
    return result;
}

void settle_timer_options(ZelStartupOptions& options, uint32_t process_affinity_mask)
{
    if (!options.use_timer_cpu)
        return;
    if (process_affinity_mask < two_processors) {
        pnx_debug("Disable flag 'use_timercpu' because it requires a SMP or hyperthreading system");
        options.use_timer_cpu = false;
    } else {
        options.use_timer_events = false;
    }
}

QString default_configuration_file(const QString& program_directory, const QString& user_directory)
{
    const QString beside_program = QDir(program_directory).filePath(default_file_name);
    if (QFileInfo::exists(beside_program) || QFileInfo(program_directory).isWritable())
        return beside_program;
    QDir().mkpath(user_directory);
    return QDir(user_directory).filePath(default_file_name);
}

QString choose_configuration_file(const ZelCommandLine& command_line, ZelRecentList& recent,
                                  const QString& program_directory, const QString& user_directory)
{
    QString name = command_line.file.isEmpty() ? QString() : resolve_file_argument(command_line.file);
    if (command_line.no_reopen)
        return name;

    if (name.isEmpty())
        name = recent.at(0);
    if (name.isEmpty())
        name = default_configuration_file(program_directory, user_directory);
    if (QFileInfo::exists(name))
        recent.add(name);
    return name;
}
