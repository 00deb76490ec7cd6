#pragma once

#include "interfaces/startup_options.h"

#include <QStringList>

#include <cstdint>

class ZelRecentList;

/// What the analyser's arguments ask for.
struct ZelCommandLine {
    ZelStartupOptions runtime;
    bool minimized = false;     ///< "-minimized"
    bool no_splash = false;     ///< "-nosplash"
    bool no_disclaimer = false; ///< "-nodisclaimer"
    bool start = false;         ///< "-start", "-startdelayed"
    int start_delay = 0;        ///< "-startdelayed", in seconds
    bool no_reopen = false;     ///< "-noreopen"
    bool service = false;       ///< "-service"
    QString language;           ///< "-lang"
    QString file;               ///< the first argument that is no option, as it was given
};

/// `arguments` are those after the program's name.
ZelCommandLine parse_command_line(const QStringList& arguments);

/// Busy waiting needs a processor to spare; where there is one, it takes the place of the timer events.
void settle_timer_options(ZelStartupOptions& options, uint32_t process_affinity_mask);

/// "default.zel" beside the program, where one lies or can be saved. An installed program's folder is not the user's
/// to write, so then it is the one in the user's own folder, which is made if need be.
QString default_configuration_file(const QString& program_directory, const QString& user_directory);

/// The file named on the command line, with or without its extension; else the one used last; else the default.
/// One that exists becomes the most recent. "-noreopen" leaves only the first choice.
QString choose_configuration_file(const ZelCommandLine& command_line, ZelRecentList& recent,
                                  const QString& program_directory, const QString& user_directory);
