#pragma once

#include <QStringList>

class TvaMain;

constexpr const char* settings_file_name = "tva.ini";

/// Reads the settings from the current directory if they are there, and else from the home directory.
void read_editor_settings();

/// Opens files and wildcard patterns; "+25" moves the text opened last to that line. Without arguments the last
/// session comes back.
void open_arguments(TvaMain& window, const QStringList& arguments);
