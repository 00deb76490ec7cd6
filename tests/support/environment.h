#pragma once

#include "support/files.h"

#include <QString>

#include <memory>

class QApplication;

namespace test_support {

/// What every test and benchmark runs in: an offscreen Qt application with a home and XDG directories of its own.
class Environment {
public:
    Environment(int& argc, char** argv);
    ~Environment();

    /// The cache folder of the user who started the program (`$XDG_CACHE_HOME`, else `~/.cache`), from before the
    /// environment set its own: for what is slow to make and the same at every run, as a benchmark's videos.
    static QString users_cache_folder();

private:
    TempDir home_;
    std::unique_ptr<QApplication> application_;
};

/// The absolute path of a name relative to the folder that holds the built programs.
QString beside_programs(const QString& relative_path);

/// While it lives, the C library, Qt and child processes use a German locale with a decimal comma.
class CommaLocale {
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
};

/// While it lives, writing a file beyond `bytes` fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long former_limit_;
};

} // namespace test_support
