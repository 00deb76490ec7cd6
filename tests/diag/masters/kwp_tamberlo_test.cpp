#include "diag/masters/kwp_tamberlo.h"
#include "master_rig.h"

#include <gmock/gmock.h>

using namespace masters_test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

struct KwpRig {
    KwpRig() : ecu(SimulatedEcu::Protocol::kwp), master(ecu) { ecu.set_response_identifier(0x7e8); }

    SimulatedEcu ecu;
    Wired<KwpTamberlo> master;
};

TEST(KwpTamberlo, OpensTheSessionsAndUnlocksOnlyWhenAsked)
{
    KwpRig plain;
    ASSERT_EQ(plain.master.connect(), 0);
    EXPECT_THAT(plain.master.sent(), ElementsAre(Bytes{0x02, 0x10, 0x89}, Bytes{0x02, 0x10, 0x86}));
    EXPECT_TRUE(plain.master.is_connected());

    KwpRig locked;
    XorKey key;
    locked.master.set_seed_key_handler(&key);
    locked.master.set_use_seed_key(true);
    locked.ecu.set_seed({0xbe, 0xef});
    locked.ecu.set_daq_locked(true);
    ASSERT_EQ(locked.master.connect(), 0);
    EXPECT_FALSE(locked.ecu.is_daq_locked());
    EXPECT_THAT(locked.master.sent(),
                ElementsAre(Bytes{0x02, 0x10, 0x89}, Bytes{0x02, 0x27, 0x01},
                            Bytes{0x04, 0x27, 0x02, 0xbe ^ 0x5a, 0xef ^ 0x5a}, Bytes{0x02, 0x10, 0x86}));
    const auto log = locked.master.log.text();
    EXPECT_THAT(log, HasSubstr("KWP: GET_SEED / 04 27 02 ** **  -> Success\n"));
    EXPECT_THAT(log, HasSubstr("key=(**,**)"));
    EXPECT_THAT(log, Not(HasSubstr(hex_text(Bytes{0xbe ^ 0x5a}))));

    KwpRig wrong;
    wrong.master.set_seed_key_handler(&key);
    wrong.master.set_use_seed_key(true);
    wrong.ecu.set_faults({.wrong_keys = true});
    EXPECT_EQ(wrong.master.connect(), ecu_status::access_denied);
    EXPECT_THAT(wrong.master.log.text(), HasSubstr("-> RcInvalidKey\n"));
}

TEST(KwpTamberlo, ReadsMemoryInChunksOfFiveBytes)
{
    KwpRig rig;
    const Bytes memory{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    rig.ecu.write(0x100, memory);
    ASSERT_EQ(rig.master.connect(), 0);
    rig.master.clear_sent();
    Bytes read(12);
    ASSERT_EQ(rig.master.read_memory(0x100, 0, read), 0);
    EXPECT_EQ(read, memory);
    EXPECT_THAT(rig.master.sent(),
                ElementsAre(Bytes{0x05, 0x23, 0x00, 0x01, 0x00, 0x05}, Bytes{0x05, 0x23, 0x00, 0x01, 0x05, 0x05},
                            Bytes{0x05, 0x23, 0x00, 0x01, 0x0a, 0x02}));
}

TEST(KwpTamberlo, RefusesWhatItCannotDoWithoutSending)
{
    KwpRig rig;
    Bytes read(2);
    EXPECT_EQ(rig.master.read_memory(0x100, 0, read), ecu_status::not_connected);
    EXPECT_EQ(rig.master.disconnect(), ecu_status::not_connected);
    ASSERT_EQ(rig.master.connect(), 0);
    rig.master.clear_sent();
    EXPECT_EQ(rig.master.write_memory(0x100, 0, read), ecu_status::access_denied);
    EXPECT_EQ(rig.master.read_memory(0x1000000, 0, read), ecu_status::out_of_range);
    EXPECT_EQ(rig.master.read_memory(0xffffff, 0, read), ecu_status::out_of_range);
    EXPECT_THAT(rig.master.sent(), IsEmpty());
    Bytes last(1);
    EXPECT_EQ(rig.master.read_memory(0xffffff, 0, last), 0);
}

TEST(KwpTamberlo, WaitsWhileTheEcuAsksForTimeAndGivesUpAtTheLimit)
{
    KwpRig rig;
    rig.ecu.write(0x10, Bytes{0x12, 0x34});
    ASSERT_EQ(rig.master.connect(), 0);
    rig.ecu.set_faults({.pending_answers = 2});
    Bytes read(2);
    ASSERT_EQ(rig.master.read_memory(0x10, 0, read), 0);
    EXPECT_EQ(read, (Bytes{0x12, 0x34}));

    // An ECU that asks for time again and again.
    rig.ecu.set_faults({.silent = true});
    rig.master.set_response_timeout(30ms);
    rig.master.set_pending_limit(100ms);
    Chatter ecu([&] { rig.master.receive(0x7e8, Bytes{0x03, 0x7f, 0x23, 0x78}); }, 5ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rig.master.read_memory(0x10, 0, read), ecu_status::timeout);
    const auto took = std::chrono::steady_clock::now() - start;
    ecu.stop();
    EXPECT_GE(took, 100ms);
    EXPECT_LT(took, 2s);
}

TEST(KwpTamberlo, TakesOnlyTheResponseToItsOwnRequest)
{
    KwpRig rig;
    ASSERT_EQ(rig.master.connect(), 0);
    rig.master.set_response_timeout(30ms);
    rig.ecu.set_faults({.silent = true});
    Bytes read(2, 0xee);
    const Bytes strays[] = {
        {0x03, 0x50, 0x86, 0x00}, // another service's answer
        {0x03, 0x7f, 0x10, 0x31}, // another service's refusal
        {0x10, 0x08, 0x63, 0x01}, // not a single frame
    };
    for (const auto& stray : strays) {
        rig.master.receive(0x7e8, stray);
        EXPECT_EQ(rig.master.read_memory(0x10, 0, read), ecu_status::timeout);
    }
    EXPECT_EQ(read, Bytes(2, 0xee));
    EXPECT_EQ(rig.master.receive(0x7e8, Bytes{0x01, 0x50}), ecu_status::protocol_error);
}

TEST(KwpTamberlo, MapsNegativeResponsesAndNeverDeliversTheirBytes)
{
    const struct {
        uint8_t code;
        int status;
        const char* name;
    } cases[] = {
        {0x12, ecu_status::out_of_range, "RcInvalidMode"},
        {0x33, ecu_status::access_denied, "RcNoSecurityAccess"},
        {0x31, ecu_status::protocol_error, "<UNKNOWN>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KwpRig rig;
        ASSERT_EQ(rig.master.connect(), 0);
        rig.ecu.set_faults({.refusals = {{0x23, c.code}}});
        Bytes read(2, 0xee);
        EXPECT_EQ(rig.master.read_memory(0x10, 0, read), c.status);
        EXPECT_EQ(read, Bytes(2, 0xee));
        EXPECT_THAT(rig.master.log.text(),
                    HasSubstr(std::string("KWP: READ_BY_ADDRESS / 05 23 00 00 10 02  -> ") + c.name + "\n"));
    }

    KwpRig cut;
    ASSERT_EQ(cut.master.connect(), 0);
    cut.ecu.set_faults({.short_answers = true});
    Bytes read(2, 0xee);
    EXPECT_EQ(cut.master.read_memory(0x10, 0, read), ecu_status::protocol_error);
    EXPECT_EQ(read, Bytes(2, 0xee));
}

TEST(KwpTamberlo, LeavesTheSession)
{
    KwpRig rig;
    ASSERT_EQ(rig.master.connect(), 0);
    rig.master.clear_sent();
    ASSERT_EQ(rig.master.disconnect(), 0);
    EXPECT_THAT(rig.master.sent(), ElementsAre(Bytes{0x03, 0x10, 0x81, 0x00}));
    EXPECT_FALSE(rig.master.is_connected());
}

} // namespace
