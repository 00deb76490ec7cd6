#pragma once

#include <QDateTime>
#include <QString>

// For the file names that an interface keeps in its configuration.

/// Invalid when there is no such file.
QDateTime modification_time(const QString& stored_path);

/// The path by which a file that was named relative to the old directory is found from the new one: relative if
/// possible, else absolute. An empty or absolute path stays as it is.
QString rebase_path(const QString& stored_path, const QString& old_directory, const QString& new_directory);
