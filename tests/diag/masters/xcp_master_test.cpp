#include "diag/masters/xcp_master.h"
#include "master_rig.h"

#include <gmock/gmock.h>

#include <thread>

using namespace masters_test;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

namespace {

struct XcpRig {
    explicit XcpRig(SimulatedEcu::Protocol protocol = SimulatedEcu::Protocol::xcp_on_can,
                    SimulatedEcu::ByteOrder order = SimulatedEcu::ByteOrder::intel)
        : ecu(protocol),
          master(ecu, protocol == SimulatedEcu::Protocol::xcp_on_udp ? XcpMaster::on_udp : XcpMaster::on_can)
    {
        ecu.set_byte_order(order);
        ecu.set_response_identifier(0x2);
        if (protocol == SimulatedEcu::Protocol::xcp_on_udp) {
            ecu.set_max_cto(255);
            ecu.set_max_dto(1400);
        }
    }

    SimulatedEcu ecu;
    Wired<XcpMaster> master;
};

/// The command bytes behind the transport header of what the master sent.
std::vector<Bytes> commands(const Wired<XcpMaster>& master)
{
    std::vector<Bytes> commands;
    for (const auto& packet : master.sent())
        commands.emplace_back(packet.begin() + master.packet_header_size(), packet.end());
    return commands;
}

TEST(XcpMaster, FramesCommandsForTheTransport)
{
    XcpRig udp(SimulatedEcu::Protocol::xcp_on_udp);
    ASSERT_EQ(udp.master.connect(), 0);
    const auto sent = udp.master.sent();
    ASSERT_GE(sent.size(), 6u);
    // LEN and CTR, least significant byte first, then the command; the counter grows with every packet.
    EXPECT_EQ(sent[0], (Bytes{0x02, 0x00, 0x00, 0x00, 0xff, 0x00}));
    EXPECT_EQ(sent[5], (Bytes{0x01, 0x00, 0x05, 0x00, 0xfd}));
    EXPECT_EQ(udp.master.packet_header_size(), 4u);

    XcpRig can;
    ASSERT_EQ(can.master.connect(), 0);
    EXPECT_EQ(can.master.packet_header_size(), 0u);
    EXPECT_EQ(can.master.sent()[5], (Bytes{0xfd}));
}

TEST(XcpMaster, ReadsMemoryInTheEcusByteOrderAndInChunksThatFitTheFrame)
{
    const struct {
        SimulatedEcu::ByteOrder order;
        Bytes first_command;
    } cases[] = {
        {SimulatedEcu::ByteOrder::motorola, {0xf4, 0x07, 0x00, 0x02, 0x00, 0x00, 0x12, 0x34}},
        {SimulatedEcu::ByteOrder::intel, {0xf4, 0x07, 0x00, 0x02, 0x34, 0x12, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        XcpRig rig(SimulatedEcu::Protocol::xcp_on_can, c.order);
        Bytes memory(20);
        for (std::size_t i = 0; i < memory.size(); ++i)
            memory[i] = uint8_t(0xa0 + i);
        rig.ecu.write(0x1234, memory, 2);
        ASSERT_EQ(rig.master.connect(), 0);
        rig.master.clear_sent();

        Bytes read(20);
        ASSERT_EQ(rig.master.read_memory(0x1234, 2, read), 0);
        EXPECT_EQ(read, memory);
        const auto sent = rig.master.sent();
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0], c.first_command);
        EXPECT_THAT(codes_of(sent, 1), ElementsAre(7, 7, 6));
    }
}

TEST(XcpMaster, WritesShortBlocksInOnePacketAndLongerOnesThroughTheTransferAddress)
{
    XcpRig udp(SimulatedEcu::Protocol::xcp_on_udp);
    ASSERT_EQ(udp.master.connect(), 0);
    udp.master.clear_sent();
    ASSERT_EQ(udp.master.write_memory(0x40, 1, Bytes{0x01, 0x90}), 0);
    EXPECT_THAT(commands(udp.master), ElementsAre(Bytes{0xed, 0x02, 0x00, 0x01, 0x40, 0x00, 0x00, 0x00, 0x01, 0x90}));
    EXPECT_EQ(udp.ecu.read(0x40, 2, 1), (Bytes{0x01, 0x90}));

    XcpRig can;
    ASSERT_EQ(can.master.connect(), 0);
    can.master.clear_sent();
    Bytes block{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    ASSERT_EQ(can.master.write_memory(0x200, 0, block), 0);
    const auto sent = commands(can.master);
    EXPECT_THAT(codes_of(sent), ElementsAre(0xf6, 0xf0, 0xf0, 0xf0));
    EXPECT_THAT(codes_of(sent, 1), ElementsAre(0x00, 6, 6, 1));
    EXPECT_EQ(can.ecu.read(0x200, block.size()), block);
}

TEST(XcpMaster, RefusesMemoryAccessWithoutAConnectionAndSendsNothing)
{
    XcpRig rig;
    Bytes buffer(4);
    EXPECT_EQ(rig.master.read_memory(0, 0, buffer), ecu_status::not_connected);
    EXPECT_EQ(rig.master.write_memory(0, 0, buffer), ecu_status::not_connected);
    EXPECT_EQ(rig.master.disconnect(), ecu_status::not_connected);
    EXPECT_TRUE(rig.master.sent().empty());
}

TEST(XcpMaster, MapsErrorResponsesOntoResults)
{
    const struct {
        uint8_t error;
        int status;
        const char* name;
    } cases[] = {
        {0x10, ecu_status::busy, "ErrCmdBusy"},
        {0x22, ecu_status::out_of_range, "ErrOutOfRange"},
        {0x25, ecu_status::access_denied, "ErrAccessLocked"},
        // A lost command and a code that the table does not know are refusals too, never a success.
        {0x00, ecu_status::protocol_error, "ErrCmdSynch"},
        {0x2a, ecu_status::protocol_error, "<UNKNOWN>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XcpRig rig;
        ASSERT_EQ(rig.master.connect(), 0);
        rig.ecu.set_faults({.refusals = {{0xf4, c.error}}});
        Bytes read{0xee, 0xee};
        EXPECT_EQ(rig.master.read_memory(0x10, 0, read), c.status);
        EXPECT_EQ(read, (Bytes{0xee, 0xee}));
        EXPECT_THAT(rig.master.log.text(),
                    HasSubstr(std::string("XCP: SHORT_UPLOAD / f4 02 00 00 10 00 00 00  -> ") + c.name + "\n"));
    }
    EXPECT_STREQ(XcpMaster::command_name(0xc7), "<UNKONWN>");
    EXPECT_STREQ(XcpMaster::command_name(0xc8), "PROGRAM_VERIFY");
    EXPECT_STREQ(XcpMaster::command_name(0xd3), "ALLOC_ODT_ENTRY");
}

TEST(XcpMaster, TakesNoFieldFromAResponseShorterThanTheFields)
{
    XcpRig rig;
    rig.ecu.write(0x10, Bytes{1, 2, 3, 4});
    ASSERT_EQ(rig.master.connect(), 0);
    rig.ecu.set_faults({.short_answers = true});
    Bytes read(4, 0xee);
    EXPECT_EQ(rig.master.read_memory(0x10, 0, read), ecu_status::protocol_error);
    EXPECT_EQ(read, Bytes(4, 0xee));

    XcpRig cut;
    cut.ecu.set_faults({.short_answers = true});
    EXPECT_EQ(cut.master.connect(), ecu_status::protocol_error);
    EXPECT_FALSE(cut.master.is_connected());
}

// A datagram shorter than its LEN says is a broken answer, not a missing one: the command fails without waiting.
TEST(XcpMaster, AnAnswerCutShortOnUdpIsIgnoredAndTheCommandTimesOut)
{
    const struct {
        const char* name;
        SimulatedEcu::Faults faults;
    } cases[] = {
        {"positive", {.cut_datagrams = true}},
        {"refusal", {.cut_datagrams = true, .refusals = {{0xf4, 0x22}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XcpRig rig(SimulatedEcu::Protocol::xcp_on_udp);
        ASSERT_EQ(rig.master.connect(), 0);
        rig.master.set_response_timeout(30ms);
        rig.ecu.set_faults(c.faults);
        Bytes read(4, 0xee);
        EXPECT_EQ(rig.master.read_memory(0x10, 0, read), ecu_status::timeout);
        EXPECT_EQ(read, Bytes(4, 0xee));
        EXPECT_THAT(rig.master.log.text(), HasSubstr("-> Timeout\n"));
    }

    XcpRig cut(SimulatedEcu::Protocol::xcp_on_udp);
    cut.master.set_response_timeout(30ms);
    cut.ecu.set_faults({.cut_datagrams = true});
    EXPECT_EQ(cut.master.connect(), ecu_status::timeout);
    EXPECT_FALSE(cut.master.is_connected());
}

TEST(XcpMaster, ALateResponseNeverAnswersTheNextCommand)
{
    XcpRig rig;
    rig.ecu.write(0x100, Bytes{0x11, 0x11});
    rig.ecu.write(0x200, Bytes{0x22, 0x22});
    ASSERT_EQ(rig.master.connect(), 0);
    rig.master.set_response_timeout(30ms);
    rig.ecu.set_faults({.late_answers = true});
    Bytes read(2);
    EXPECT_EQ(rig.master.read_memory(0x100, 0, read), ecu_status::timeout);
    EXPECT_THAT(rig.master.log.text(), HasSubstr("-> Timeout\n"));

    rig.ecu.release_late_answer();
    rig.ecu.set_faults({});
    ASSERT_EQ(rig.master.read_memory(0x200, 0, read), 0);
    EXPECT_EQ(read, (Bytes{0x22, 0x22}));
}

TEST(XcpMaster, AbortingAWaitEndsTheCommandAtOnceAndThoseAfterItUntilResumed)
{
    XcpRig rig;
    ASSERT_EQ(rig.master.connect(), 0);
    rig.master.set_response_timeout(10s);
    rig.ecu.set_faults({.silent = true});
    std::thread aborter([&] {
        std::this_thread::sleep_for(20ms);
        rig.master.abort_wait();
    });
    const auto start = std::chrono::steady_clock::now();
    Bytes read(2);
    EXPECT_EQ(rig.master.read_memory(0x100, 0, read), ecu_status::timeout);
    aborter.join();
    EXPECT_FALSE(rig.master.is_busy());
    // A command that starts once the owner has begun to stop gives up at once too.
    EXPECT_EQ(rig.master.read_memory(0x100, 0, read), ecu_status::timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

    rig.master.resume_waits();
    rig.ecu.set_faults({});
    rig.ecu.write(0x100, Bytes{0x12, 0x34});
    ASSERT_EQ(rig.master.read_memory(0x100, 0, read), 0);
    EXPECT_EQ(read, (Bytes{0x12, 0x34}));
}

TEST(XcpMaster, ConnectRefusesPacketLimitsBelowEightAndCountsEightOnCan)
{
    XcpRig tiny;
    tiny.ecu.set_max_cto(4);
    EXPECT_EQ(tiny.master.connect(), ecu_status::protocol_error);
    EXPECT_FALSE(tiny.master.is_connected());

    XcpRig wide;
    wide.ecu.set_max_cto(64);
    ASSERT_EQ(wide.master.connect(), 0);
    EXPECT_EQ(wide.master.max_cto(), 8u);
    for (const auto& packet : wide.master.sent())
        EXPECT_LE(packet.size(), 8u);
}

TEST(XcpMaster, ConnectReadsTheIdentificationsAndFailsWhenOneIsRefused)
{
    XcpRig rig(SimulatedEcu::Protocol::xcp_on_udp);
    rig.ecu.set_identification(1, "ECU_A2L_NAME");
    rig.ecu.set_identification(2, std::string(300, 'x'));
    ASSERT_EQ(rig.master.connect(), 0);
    EXPECT_EQ(rig.master.identification(1), "ECU_A2L_NAME");
    EXPECT_EQ(rig.master.identification(2), std::string(300, 'x'));
    EXPECT_EQ(rig.master.identification(0), "");
    EXPECT_THAT(rig.master.log.text(), HasSubstr("XCP_ID: type=1, length=12, str='ECU_A2L_NAME'\n"));

    XcpRig refused;
    refused.ecu.set_faults({.refusals = {{0xfa, 0x20}}});
    EXPECT_EQ(refused.master.connect(), ecu_status::protocol_error);
}

TEST(XcpMaster, UnlocksTheDaqResourceWithSeedsAndKeysOfAnyLengthAndHidesTheKey)
{
    const struct {
        Bytes seed;
        std::size_t unlock_packets;
    } cases[] = {
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, 1},
        {{0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xa0}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed.size());
        XcpRig rig;
        XorKey key;
        rig.master.set_seed_key_handler(&key);
        rig.ecu.set_seed(c.seed);
        rig.ecu.set_daq_locked(true);
        ASSERT_EQ(rig.master.connect(), 0);
        EXPECT_FALSE(rig.ecu.is_daq_locked());
        ASSERT_EQ(key.seeds.size(), 1u);
        EXPECT_EQ(key.seeds[0], c.seed);

        std::vector<Bytes> unlocks;
        for (const auto& packet : rig.master.sent()) {
            if (packet[0] == 0xf7)
                unlocks.push_back(packet);
        }
        ASSERT_EQ(unlocks.size(), c.unlock_packets);
        EXPECT_EQ(unlocks[0][1], c.seed.size());
        EXPECT_EQ(unlocks[0].size(), std::min<std::size_t>(8, 2 + c.seed.size()));
        EXPECT_EQ(unlocks[0][2], c.seed[0] ^ 0x5a);
        const auto log = rig.master.log.text();
        EXPECT_THAT(log,
                    HasSubstr("XCP: UNLOCK / f7 " + hex_text(Bytes{uint8_t(c.seed.size())}) + "** ** ** ** ** **  ->"));
        const Bytes key_start{uint8_t(c.seed[0] ^ 0x5a), uint8_t(c.seed[1] ^ 0x5a), uint8_t(c.seed[2] ^ 0x5a)};
        EXPECT_THAT(log, Not(HasSubstr(hex_text(key_start))));
    }
}

TEST(XcpMaster, AWrongKeyFailsTheConnect)
{
    XcpRig rig;
    XorKey key;
    rig.master.set_seed_key_handler(&key);
    rig.ecu.set_daq_locked(true);
    rig.ecu.set_faults({.wrong_keys = true});
    EXPECT_EQ(rig.master.connect(), ecu_status::access_denied);
    EXPECT_THAT(rig.master.log.text(), HasSubstr("-> ErrAccessLocked\n"));

    // The key is as long as the algorithm says, not as the seed.
    XcpRig short_key;
    key.reported_length = 3;
    short_key.master.set_seed_key_handler(&key);
    short_key.ecu.set_daq_locked(true);
    EXPECT_EQ(short_key.master.connect(), ecu_status::access_denied);
    EXPECT_EQ(short_key.master.sent().back(), (Bytes{0xf7, 0x03, 0x11 ^ 0x5a, 0x22 ^ 0x5a, 0x33 ^ 0x5a}));
}

// ---- DAQ

struct DaqRig : XcpRig {
    using XcpRig::XcpRig;

    const SimulatedEcu::DaqListState& ecu_list(std::size_t index)
    {
        lists = ecu.daq_lists();
        return lists.at(index);
    }

    std::vector<SimulatedEcu::DaqListState> lists;
};

TEST(XcpMaster, JoinsNeighbouringEntriesIntoOneOdtEntry)
{
    DaqRig rig;
    auto& list = rig.master.add_list(1);
    auto& a = rig.master.add_entry(list, 0x100, 2);
    auto& b = rig.master.add_entry(list, 0x102, 2);
    auto& c = rig.master.add_entry(list, 0x104, 2);
    auto& d = rig.master.add_entry(list, 0x200, 4);
    auto& e = rig.master.add_entry(list, 0x201, 1);
    ASSERT_EQ(rig.master.connect(), 0);
    ASSERT_EQ(rig.master.setup_daq(), 0);

    const auto& odts = rig.ecu_list(0).odts;
    ASSERT_EQ(odts.size(), 2u);
    EXPECT_THAT(odts[0], ElementsAre(SimulatedEcu::OdtEntry{0x100, 0, 6}));
    EXPECT_THAT(odts[1], ElementsAre(SimulatedEcu::OdtEntry{0x200, 0, 4}));
    EXPECT_EQ(a.offset(), 0u);
    EXPECT_EQ(b.offset(), 2u);
    EXPECT_EQ(c.offset(), 4u);
    EXPECT_EQ(d.odt_number(), 1u);
    EXPECT_EQ(e.odt_number(), 1u);
    EXPECT_EQ(e.offset(), 1u);

    rig.ecu.write(0x100, Bytes{1, 2, 3, 4, 5, 6});
    rig.ecu.write(0x200, Bytes{7, 8, 9, 10});
    rig.ecu.trigger_event(1);
    EXPECT_THAT(b.values(), ElementsAre(Bytes{3, 4}));
    EXPECT_THAT(d.values(), ElementsAre(Bytes{7, 8, 9, 10}));
    EXPECT_THAT(e.values(), ElementsAre(Bytes{8}));
    EXPECT_EQ(e.times().at(0).seconds, 7u);
    EXPECT_EQ(e.times().at(0).microseconds, 11u);
}

TEST(XcpMaster, MeasuresOverUdpWithTimeStampsAndSeveralPacketsToADatagram)
{
    DaqRig rig(SimulatedEcu::Protocol::xcp_on_udp, SimulatedEcu::ByteOrder::motorola);
    rig.ecu.set_timestamp_size(4);
    rig.ecu.set_dtos_per_datagram(2);
    rig.ecu.set_max_dto(8); // so that the two entries need two ODTs
    auto& list = rig.master.add_list(1);
    auto& word = rig.master.add_entry(list, 0x1000, 2, 0, "word");
    auto& real = rig.master.add_entry(list, 0x1004, 4, 0, "real");
    rig.ecu.write(0x1000, Bytes{0x01, 0x90});
    rig.ecu.write(0x1004, Bytes{0x3f, 0xc0, 0x00, 0x00});
    ASSERT_EQ(rig.master.connect(), 0);
    ASSERT_EQ(rig.master.setup_daq(), 0);
    EXPECT_TRUE(rig.master.timestamps_enabled());
    EXPECT_EQ(rig.ecu_list(0).mode, 0x10);
    EXPECT_EQ(word.odt_number(), 0u);
    EXPECT_EQ(word.offset(), 0u);
    EXPECT_EQ(real.odt_number(), 1u);

    rig.ecu.set_timestamp(0xdeadbeef);
    rig.ecu.trigger_event(1);
    rig.ecu.trigger_event(1);
    EXPECT_EQ(rig.ecu.sent().size() - rig.master.sent().size(), 2u); // two datagrams of two DTOs each
    EXPECT_THAT(word.values(), ElementsAre(Bytes{0x01, 0x90}, Bytes{0x01, 0x90}));
    EXPECT_THAT(real.values(), ElementsAre(Bytes{0x3f, 0xc0, 0x00, 0x00}, Bytes{0x3f, 0xc0, 0x00, 0x00}));

    rig.master.clear_sent();
    ASSERT_EQ(rig.master.disconnect(), 0);
    EXPECT_THAT(commands(rig.master), ElementsAre(Bytes{0xdd, 0x00}, Bytes{0xfe}));
}

TEST(XcpMaster, GivesTheTimeStampAnOdtOfItsOwnWhenTheFirstEntryDoesNotFitBesideIt)
{
    DaqRig rig;
    rig.ecu.set_timestamp_size(4);
    auto& list = rig.master.add_list(1);
    auto& entry = rig.master.add_entry(list, 0x10, 4);
    rig.ecu.write(0x10, Bytes{1, 2, 3, 4});
    ASSERT_EQ(rig.master.connect(), 0);
    ASSERT_EQ(rig.master.setup_daq(), 0);
    EXPECT_EQ(list.odt_count(), 2u);
    EXPECT_EQ(entry.odt_number(), 1u);
    rig.ecu.trigger_event(1);
    EXPECT_THAT(entry.values(), ElementsAre(Bytes{1, 2, 3, 4}));
}

TEST(XcpMaster, HandlesEachPacketOfADatagramAndDropsOneThatRunsPastItsEnd)
{
    DaqRig rig(SimulatedEcu::Protocol::xcp_on_udp);
    auto& list = rig.master.add_list(1);
    auto& entry = rig.master.add_entry(list, 0x10, 2);
    ASSERT_EQ(rig.master.connect(), 0);
    ASSERT_EQ(rig.master.setup_daq(), 0);
    const uint8_t pid = uint8_t(list.first_pid());
    const Bytes datagram{0x03, 0x00, 0x00, 0x00, pid,  0x01, 0x02, 0x03, 0x00, 0x01, 0x00,
                         pid,  0x03, 0x04, 0x09, 0x00, 0x02, 0x00, pid,  0x05, 0x06};
    EXPECT_EQ(rig.master.receive(1, datagram), 0);
    EXPECT_THAT(entry.values(), ElementsAre(Bytes{0x01, 0x02}, Bytes{0x03, 0x04}));
    EXPECT_EQ(rig.master.receive(1, Bytes{0x01, 0x00, 0x00}), ecu_status::protocol_error);
}

TEST(XcpMaster, EnablesTimeStampsOnlyWhenTheEcuHasThem)
{
    DaqRig rig;
    auto& list = rig.master.add_list(1);
    auto& entry = rig.master.add_entry(list, 0x10, 4);
    ASSERT_EQ(rig.master.connect(), 0);
    ASSERT_EQ(rig.master.setup_daq(), 0);
    EXPECT_FALSE(rig.master.timestamps_enabled());
    EXPECT_EQ(rig.ecu_list(0).mode, 0);
    rig.ecu.write(0x10, Bytes{1, 2, 3, 4});
    rig.ecu.trigger_event(1);
    EXPECT_THAT(entry.values(), ElementsAre(Bytes{1, 2, 3, 4}));
}

TEST(XcpMaster, LeavesOutAnEntryThatFitsNoOdtAndSetsUpTheRest)
{
    DaqRig rig;
    auto& list = rig.master.add_list(1);
    auto& wide = rig.master.add_entry(list, 0x10, 8, 0, "Engine.Counter64");
    auto& narrow = rig.master.add_entry(list, 0x20, 2);
    ASSERT_EQ(rig.master.connect(), 0);
    ASSERT_EQ(rig.master.setup_daq(), 0);
    EXPECT_THAT(rig.master.log.text(), HasSubstr("'Engine.Counter64'"));
    EXPECT_EQ(wide.odt_number(), DaqEntry::unplaced);
    EXPECT_THAT(rig.ecu_list(0).odts, ElementsAre(ElementsAre(SimulatedEcu::OdtEntry{0x20, 0, 2})));
    rig.ecu.write(0x20, Bytes{5, 6});
    rig.ecu.trigger_event(1);
    EXPECT_THAT(narrow.values(), ElementsAre(Bytes{5, 6}));
    EXPECT_TRUE(wide.values().empty());
}

TEST(XcpMaster, SendsEachEntrysAddressExtensionAndJoinsOnlyEntriesOfOneExtension)
{
    DaqRig rig;
    auto& list = rig.master.add_list(1);
    auto& first = rig.master.add_entry(list, 0x10, 2, 0);
    auto& second = rig.master.add_entry(list, 0x12, 2, 3);
    rig.ecu.write(0x10, Bytes{1, 2});
    rig.ecu.write(0x12, Bytes{3, 4}, 3);
    rig.ecu.write(0x12, Bytes{9, 9}, 0);
    ASSERT_EQ(rig.master.connect(), 0);
    ASSERT_EQ(rig.master.setup_daq(), 0);
    EXPECT_THAT(rig.ecu_list(0).odts[0],
                ElementsAre(SimulatedEcu::OdtEntry{0x10, 0, 2}, SimulatedEcu::OdtEntry{0x12, 3, 2}));
    rig.ecu.trigger_event(1);
    EXPECT_THAT(first.values(), ElementsAre(Bytes{1, 2}));
    EXPECT_THAT(second.values(), ElementsAre(Bytes{3, 4}));
}

TEST(XcpMaster, EndsTheSetUpAtTheFirstRefusedCommand)
{
    const struct {
        uint8_t command;
        int status;
    } cases[] = {
        {0xd4, ecu_status::out_of_range},  // ALLOC_ODT
        {0xe1, ecu_status::access_denied}, // WRITE_DAQ
        {0xdd, ecu_status::busy},          // START_STOP_SYNCH
        {0xdf, ecu_status::success},       // GET_DAQ_LIST_MODE does not count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(XcpMaster::command_name(c.command));
        DaqRig rig;
        rig.master.add_entry(rig.master.add_list(1), 0x10, 2);
        ASSERT_EQ(rig.master.connect(), 0);
        const uint8_t error = c.status == ecu_status::out_of_range    ? 0x22
                              : c.status == ecu_status::access_denied ? 0x24
                                                                      : 0x10;
        rig.ecu.set_faults({.refusals = {{c.command, error}}});
        EXPECT_EQ(rig.master.setup_daq(), c.status);
    }

    DaqRig locked;
    locked.master.add_entry(locked.master.add_list(1), 0x10, 2);
    locked.ecu.set_daq_locked(true);
    ASSERT_EQ(locked.master.connect(), 0); // no seed-and-key handler
    EXPECT_EQ(locked.master.setup_daq(), ecu_status::access_denied);
}

TEST(XcpMaster, SetsUpNoListWhenTheDaqInformationGoesUnanswered)
{
    // Without its answer the master would place the entries for another identification field than the ECU's, and
    // take wrong bytes for the values. A refusal only says that the ECU keeps the defaults.
    for (const uint8_t command : {0xda, 0xd9}) { // GET_DAQ_PROCESSOR_INFO, GET_DAQ_RESOLUTION_INFO
        SCOPED_TRACE(XcpMaster::command_name(command));
        DaqRig rig;
        rig.master.set_response_timeout(10ms);
        rig.ecu.set_identification_field_type(1);
        rig.master.add_entry(rig.master.add_list(1), 0x10, 2);
        ASSERT_EQ(rig.master.connect(), 0);
        rig.ecu.set_faults({.unanswered = {command}});
        EXPECT_EQ(rig.master.setup_daq(), ecu_status::timeout);
        EXPECT_TRUE(rig.ecu.daq_lists().empty());

        rig.ecu.set_faults({.refusals = {{command, 0x20}}}); // ERR_CMD_UNKNOWN
        EXPECT_EQ(rig.master.setup_daq(), ecu_status::success);
    }
}

TEST(XcpMaster, SortsDtosIntoListsByAbsoluteOrRelativeOdtNumbers)
{
    for (const uint8_t type : {0, 1, 2, 3}) {
        for (const auto order : {SimulatedEcu::ByteOrder::intel, SimulatedEcu::ByteOrder::motorola}) {
            SCOPED_TRACE(testing::Message() << "type " << int(type) << " order " << int(order));
            DaqRig rig(SimulatedEcu::Protocol::xcp_on_udp, order);
            rig.ecu.set_identification_field_type(type);
            rig.ecu.set_timestamp_size(2);
            rig.ecu.set_max_dto(12);
            // Lists are numbered from 0 in chain order; list 1 needs two ODTs.
            auto& slow = rig.master.add_list(10);
            auto& fast = rig.master.add_list(2);
            auto& fast_a = rig.master.add_entry(fast, 0x100, 4);
            auto& fast_b = rig.master.add_entry(fast, 0x200, 4);
            auto& slow_a = rig.master.add_entry(slow, 0x300, 2);
            rig.ecu.write(0x100, Bytes{1, 1, 1, 1});
            rig.ecu.write(0x200, Bytes{2, 2, 2, 2});
            rig.ecu.write(0x300, Bytes{3, 3});
            ASSERT_EQ(rig.master.connect(), 0);
            ASSERT_EQ(rig.master.setup_daq(), 0);
            EXPECT_EQ(rig.master.dto_header_size(), type + 1u);
            EXPECT_EQ(fast.daq_number(), 0);
            EXPECT_EQ(slow.daq_number(), 1);
            rig.ecu.trigger_event(2);
            rig.ecu.trigger_event(10);
            rig.ecu.trigger_event(10);
            EXPECT_THAT(fast_a.values(), ElementsAre(Bytes{1, 1, 1, 1}));
            EXPECT_THAT(fast_b.values(), ElementsAre(Bytes{2, 2, 2, 2}));
            EXPECT_THAT(slow_a.values(), ElementsAre(Bytes{3, 3}, Bytes{3, 3}));
        }
    }
}

TEST(XcpMaster, StoresNoEntryThatADtoCarriesOnlyInPart)
{
    DaqRig rig;
    auto& list = rig.master.add_list(1, 0x2);
    auto& entry = rig.master.add_entry(list, 0x10, 4);
    ASSERT_EQ(rig.master.connect(), 0);
    ASSERT_EQ(rig.master.setup_daq(), 0);
    EXPECT_EQ(rig.master.receive(0x2, Bytes{0x00, 0x01, 0x02, 0x03}), 0);
    EXPECT_EQ(rig.master.receive(0x3, Bytes{0x00, 0x01, 0x02, 0x03, 0x04}), 0);
    EXPECT_TRUE(entry.values().empty());
    EXPECT_EQ(rig.master.receive(0x2, Bytes{0x00, 0x01, 0x02, 0x03, 0x04}), 0);
    EXPECT_THAT(entry.values(), ElementsAre(Bytes{1, 2, 3, 4}));
}

// Connects, sets up and disconnects over and over while the ECU sends DTOs from another thread and at times falls
// silent, as a measurement that is started and stopped does.
TEST(XcpMaster, SurvivesReconnectsUnderDaqTraffic)
{
    DaqRig rig(SimulatedEcu::Protocol::xcp_on_udp);
    rig.master.set_response_timeout(20ms);
    auto& list = rig.master.add_list(1);
    auto& entry = rig.master.add_entry(list, 0x10, 2);
    rig.master.add_entry(list, 0x20, 4);
    rig.ecu.write(0x10, Bytes{0x12, 0x34});
    Chatter ecu_clock([&] { rig.ecu.trigger_event(1); });
    // A busy machine may not run the ECU's thread between a set-up and the disconnect that follows it, so the
    // first round that measures waits for a value.
    const auto has_value = [&] {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (entry.values().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return !entry.values().empty();
    };
    int connected = 0;
    for (int round = 0; round < 50; ++round) {
        rig.ecu.set_faults({.silent = round % 7 == 3});
        if (rig.master.connect() == 0 && rig.master.setup_daq() == 0 && ++connected == 1) {
            EXPECT_TRUE(has_value());
        }
        rig.master.disconnect();
    }
    ecu_clock.stop();
    EXPECT_GT(connected, 40);
    for (const auto& value : entry.values())
        ASSERT_EQ(value, (Bytes{0x12, 0x34}));
    EXPECT_FALSE(entry.values().empty());
}

} // namespace
