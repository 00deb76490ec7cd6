#include "simrec/video/zero_tail.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <string>

// Data of any length, with zero bytes of their own at their end and within, before tails of zeros shorter and longer
// than the blocks read: the tail begins after the last byte that is not zero.
TEST(ZeroTail, BeginsAfterTheLastByteThatIsNotZero)
{
    const struct {
        int data;
        int zeros;
    } files[] = {{0, 0},      {1, 0},           {5000, 0},    {0, 10},       {0, 100000},       {1, 1},
                 {1, 4095},   {1, 4096},        {4095, 4097}, {4096, 12289}, {100000, 1 << 20}, {3, 3 << 20},
                 {777777, 5}, {123457, 9 << 20}};
    for (const auto& file : files) {
        SCOPED_TRACE(std::to_string(file.data) + " bytes of data, " + std::to_string(file.zeros) + " zeros");
        QByteArray content(file.data, '\x5a');
        // Zeros among the data, and a data byte alone at their end.
        for (int at = 0; at + 2 < file.data; at += 4096 * 3 + 7)
            content[at] = content[at + 1] = '\0';
        if (file.data > 1)
            content[file.data - 2] = '\0';
        content.append(QByteArray(file.zeros, '\0'));
        QBuffer buffer(&content);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_EQ(zero_tail_start(buffer), file.data);
    }
}
