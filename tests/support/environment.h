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
