#include "support/files.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <random>

namespace test_support {

QString TempDir::write(const QString& name, const QByteArray& content) const
{
    QFile file(QDir(path()).filePath(name));
    QDir().mkpath(QFileInfo(file).path());
    // Overwritten and then cut: emptying a file first makes ext4 wait for the disk, and some tests write thousands.
    const bool written = file.open(QFile::ReadWrite) && file.write(content) == content.size();
    EXPECT_TRUE(written && file.resize(content.size())) << qPrintable(name);
    return file.fileName();
}

QByteArray TempDir::read(const QString& name) const
{
    return read_file(filePath(name));
}

QByteArray read_file(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QFile::ReadOnly)) << qPrintable(path);
    return file.readAll();
}

void for_each_cut(const QByteArray& data, const std::function<void(const QByteArray&)>& visit, int step)
{
    for (int size = 0; size < data.size(); size += step)
        visit(data.left(size));
}

void for_each_mutation(const QByteArray& data, int count, const std::function<void(const QByteArray&)>& visit)
{
    std::mt19937 random(1);
    const auto below = [&](int limit) { return int(random() % unsigned(limit)); };
    for (int round = 0; round < count; ++round) {
        QByteArray mutated = data;
        for (int edits = 1 + below(4); edits > 0 && !mutated.isEmpty(); --edits) {
            const int at = below(mutated.size());
            switch (below(4)) {
            case 0: mutated[at] = char(below(256)); break;
            case 1: mutated[at] = data[below(data.size())]; break;
            case 2: mutated.remove(at, 1 + below(8)); break;
            default: mutated.insert(at, data.mid(below(data.size()), 1 + below(16))); break;
            }
        }
        visit(mutated);
    }
}

} // namespace test_support
