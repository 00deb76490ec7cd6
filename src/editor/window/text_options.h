#pragma once

#include "editor/view/editor_io.h"

#include <array>

/// A switch that each text has for itself. It starts as the settings say and is flipped in the Options menu.
struct TextOption {
    const char* label;
    const char* key;
    bool fallback;
    bool (TvaEditorIO::*get)() const;
    void (TvaEditorIO::*set)(bool);
};

/// In the order of the menu.
inline constexpr std::array text_options{
    TextOption{QT_TRANSLATE_NOOP("TvaMain", "Display Line Numbers"), "display_line_numbers", false,
               &TvaEditorIO::display_line_numbers, &TvaEditorIO::set_display_line_numbers},
    TextOption{QT_TRANSLATE_NOOP("TvaMain", "Display Tabs"), "display_tabs", true, &TvaEditorIO::display_tabs,
               &TvaEditorIO::set_display_tabs},
    TextOption{QT_TRANSLATE_NOOP("TvaMain", "Peristent Selection"), "persistent_selection", false,
               &TvaEditorIO::persistent_selection, &TvaEditorIO::set_persistent_selection},
    TextOption{QT_TRANSLATE_NOOP("TvaMain", "Stream Selection"), "stream_selection", false,
               &TvaEditorIO::stream_selection, &TvaEditorIO::set_stream_selection},
    TextOption{QT_TRANSLATE_NOOP("TvaMain", "Crosshair"), "display_crosshair", false, &TvaEditorIO::display_crosshair,
               &TvaEditorIO::set_display_crosshair},
    TextOption{QT_TRANSLATE_NOOP("TvaMain", "Shaded Lines"), "display_shaded_lines", false,
               &TvaEditorIO::display_shaded_lines, &TvaEditorIO::set_display_shaded_lines},
};
