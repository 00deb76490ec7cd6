#include "can/protocols/message_protocol.h"
#include "netdb/cluster_list.h"
#include "windows/send/identifier_text.h"

#include <gtest/gtest.h>

namespace {

class IdentifierText : public testing::Test {
protected:
    IdentifierText()
    {
        register_message_protocols();
        add("Ramp", 0x100, false);
        add("ABS", 0x200, false);
        add("Cruise", 0x18fef100, true);
    }

    void add(const char* name, uint32_t id, bool extended)
    {
        auto message = std::make_unique<CANdbMessage>();
        message->set_name(name);
        message->id = id;
        message->extended = extended;
        cluster.add_message(std::move(message));
    }

    CANdbClusterList databases;
    CANdbCluster& cluster = *databases.append(std::make_unique<CANdbCluster>());
};

TEST_F(IdentifierText, GivesIdentifierFlagsAndMessage)
{
    const auto j1939 = ScriptMessageProtocol::create("J1939");
    const struct {
        const char* typed;
        const char* shown;
        uint32_t id;
        uint32_t flags;
        const char* message;
    } cases[] = {
        {"7FFh", "7FFh", 0x7ff, 0, ""},
        {"1Fx", "1Fx", 1, CANMSG_FLAG_EXT_ID, ""},
        {"100r", "100r", 100, CANMSG_FLAG_REMOTE, ""},
        {"5l+", "5l+", 5, CANMSG_FLAG_FDF | CANMSG_FLAG_BRS, ""},
        {"e", "ERROR FRAME", 0, CANMSG_FLAG_ERROR, ""},
        {"Error Frame", "ERROR FRAME", 0, CANMSG_FLAG_ERROR, ""},
        {"", "0", 0, 0, ""},
        {"0x100", "0", 0, 0, ""},
        {"Ramp", "Ramp", 0x100, 0, "Ramp"},
        {"ABS", "ABS", 0x200, 0, "ABS"},
        {"Cruise", "Cruise", 0x18fef100, CANMSG_FLAG_EXT_ID, "Cruise"},
        {"Cruise:100s", "Cruise:100s", 100, CANMSG_FLAG_ONE_SHOT, "Cruise"},
        {"Ramp:x", "Ramp:x", 0x100, 0, "Ramp"},
        {"0, pgn = FEF1h,sa=10,prio=,odd=1", "0, pgn = FEF1h,sa=10,prio=,odd=1", 0xfef10a, CANMSG_FLAG_EXT_ID, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const SendIdentifier identifier = read_identifier(c.typed, &databases, j1939.get());
        EXPECT_EQ(identifier.text, c.shown);
        EXPECT_EQ(identifier.id, c.id);
        EXPECT_EQ(identifier.flags, c.flags);
        EXPECT_EQ(identifier.message ? identifier.message->name() : "", c.message);
    }
}

TEST_F(IdentifierText, CanBeTypedOnlyWhileItMeansSomething)
{
    const auto accepts = [this](QString text) {
        int position = 0;
        return IdentifierValidator(&databases).validate(text, position) == QValidator::Acceptable;
    };
    for (const char* text : {"", "12hx", "err", "Ramp", "Ramp:", "Ramp:10h", "1,anything"})
        EXPECT_TRUE(accepts(text)) << text;
    for (const char* text : {"Ram", "12xh", "Other:1", "Ramp:z", "1\n"})
        EXPECT_FALSE(accepts(text)) << text;
}

} // namespace
