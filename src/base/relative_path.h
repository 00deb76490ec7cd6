#pragma once

#include <QString>

/// The path as seen from the current directory, or unchanged where `make_relative_path` finds no relative form.
QString relative_to_current_directory(const QString& path);
