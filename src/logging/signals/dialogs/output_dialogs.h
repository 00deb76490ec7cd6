#pragma once

/// Registers the measurement file formats together with their options dialogs.
void register_output_formats_with_dialogs();
