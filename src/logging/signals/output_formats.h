#pragma once

/// Registers the measurement file formats without their options dialogs. Calling it again changes nothing.
void register_output_formats();
