#pragma once

/// Registers the log file formats without their settings dialogs. Calling it again changes nothing.
void register_log_facilities();
