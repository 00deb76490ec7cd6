#pragma once

// How files are named to the version-control programs.

#include <QString>

/// These keep a name from being read as a pattern that takes in other files.
QString literal_git_path(const QString& path);
QString literal_hg_path(const QString& path);
