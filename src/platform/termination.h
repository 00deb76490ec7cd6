#pragma once

#include "platform/descriptor.h"

namespace platform {

/// From this call on, a request to terminate the process (SIGTERM) only makes the returned handle readable.
Handle catch_termination_request();

/// The same for every request that ends a desktop session or comes from the program's terminal: SIGTERM, SIGHUP and
/// SIGINT, but for those that the process was started to ignore. A further request once one has come ends the
/// process at once, as it would have without this call.
Handle catch_session_end_requests();

} // namespace platform
