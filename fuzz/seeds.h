#pragma once

// Sound files for the fuzzer to start from.

#include <QStringList>

#include <vector>

struct LogFacility;

/// A file of the checkout. One whose name ends in ".hex" gives the bytes that its digits stand for.
QByteArray source_file(const QString& path);
/// The same for paths with wildcards in their last part.
std::vector<QByteArray> source_files(const QStringList& patterns);

/// What the format writes, if it can write, and its files in fuzz/seeds/.
std::vector<QByteArray> log_seeds(const LogFacility& facility);
std::vector<QByteArray> flash_container_seeds();
