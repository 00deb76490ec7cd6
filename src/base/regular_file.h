#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// All of a file, or nothing when it cannot be read to its end. Devices and pipes are refused: they might never end.
std::optional<QByteArray> read_regular_file(const QString& path);
