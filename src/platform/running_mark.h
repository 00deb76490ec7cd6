#pragma once

#include "platform/descriptor.h"

#include <QString>

namespace platform {

/// Tells other programs that this one runs, for as long as the answer lives: it holds a shared lock on the file of
/// that name in the user's runtime directory, so `flock -n` on it fails. Any number of processes may hold it.
Descriptor hold_running_mark(const QString& name);

} // namespace platform
