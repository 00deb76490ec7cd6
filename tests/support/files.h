#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <functional>

namespace test_support {

/// A temporary folder with shorthands for the files in it.
class TempDir : public QTemporaryDir {
public:
    /// Writes a file, and any folders on its way, and returns its absolute path.
    QString write(const QString& name, const QByteArray& content) const;
    QByteArray read(const QString& name) const;
};

/// The whole file. A file that cannot be read fails the test.
QByteArray read_file(const QString& path);

/// Hands `visit` the data cut at every `step`th byte.
void for_each_cut(const QByteArray& data, const std::function<void(const QByteArray&)>& visit, int step = 1);

/// Hands `visit` `count` copies of the data, each with a few bytes changed, removed or repeated. Repeatable.
void for_each_mutation(const QByteArray& data, int count, const std::function<void(const QByteArray&)>& visit);

} // namespace test_support
