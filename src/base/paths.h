#pragma once

#include <QString>

#include <cstdio>
#include <memory>

class QFileInfo;

/// Rewrites an absolute `file` relative to the directory and answers 1. Answers 0 for a file that is relative
/// already, and -1, changing nothing, when the two paths do not even share their first directory.
int make_relative_path(const QString& base_directory, QFileInfo& file);

/// The path with another extension, given without its dot.
QString replace_extension(const QString& path, const QString& extension);

/// A path as stored in a file, which may have been written on Windows: its backslashes become "/" unless a file of
/// exactly that name exists.
QString native_stored_path(const QString& stored);

/// The directory of the running program. Works before the Qt application exists.
QString application_directory();

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

/// `fopen` for a UTF-8 name. Who wrote to the file closes it with `std::fclose(file.release())` and checks that.
FilePointer utf8_fopen(const char* name, const char* mode);
