#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

/// A reader of outside files, as the fuzzer drives it.
struct FuzzedReader {
    /// Reads a file, and uses the result as the program would.
    using Read = std::function<void(const QString& path)>;

    QString name; ///< also the extension of the file that it is given
    Read read;
    /// Makes the sound files that the fuzzer starts from.
    std::function<std::vector<QByteArray>()> seeds;
};

std::vector<FuzzedReader> fuzzed_readers();

/// Ends the run like a crash, so that the fuzzer keeps the input.
void require(bool holds, const char* expectation);

/// Replaces the file, or ends the run.
void write_file(const QString& path, const QByteArray& content);
