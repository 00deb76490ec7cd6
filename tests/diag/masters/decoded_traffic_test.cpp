// What the masters send, decoded by an independent implementation of the protocols.

#include "diag/masters/ccp_master.h"
#include "diag/masters/kwp_tamberlo.h"
#include "diag/masters/xcp_master.h"
#include "master_rig.h"
#include "support/programs.h"

#include <gmock/gmock.h>

#include <QFile>

using namespace masters_test;
using testing::Contains;
using testing::ElementsAre;
using testing::IsSupersetOf;

namespace {

std::vector<std::string> decoded(const char* protocol, const char* byte_order, int max_cto,
                                 const std::vector<Bytes>& packets)
{
    QFile script(ZEL_TEST_DATA_DIR + "/decode_traffic.py");
    EXPECT_TRUE(script.open(QIODevice::ReadOnly));
    QStringList arguments{protocol, byte_order, QString::number(max_cto)};
    for (const auto& packet : packets)
        arguments << QByteArray(reinterpret_cast<const char*>(packet.data()), int(packet.size())).toHex();
    const auto output = test_support::run_python(QString::fromUtf8(script.readAll()), arguments);
    std::vector<std::string> lines;
    for (const auto& line : output.split('\n')) {
        if (!line.isEmpty())
            lines.push_back(line.toStdString());
    }
    EXPECT_EQ(lines.size() >= packets.size(), true);
    return lines;
}

TEST(DecodedTraffic, XcpOnUdpMeasuresAndCalibratesAMotorolaEcu)
{
    SimulatedEcu ecu(SimulatedEcu::Protocol::xcp_on_udp);
    ecu.set_byte_order(SimulatedEcu::ByteOrder::motorola);
    ecu.set_max_cto(255);
    ecu.set_max_dto(1400);
    ecu.set_timestamp_size(4);
    Wired<XcpMaster> master(ecu, XcpMaster::on_udp);
    auto& list = master.add_list(1);
    master.add_entry(list, 0x1000, 2);
    master.add_entry(list, 0x1004, 4);
    ASSERT_EQ(master.connect(), 0);
    ASSERT_EQ(master.setup_daq(), 0);
    Bytes value(4);
    ASSERT_EQ(master.read_memory(0x1004, 0, value), 0);
    ASSERT_EQ(master.write_memory(0x1000, 1, Bytes{0x01, 0x90}), 0);
    ASSERT_EQ(master.disconnect(), 0);

    const auto lines = decoded("xcp_udp", "motorola", 255, master.sent());
    ASSERT_EQ(lines.size(), master.sent().size());
    EXPECT_EQ(lines.front(), "len=2 ctr=0 Connect connection_mode=0");
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].starts_with("len=" + std::to_string(master.sent()[i].size() - 4) +
                                         " ctr=" + std::to_string(i) + " "))
            << lines[i];
    std::vector<std::string> commands;
    for (const auto& line : lines)
        commands.push_back(line.substr(line.find(' ', line.find("ctr=")) + 1));
    EXPECT_THAT(commands, IsSupersetOf({
                              "FREE_DAQ",
                              "WriteDaq bit_offset=255 size_of_daq_element=2 address_extension=0 address=4096",
                              "WriteDaq bit_offset=255 size_of_daq_element=4 address_extension=0 address=4100",
                              "ShortUpload nr_of_data_elements=4 reserved=0 address_extension=0 address=4100",
                              "ShortDownload len=2 reserved=0 address_extension=1 address=4096 data_elements=0190",
                          }));
    EXPECT_THAT(commands, Contains("SetDaqListMode mode=timestamp daq_list_num=0 event_channel_num=1 "
                                   "transmission_rate_prescaler=1 daq_list_prio=0"));
    EXPECT_THAT(std::vector(commands.end() - 2, commands.end()), ElementsAre("StartStopSynch mode=0", "DISCONNECT"));
}

TEST(DecodedTraffic, XcpOnCanUnlocksWithASixByteKeyInOneFrame)
{
    SimulatedEcu ecu(SimulatedEcu::Protocol::xcp_on_can);
    ecu.set_seed({1, 2, 3, 4, 5, 6});
    ecu.set_daq_locked(true);
    Wired<XcpMaster> master(ecu, XcpMaster::on_can);
    XorKey key;
    master.set_seed_key_handler(&key);
    ASSERT_EQ(master.connect(), 0);
    Bytes read(8);
    ASSERT_EQ(master.read_memory(0x1234, 2, read), 0);

    const auto lines = decoded("xcp_can", "intel", 8, master.sent());
    EXPECT_THAT(lines, Contains("GetSeed mode=0 resource=4"));
    EXPECT_THAT(lines, Contains("Unlock len=6 seed=5b58595e5f5c"));
    EXPECT_THAT(lines, Contains("ShortUpload nr_of_data_elements=7 reserved=0 address_extension=2 address=4660"));
    EXPECT_THAT(lines, Contains("ShortUpload nr_of_data_elements=1 reserved=0 address_extension=2 address=4667"));
}

TEST(DecodedTraffic, CcpSetsUpTwoOdtsForItsStation)
{
    SimulatedEcu ecu(SimulatedEcu::Protocol::ccp);
    ecu.set_byte_order(SimulatedEcu::ByteOrder::motorola);
    Wired<CcpMaster> master(ecu);
    master.set_byte_order(1);
    auto& list = master.add_list(2, 0x700);
    master.add_entry(list, 0x100, 4);
    master.add_entry(list, 0x104, 2);
    master.add_entry(list, 0x106, 2);
    master.add_entry(list, 0x108, 4, 1);
    ASSERT_EQ(master.connect(), 0);
    ASSERT_EQ(master.setup_daq(), 0);

    const auto lines = decoded("ccp", "motorola", 8, master.sent());
    EXPECT_EQ(lines.front(), "ctr=0 CONNECT station_address=4660 ccp_reserved=00000000");
    EXPECT_THAT(std::vector(lines.begin() + 5, lines.end()),
                ElementsAre("ctr=5 GET_DAQ_SIZE DAQ_num=0 ccp_reserved=0 DTO_identifier=1792",
                            "ctr=6 SET_DAQ_PTR DAQ_num=0 ODT_num=0 ODT_element=0 ccp_reserved=000000",
                            "ctr=7 WRITE_DAQ DAQ_size=4 address_extension=0 address=256",
                            "ctr=8 SET_DAQ_PTR DAQ_num=0 ODT_num=0 ODT_element=1 ccp_reserved=000000",
                            "ctr=9 WRITE_DAQ DAQ_size=2 address_extension=0 address=260",
                            "ctr=10 SET_DAQ_PTR DAQ_num=0 ODT_num=1 ODT_element=0 ccp_reserved=000000",
                            "ctr=11 WRITE_DAQ DAQ_size=2 address_extension=0 address=262",
                            "ctr=12 SET_DAQ_PTR DAQ_num=0 ODT_num=1 ODT_element=1 ccp_reserved=000000",
                            "ctr=13 WRITE_DAQ DAQ_size=4 address_extension=1 address=264",
                            "ctr=14 SET_S_STATUS session_status=DAQ ccp_reserved=0000000000",
                            "ctr=15 START_STOP mode=1 DAQ_num=0 ODT_num=1 event_channel=2 transmission_rate=1"));
}

TEST(DecodedTraffic, KwpOpensItsSessionsAndReadsByAddress)
{
    SimulatedEcu ecu(SimulatedEcu::Protocol::kwp);
    Wired<KwpTamberlo> master(ecu);
    ASSERT_EQ(master.connect(), 0);
    Bytes read(7);
    ASSERT_EQ(master.read_memory(0x12345, 0, read), 0);
    ASSERT_EQ(master.disconnect(), 0);

    EXPECT_THAT(decoded("kwp", "motorola", 8, master.sent()),
                ElementsAre("KWP_SDS diagnosticSession=137", "KWP_SDS diagnosticSession=134",
                            "KWP_RMBA memoryAddress=74565 memorySize=5", "KWP_RMBA memoryAddress=74570 memorySize=2",
                            testing::StartsWith("KWP_SDS diagnosticSession=129")));
}

} // namespace
