#include "base/byte_order.h"
#include "logs.h"
#include "support/programs.h"

namespace log_test {
namespace {

using BinaryLogs = LogTest;

const std::vector<uint8_t> sixteen_bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

/// Overflow, frames whose time wraps, a time base, a foreign record, a remote frame, an over-long frame, the end.
const QByteArray memorator_file = QByteArray::fromHex("02 00 00000000 0000000000000000 0000"
                                                      "01 02 23010000 1122330000000000 e8fd"
                                                      "01 00 00080080 0000000000000000 f501"
                                                      "06 04 00030000 0000000000000000 0000"
                                                      "09 00 00000000 0000000000000000 0000"
                                                      "05 83 01000000 0000000000000000 e803"
                                                      "01 7f 02000000 0102030405060708 e803"
                                                      "ff 00 00000000 0000000000000000 0000"
                                                      "01 00 03000000 0000000000000000 0000");

QByteArray blf_object(uint32_t type, const QByteArray& data, uint16_t header_length = 32)
{
    QByteArray object = QByteArray("LOBJ").leftJustified(header_length, '\0') + data;
    store_le<uint16_t>(object.data() + 4, header_length);
    store_le<uint32_t>(object.data() + 8, uint32_t(object.size()));
    store_le<uint32_t>(object.data() + 12, type);
    if (header_length >= 32) {
        store_le<uint32_t>(object.data() + 16, 1);
        store_le<uint64_t>(object.data() + 24, 123'457);
    }
    return object;
}

QByteArray blf_container(const QByteArray& objects, uint32_t surplus_size = 0)
{
    QByteArray data = QByteArray(16, '\0') + objects;
    store_le<uint32_t>(data.data() + 8, uint32_t(objects.size()) + surplus_size);
    return blf_object(10, data, 16);
}

/// A container whose packed stream holds the objects, with the unpacked size that it states.
QByteArray blf_packed_container(const QByteArray& objects, uint32_t stated_size)
{
    // Qt puts the length first, and makes no stream of nothing.
    const QByteArray stream = objects.isEmpty() ? QByteArray::fromHex("789c030000000001") : qCompress(objects).mid(4);
    QByteArray data = QByteArray(16, '\0') + stream;
    store_le<uint32_t>(data.data(), 2);
    store_le<uint32_t>(data.data() + 8, stated_size);
    return blf_object(10, data, 16);
}

/// Writes frames with the identifiers 0 to count - 1, a millisecond apart on two channels, with markers between them.
QByteArray blf_of_python(const QString& path, int count, int level, int container_size)
{
    test_support::run_python(R"(
import can, sys
count, level, size = map(int, sys.argv[2:])
with can.BLFWriter(sys.argv[1], compression_level=level, max_container_size=size) as writer:
    for i in range(count):
        writer(can.Message(1e9 + i / 1000, i, channel=i % 2, data=[i % 256] * (i % 9), is_rx=i % 3 > 0))
        if i % 7 == 0:
            writer.log_event('x' * (i % 5), 1e9))",
                             {path, QString::number(count), QString::number(level), QString::number(container_size)});
    return test_support::read_file(path);
}

TEST_F(BinaryLogs, OwnRecordsHoldEightBytesAndTimeDifferences)
{
    record(*logger("ZEL-BINARY"),
           {at(4'990'000, can_frame(1, {1}, CANMSG_FLAG_ERROR | CANMSG_FLAG_TXRQ)),
            at(5'000'500, can_frame(0x800, sixteen_bytes, CANMSG_FLAG_EXT_ID | CANMSG_FLAG_FDF), 2)});
    const QByteArray file = folder.read("run.zbl");
    EXPECT_EQ(file.left(6).toHex(), "160101000000");
    EXPECT_EQ(file.mid(44).toHex(), "1602100201000a00000000080000"
                                    "0102030405060708"
                                    "16ff" +
                                        QByteArray(40, '0'));
    EXPECT_THAT(replay(folder.filePath("run.zbl")),
                ElementsAre("0 ch0 1 fa0 [01]", "10000 ch2 800 f4 [01 02 03 04 05 06 07 08]"));
    for (const QByteArray& foreign : {QByteArray::fromHex("030700"), QByteArray::fromHex("030200")})
        EXPECT_EQ(replay(folder.write("foreign.zbl", file.left(44) + foreign + file.mid(44))).size(), 1u);
}

TEST_F(BinaryLogs, MdfBlocksDescribeTheRecords)
{
    const QString path = folder.filePath("run.log");
    record(*logger("Binary (mdf)"),
           {at(1'234'050, can_frame(0x123, {0x11, 0x22})),
            at(2'000'000, can_frame(0x800, sixteen_bytes, CANMSG_FLAG_EXT_ID | CANMSG_FLAG_TXACK), 1),
            at(3'000'000, can_frame(5, {5}, CANMSG_FLAG_ERROR))});
    const QByteArray file = folder.read("run.log");
    EXPECT_EQ(file.mid(228, 23).toHex(), "0100010023010000000002112200000000000"
                                         "00de20100");
    EXPECT_EQ(test_support::run_python(R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
def block(at, name, layout):
    assert data[at:at + 2] == name
    return struct.unpack_from('<' + layout, data, at + 4)
group, text = block(64, b'HD', 'II')
assert text + 29 == len(data) and data[text:text + 4] == b'TX\x1d\0'
_, channels, _, records = block(group, b'DG', 'IIII')
_, at, _, _, channel_count, size, count = block(channels, b'CG', 'IIIHHHI')
print(channel_count, count, end='')
record = int.from_bytes(data[records + size + 2:][:size], 'little')
while at:
    at, conversion, is_time, name, start, bits = block(at, b'CN', 'II12xH32s128xHH')
    value = (record >> start) % 2**bits
    print('', name.rstrip(b'\0').decode() + '=' + (f'{value * block(conversion, b"CC", "50xd")[0]:g}s' if is_time else f'{value:x}'), end=''))",
                                       {path}),
              "15 3 type=0 can=2 id=80000800 dir=1 rtr=0 dlc=8 msg[0]=1 msg[1]=2 msg[2]=3 msg[3]=4 msg[4]=5 msg[5]=6 "
              "msg[6]=7 msg[7]=8 msgTime=2s");

    const auto frames = replay(path);
    EXPECT_THAT(frames, ElementsAre("1234050 ch0 123 f0 [11 22]", "2000000 ch1 800 f44 [01 02 03 04 05 06 07 08]",
                                    "3000000 ch0 0 f20 [00 00 00 00 00 00 00 00]"));
    const QByteArray never_closed = file.left(228 + 3 * 23).replace(68, 8, QByteArray(8, '\0'));
    EXPECT_EQ(replay(folder.write("crash.log", never_closed)), frames);

    const QByteArray group_link = file.mid(68, 4);
    const QByteArray circle = QByteArray(file).replace(load_le<int32_t>(group_link.data()) + 4, 4, group_link);
    for (const QByteArray& bad : {circle, file.left(400), QByteArray(file).replace(8, 4, "3.00")})
        EXPECT_THAT(replay(folder.write("bad.log", bad)), ElementsAre("InvalidContents"));
}

TEST_F(BinaryLogs, MemoratorTimesRunOnAcrossWraps)
{
    EXPECT_THAT(replay(folder.write("a.kme25", memorator_file)),
                ElementsAre("650000 ch0 123 f0 [11 22]", "660370 ch0 800 f4 []", "1976080 ch1 1 f1 [00 00 00]",
                            "1976080 ch0 2 f0 [01 02 03 04 05 06 07 08]"));
    EXPECT_EQ(replay(folder.write("a.kme", memorator_file)).front(), "1305360 ch0 123 f0 [11 22]");
}

TEST_F(BinaryLogs, BlfOfAnIndependentWriterIsReadWhole)
{
    constexpr int count = 40'000;
    std::vector<CanFrame> frames;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t flags = CANMSG_FLAG_EXT_ID | (i % 3 ? 0 : CANMSG_FLAG_TXACK);
        frames.push_back(at(i * 1000, can_frame(i, std::vector(i % 9, uint8_t(i)), flags), i % 2));
    }
    const QString path = folder.filePath("a.blf");
    QByteArray file;
    for (const auto& [level, container_size] : {std::pair(0, 999), std::pair(0, 1 << 20), std::pair(6, 1 << 17)}) {
        file = blf_of_python(path, count, level, container_size);
        EXPECT_TRUE(replay(path) == texts_of(frames)) << "level " << level;
    }

    const auto cut = replay(folder.write("cut.blf", file.left(file.size() / 2)));
    EXPECT_EQ(cut.back(), text_of(frames.at(cut.size() - 1)));
    const int container = file.lastIndexOf("LOBJ", file.size() / 2);
    for (const int offset : {0, 10, 25, 500}) { // magic, total size, unpacked size, packed data
        QByteArray damaged = file;
        damaged[container + offset] = char(damaged.at(container + offset) ^ 0x55);
        const auto replayed = replay(folder.write("damaged.blf", damaged));
        EXPECT_EQ(replayed.size(), cut.size() + 1) << offset;
        EXPECT_EQ(replayed.back(), "ReadError") << offset;
    }
}

TEST_F(BinaryLogs, BlfObjectsAreCheckedAgainstTheirSizes)
{
    const QByteArray message_data = QByteArray::fromHex("0000 e0 ff 23010060 0102030405060708");
    const QByteArray error = blf_object(2, QByteArray::fromHex("02000000"));
    const std::string error_text = "1234570 ch1 0 f20 []";
    const QByteArray long_name = QByteArray(16, '\0') + QByteArray::fromHex("ff000000") + QByteArray(20, '\0');
    const struct {
        QByteArray file;
        std::vector<std::string> expected;
    } cases[] = {
        {blf_container(blf_object(1, message_data, 40)), {"1234570 ch0 123 f19 [01 02 03 04 05 06 07 08]"}},
        {blf_container(blf_object(1, message_data.chopped(1)) + '\0' + error), {error_text}},
        {error + blf_container(error.left(9)) + blf_container(error.mid(9)), {error_text, error_text}},
        {blf_container(error + blf_object(72, long_name) + error), {error_text, error_text}},
        {error + blf_object(10, {}, 16) + blf_object(10, {}) + blf_container({}) + error, {error_text, error_text}},
        {blf_container(error) + blf_container(error, 1), {error_text, "ReadError"}},
        {error + blf_packed_container({}, 0) + blf_packed_container(error, uint32_t(error.size())),
         {error_text, error_text}},
        {error + blf_packed_container(QByteArray(1, '\0'), 0) + error, {error_text, "ReadError"}},
        {blf_container(QByteArray(error).replace(4, 1, "\x40")), {"ReadError"}},
        {"date Thu Jan  1 00:02:46 1970", {"ReadError"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replay(folder.write("hand.blf", c.file)), c.expected);
}

TEST_F(BinaryLogs, NoCutOrMutatedFileOfAnyFormatCrashesItsReader)
{
    test_support::CanRig rig;
    ZelCanIf& can = rig.add({.database = "VERSION \"\"\nBU_: E\nBO_ 1 ANameOfMoreThan20Letters: 1 E\n",
                             .adjust = [](CanSettings& settings) { settings.protocol = "ISO11783"; }});
    folder.write("run.asc", "0.1 CANFD 1 Rx 5 Name 1 0 9 12 1 2 3 4 5 6 7 8 9 a b c 0 0 1000\n");
    for (const QString format : writable_formats) {
        const auto log = logger(format);
        log->set_interface(&can);
        record(*log, {can_frame(1, {1}), can_frame(0x18ea0102, sixteen_bytes, CANMSG_FLAG_EXT_ID),
                      can_frame(0, {}, CANMSG_FLAG_ERROR)});
    }
    folder.write("run.kme", memorator_file);
    blf_of_python(folder.filePath("plain.blf"), 12, 0, 150);
    blf_of_python(folder.filePath("packed.blf"), 12, 6, 150);

    for (const QString name : {"run.txt", "run.asc", "run.zbl", "run.log", "run.kme", "plain.blf", "packed.blf"}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray file = folder.read(name);
        const std::size_t frame_count = replay(folder.filePath(name), &can).size();
        const auto replay_copy = [&](const QByteArray& copy) {
            QFile::remove(folder.filePath("copy_" + name)); // overwriting would wait for the disk
            return replay(folder.write("copy_" + name, copy), &can);
        };
        test_support::for_each_cut(file,
                                   [&](const QByteArray& cut) { EXPECT_LE(replay_copy(cut).size(), frame_count); });
        test_support::for_each_mutation(file, 1000, replay_copy);
    }
}

} // namespace
} // namespace log_test
