#include "simrec/video/fill_scan.h"

#include "support/files.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

using av::FillScan;

// Data, a run of zeros, more data and the tail: the read finds the end of the later data, and a reader that opens the
// file afterwards, as the count of the frames' stamps does, has it at once unless the file was written since.
TEST(FillScan, FindsTheLastDataAndKeepsThemForTheFileAsItIs)
{
    constexpr int64_t megabyte = 1024 * 1024;
    const test_support::TempDir folder;
    const QByteArray data(2 * megabyte, 'x');
    const QByteArray run(8 * megabyte, '\0');
    const QByteArray later(64 * 1024, 'y');
    const QString path = folder.write("tailed", data + run + later + run);
    const int64_t size = 2 * run.size() + data.size() + later.size();
    const int64_t later_end = data.size() + run.size() + later.size();
    {
        const std::shared_ptr<FillScan> scan = FillScan::shared(path, data.size(), size, '\0');
        EXPECT_EQ(FillScan::shared(path, data.size(), size, '\0'), scan);
        EXPECT_EQ(scan->await_data_end(std::chrono::seconds(20)), later_end);
    }
    EXPECT_EQ(FillScan::shared(path, data.size(), size, '\0')->data_end(), later_end);

    // The later data wiped out, and the file's time moved on as writing it does
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(data.size() + run.size()));
        ASSERT_EQ(file.write(QByteArray(later.size(), '\0')), later.size());
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(FillScan::shared(path, data.size(), size, '\0')->await_data_end(std::chrono::seconds(20)), data.size());
}
