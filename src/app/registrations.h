#pragma once

/// Fills every registry of the program. Call it once, after the translator is installed.
void register_everything();
/// Fills only the registry of window types.
void register_window_types();
