#pragma once

#include <QString>

namespace platform {

/// The absolute path of the running program.
QString program_path();

/// The operating system's name and kernel version, for the user to read.
QString os_text();

/// The login name of the user; empty when it cannot be had.
QString get_user_name();

} // namespace platform
