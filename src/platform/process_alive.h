#pragma once

#include <QtGlobal>

namespace platform {

/// Whether a process with that id runs on this machine, as one of another user's does.
bool process_alive(qint64 id);

} // namespace platform
