#include "simrec/video/zero_tail.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <string>

// Data of any length, with bytes of the fill of their own at their end and within, before tails of zeros or of 0xFF
// bytes shorter and longer than the blocks read: the tail begins after the last byte that is not the fill.
TEST(ZeroTail, BeginsAfterTheLastByteThatIsNotZero)
{
    const struct {
        int data;
        int zeros;
    } files[] = {{0, 0},      {1, 0},           {5000, 0},    {0, 10},       {0, 100000},       {1, 1},
                 {1, 4095},   {1, 4096},        {4095, 4097}, {4096, 12289}, {100000, 1 << 20}, {3, 3 << 20},
                 {777777, 5}, {123457, 9 << 20}};
    for (const char fill : {'\0', '\xff'}) {
        for (const auto& file : files) {
            SCOPED_TRACE(std::to_string(file.data) + " bytes of data, " + std::to_string(file.zeros) + " of " +
                         std::to_string(int(uint8_t(fill))));
            QByteArray content(file.data, '\x5a');
            // The fill among the data, and a data byte alone at their end.
            for (int at = 0; at + 2 < file.data; at += 4096 * 3 + 7)
                content[at] = content[at + 1] = fill;
            if (file.data > 1)
                content[file.data - 2] = fill;
            content.append(QByteArray(file.zeros, fill));
            QBuffer buffer(&content);
            ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
            EXPECT_EQ(unwritten_tail_start(buffer), file.data);
            if (fill == 0) {
                EXPECT_EQ(zero_tail_start(buffer), file.data);
            }
        }
    }
}
