#pragma once

#include <QLibrary>

#include <memory>

/// Loads a device maker's library "lib<name>.so" from the program's folder, or else through the loader's search.
/// Null when neither has it.
std::unique_ptr<QLibrary> load_device_library(const QString& name);
