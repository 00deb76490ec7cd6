#pragma once

/// Registers the log file formats together with their settings dialogs.
void register_log_facilities_with_dialogs();
