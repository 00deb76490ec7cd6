/*
 * Tries two file names in turn and returns the first library that loads, preferring the copy
 * beside the program.
 */
#include "targets/device_library.h"

#include "base/paths.h"

#include <QDir>

std::unique_ptr<QLibrary> load_device_library(const QString& name)
{
    for (const QString& file : {QDir(application_directory()).filePath("lib" + name + ".so"), name}) {
        auto library = std::make_unique<QLibrary>(file);
        if (library->load())
            return library;
    }
    return nullptr;
}
