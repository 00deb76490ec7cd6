#include "diag/masters/ccp_master.h"
#include "master_rig.h"

#include <gmock/gmock.h>

using namespace masters_test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

constexpr uint32_t dto_identifier = 0x321;

struct CcpRig {
    explicit CcpRig(SimulatedEcu::ByteOrder order = SimulatedEcu::ByteOrder::intel)
        : ecu(SimulatedEcu::Protocol::ccp), master(ecu)
    {
        ecu.set_byte_order(order);
        ecu.set_response_identifier(0x7e1);
        ecu.set_identification(0, "");
        master.set_byte_order(order == SimulatedEcu::ByteOrder::motorola);
    }

    SimulatedEcu ecu;
    Wired<CcpMaster> master;
};

TEST(CcpMaster, ConnectsToItsStationAndReadsTheIdentification)
{
    CcpRig rig;
    ASSERT_EQ(rig.master.connect(), 0);
    EXPECT_THAT(codes_of(rig.master.sent()), ElementsAre(0x01, 0x17));
    EXPECT_EQ(rig.master.sent()[0], (Bytes{0x01, 0x00, 0x34, 0x12}));
    EXPECT_THAT(rig.master.log.text(), HasSubstr("CCP: CMD_CONNECT / 01 00 34 12  -> Success\n"));

    CcpRig named;
    named.ecu.set_identification(0, "ECU_0815_SW12");
    ASSERT_EQ(named.master.connect(), 0);
    EXPECT_EQ(named.master.ecu_identification(0), "ECU_0815_SW12");
    EXPECT_THAT(codes_of(named.master.sent()), ElementsAre(0x01, 0x17, 0x04, 0x04, 0x04));

    CcpRig other;
    other.master.set_station_address(0x99);
    other.master.set_response_timeout(20ms);
    EXPECT_EQ(other.master.connect(), ecu_status::timeout);
}

TEST(CcpMaster, UnlocksWithSeedAndKeyOnlyWhenAskedAndHidesTheKey)
{
    CcpRig rig;
    XorKey key;
    rig.master.set_seed_key_handler(&key);
    rig.master.set_use_seed_key(true);
    rig.ecu.set_seed({0xa1, 0xb2, 0xc3, 0xd4});
    rig.ecu.set_daq_locked(true);
    ASSERT_EQ(rig.master.connect(), 0);
    EXPECT_FALSE(rig.ecu.is_daq_locked());
    const auto sent = rig.master.sent();
    EXPECT_THAT(codes_of(sent), ElementsAre(0x01, 0x17, 0x12, 0x13));
    EXPECT_EQ(sent[3], (Bytes{0x13, 0x03, 0xa1 ^ 0x5a, 0xb2 ^ 0x5a, 0xc3 ^ 0x5a, 0xd4 ^ 0x5a}));
    const auto log = rig.master.log.text();
    EXPECT_THAT(log, HasSubstr("seed=(a1 b2 c3 d4), locked=1\n"));
    EXPECT_THAT(log, HasSubstr("key=(**,**,**,**)\n"));
    EXPECT_THAT(log, HasSubstr("CCP: CMD_UNLOCK / 13 03 ** ** ** **  -> Success\n"));
    EXPECT_THAT(log, Not(HasSubstr(hex_text(Bytes{0xa1 ^ 0x5a, 0xb2 ^ 0x5a}))));

    CcpRig wrong;
    wrong.master.set_seed_key_handler(&key);
    wrong.master.set_use_seed_key(true);
    wrong.ecu.set_daq_locked(true);
    wrong.ecu.set_faults({.wrong_keys = true});
    EXPECT_EQ(wrong.master.connect(), ecu_status::access_denied);
}

TEST(CcpMaster, ReadsAndWritesMemoryInFramesOfFiveAndSixBytes)
{
    for (const auto order : {SimulatedEcu::ByteOrder::intel, SimulatedEcu::ByteOrder::motorola}) {
        CcpRig rig(order);
        const Bytes memory{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        rig.ecu.write(0x4000, memory, 1);
        ASSERT_EQ(rig.master.connect(), 0);
        rig.master.clear_sent();

        Bytes four(4);
        ASSERT_EQ(rig.master.read_memory(0x4000, 1, four), 0);
        EXPECT_EQ(four, Bytes(memory.begin(), memory.begin() + 4));
        Bytes six(6);
        ASSERT_EQ(rig.master.read_memory(0x4000, 1, six), 0);
        EXPECT_EQ(six, Bytes(memory.begin(), memory.begin() + 6));
        EXPECT_THAT(codes_of(rig.master.sent()), ElementsAre(0x0f, 0x02, 0x04, 0x04));
        EXPECT_THAT(codes_of(rig.master.sent(), 2), ElementsAre(4, 0, 5, 1));
        const Bytes address =
            order == SimulatedEcu::ByteOrder::motorola ? Bytes{0x00, 0x00, 0x40, 0x00} : Bytes{0x00, 0x40, 0x00, 0x00};
        const Bytes short_up = rig.master.sent()[0];
        EXPECT_EQ(Bytes(short_up.begin() + 4, short_up.end()), address);

        rig.master.clear_sent();
        const Bytes block{21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};
        ASSERT_EQ(rig.master.write_memory(0x5000, 0, block), 0);
        EXPECT_THAT(codes_of(rig.master.sent()), ElementsAre(0x02, 0x23, 0x23, 0x03));
        EXPECT_EQ(rig.master.sent().back(), (Bytes{0x03, rig.master.sent().back()[1], 0x01, 33}));
        EXPECT_EQ(rig.ecu.read(0x5000, block.size()), block);
    }
}

TEST(CcpMaster, MapsReturnCodesAndCountsATransferThatStoppedEarlyAsFailed)
{
    const struct {
        uint8_t code;
        int status;
        const char* name;
    } cases[] = {
        {0x10, ecu_status::busy, "RcCmdProcessorBusy"},      {0x32, ecu_status::out_of_range, "RcParametersOutOfRange"},
        {0x33, ecu_status::access_denied, "RcAccessDenied"}, {0x18, ecu_status::protocol_error, "RcKeyRequest"},
        {0x77, ecu_status::protocol_error, "<UNKNOWN>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CcpRig rig;
        ASSERT_EQ(rig.master.connect(), 0);
        rig.ecu.set_faults({.refusals = {{0x0f, c.code}, {0x03, c.code}}});
        Bytes read(2, 0xee);
        EXPECT_EQ(rig.master.read_memory(0x10, 0, read), c.status);
        EXPECT_EQ(read, Bytes(2, 0xee));
        EXPECT_EQ(rig.master.write_memory(0x10, 0, Bytes{1}), c.status);
        EXPECT_THAT(rig.master.log.text(), HasSubstr(std::string(" -> ") + c.name + "\n"));
    }
}

// A CRM whose counter belongs to another command answers nothing, and a stream of them does not make the wait last.
TEST(CcpMaster, SkipsStaleCommandReturnsWithinOneTimeOut)
{
    CcpRig rig;
    ASSERT_EQ(rig.master.connect(), 0);
    rig.ecu.write(0x10, Bytes{0x42});
    const auto stale = [&] { rig.master.receive(0x7e1, Bytes{0xff, 0x00, 0x55, 0x99, 0x99, 0, 0, 0}); };
    stale();
    Bytes read(1);
    ASSERT_EQ(rig.master.read_memory(0x10, 0, read), 0);
    EXPECT_EQ(read, Bytes{0x42});

    rig.master.set_response_timeout(100ms);
    rig.ecu.set_faults({.silent = true});
    Chatter chatter(stale, 5ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rig.master.read_memory(0x10, 0, read), ecu_status::timeout);
    const auto took = std::chrono::steady_clock::now() - start;
    chatter.stop();
    EXPECT_LT(took, 2s);
}

TEST(CcpMaster, TakesNoDataFromAShortCommandReturn)
{
    CcpRig rig;
    ASSERT_EQ(rig.master.connect(), 0);
    EXPECT_EQ(rig.master.receive(0x7e1, Bytes{0xff, 0x00}), ecu_status::protocol_error);
    // Every CRM loses its last byte, so it holds 4 data bytes and no more.
    rig.ecu.set_faults({.short_answers = true});
    Bytes four(4, 0xee);
    EXPECT_EQ(rig.master.read_memory(0x10, 0, four), 0);
    Bytes five(5, 0xee);
    EXPECT_EQ(rig.master.read_memory(0x10, 0, five), ecu_status::protocol_error);
    EXPECT_EQ(five, Bytes(5, 0xee));
}

TEST(CcpMaster, PlacesEntriesIntoOdtsBehindThePidAndStartsTheList)
{
    CcpRig rig(SimulatedEcu::ByteOrder::motorola);
    auto& list = rig.master.add_list(3, dto_identifier);
    auto& a = rig.master.add_entry(list, 0x100, 4);
    auto& b = rig.master.add_entry(list, 0x104, 2, 2);
    auto& c = rig.master.add_entry(list, 0x106, 2);
    auto& d = rig.master.add_entry(list, 0x108, 4);
    rig.ecu.write(0x100, Bytes{1, 2, 3, 4});
    rig.ecu.write(0x104, Bytes{5, 6}, 2);
    rig.ecu.write(0x106, Bytes{7, 8});
    rig.ecu.write(0x108, Bytes{9, 10, 11, 12});
    ASSERT_EQ(rig.master.connect(), 0);
    ASSERT_EQ(rig.master.setup_daq(), 0);

    EXPECT_EQ(list.odt_count(), 2u);
    EXPECT_EQ(std::vector({a.odt_number(), b.odt_number(), c.odt_number(), d.odt_number()}),
              std::vector<uint32_t>({0, 0, 1, 1}));
    EXPECT_EQ(std::vector({a.offset(), b.offset(), c.offset(), d.offset()}), std::vector<uint32_t>({1, 5, 1, 3}));
    const auto lists = rig.ecu.daq_lists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].dto_identifier, dto_identifier);
    EXPECT_EQ(lists[0].odts[0][1], (SimulatedEcu::OdtEntry{0x104, 2, 2}));
    EXPECT_TRUE(lists[0].running);
    EXPECT_EQ(lists[0].last_odt, 1);
    EXPECT_EQ(lists[0].event_channel, 3);

    rig.ecu.trigger_event(3);
    EXPECT_THAT(a.values(), ElementsAre(Bytes{1, 2, 3, 4}));
    EXPECT_THAT(b.values(), ElementsAre(Bytes{5, 6}));
    EXPECT_THAT(c.values(), ElementsAre(Bytes{7, 8}));
    EXPECT_THAT(d.values(), ElementsAre(Bytes{9, 10, 11, 12}));
    EXPECT_EQ(rig.master.receive(dto_identifier + 1, Bytes{0, 1, 2, 3, 4, 5, 6, 7}), 0);
    EXPECT_EQ(a.values().size(), 1u);
}

TEST(CcpMaster, TakesDtosOfOneOrTwoDataBytes)
{
    CcpRig rig;
    auto& list = rig.master.add_list(1, dto_identifier);
    auto& byte = rig.master.add_entry(list, 0x10, 1);
    rig.ecu.write(0x10, Bytes{0x7f});
    ASSERT_EQ(rig.master.connect(), 0);
    ASSERT_EQ(rig.master.setup_daq(), 0);
    rig.ecu.trigger_event(1);
    EXPECT_THAT(byte.values(), ElementsAre(Bytes{0x7f}));
}

TEST(CcpMaster, LeavesOutEntriesBeyondTheListSizeOrLongerThanAnOdt)
{
    CcpRig rig;
    rig.ecu.set_daq_list_size(1);
    auto& list = rig.master.add_list(1, dto_identifier);
    auto& kept = rig.master.add_entry(list, 0x10, 4, 0, "kept");
    auto& wide = rig.master.add_entry(list, 0x20, 8, 0, "Wide.Value");
    auto& late = rig.master.add_entry(list, 0x30, 4, 0, "Second.Odt");
    ASSERT_EQ(rig.master.connect(), 0);
    ASSERT_EQ(rig.master.setup_daq(), 0);
    const auto log = rig.master.log.text();
    EXPECT_THAT(log, HasSubstr("'Wide.Value'"));
    EXPECT_THAT(log, HasSubstr("'Second.Odt'"));
    EXPECT_EQ(list.odt_count(), 1u);
    EXPECT_EQ(wide.odt_number(), DaqEntry::unplaced);
    EXPECT_EQ(late.odt_number(), DaqEntry::unplaced);
    rig.ecu.write(0x10, Bytes{1, 2, 3, 4});
    rig.ecu.trigger_event(1);
    EXPECT_THAT(kept.values(), ElementsAre(Bytes{1, 2, 3, 4}));
}

TEST(CcpMaster, EndsTheSetUpAtARefusedCommandButNotAtTheSessionStatus)
{
    const struct {
        uint8_t command;
        int status;
    } cases[] = {
        {0x14, ecu_status::access_denied}, // GET_DAQ_SIZE
        {0x16, ecu_status::out_of_range},  // WRITE_DAQ
        {0x06, ecu_status::busy},          // START_STOP
        {0x0c, ecu_status::success},       // SET_S_STATUS does not count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CcpMaster::command_name(c.command));
        CcpRig rig;
        rig.master.add_entry(rig.master.add_list(1, dto_identifier), 0x10, 2);
        ASSERT_EQ(rig.master.connect(), 0);
        const uint8_t code = c.status == ecu_status::access_denied  ? 0x33
                             : c.status == ecu_status::out_of_range ? 0x32
                                                                    : 0x10;
        rig.ecu.set_faults({.refusals = {{c.command, code}}});
        EXPECT_EQ(rig.master.setup_daq(), c.status);
    }
}

// A request code (key, session status, cold start, initialisation) means the ECU did not do the command: a connect
// or set-up that it ends has failed, though a transfer's table entry reads success.
TEST(CcpMaster, CountsAConnectOrSetUpEndedByARequestCodeAsFailed)
{
    for (const uint8_t code : {0x18, 0x19, 0x20, 0x22}) {
        SCOPED_TRACE(code);
        CcpRig refused;
        refused.ecu.set_faults({.refusals = {{0x01, code}}});
        EXPECT_EQ(refused.master.connect(), ecu_status::protocol_error);
        EXPECT_FALSE(refused.master.is_connected());

        CcpRig rig;
        rig.master.add_entry(rig.master.add_list(1, dto_identifier), 0x10, 2);
        ASSERT_EQ(rig.master.connect(), 0);
        rig.ecu.set_faults({.refusals = {{0x14, code}}});
        EXPECT_EQ(rig.master.setup_daq(), ecu_status::protocol_error);
    }
}

TEST(CcpMaster, StopsItsListsBeforeItDisconnects)
{
    CcpRig rig;
    rig.master.add_entry(rig.master.add_list(1, dto_identifier), 0x10, 2);
    ASSERT_EQ(rig.master.connect(), 0);
    ASSERT_EQ(rig.master.setup_daq(), 0);
    rig.master.clear_sent();
    ASSERT_EQ(rig.master.disconnect(), 0);
    const auto sent = rig.master.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (Bytes{0x06, sent[0][1], 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent[1], (Bytes{0x07, sent[1][1], 0x01, 0x00, 0x34, 0x12, 0x00, 0x00}));
    EXPECT_FALSE(rig.master.is_connected());
    EXPECT_FALSE(rig.ecu.daq_lists()[0].running);
}

} // namespace
