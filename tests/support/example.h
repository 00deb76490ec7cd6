#pragma once

#include "support/environment.h"
#include "support/files.h"

#include <QDir>

#include <stdexcept>

namespace test_support {

/// Copies the example into the folder and answers the text of its configuration. Throws when the example is not where
/// the checkout keeps it, so that no figure is taken from an empty configuration.
inline QByteArray copy_example(const TempDir& folder)
{
    const QDir example(beside_programs("../../../examples/demo"));
    if (!example.exists("demo.zel"))
        throw std::runtime_error("no example in " + example.absolutePath().toStdString());
    for (const QString& name : example.entryList(QDir::Files))
        folder.write(name, read_file(example.filePath(name)));
    return folder.read("demo.zel");
}

/// The section of a further trace window, which logs an interface's frames to that file.
inline QByteArray logging_trace(const QByteArray& interface, const QByteArray& facility = "ASCII (Vector)",
                                const QByteArray& file = "frames.asc")
{
    return "[Trace]\nsif=" + interface + "\nlogger=( {facility}\"" + facility + "\" {active}true {filename}\"" + file +
           "\" )\n";
}

} // namespace test_support
