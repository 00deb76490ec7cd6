#pragma once

#include <QString>

namespace platform {

/// The absolute path of the running program.
QString program_path();

/// The operating system's name and kernel version, for the user to read.
QString os_text();

} // namespace platform
