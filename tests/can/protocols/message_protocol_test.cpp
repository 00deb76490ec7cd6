/*
 * Checks how the message protocols turn an identifier into a lookup key and column texts, and how
 * setting a named field rewrites the identifier.
 */
#include "can/protocols/message_protocol.h"

using testing::ElementsAre;

namespace {

// Registers before every lookup, so repeated registration must not add entries; the exact list of
// names below depends on that.
std::unique_ptr<ScriptMessageProtocol> message_type(const char* name)
{
    register_message_protocols();
    return ScriptMessageProtocol::create(name);
}

CanFrame extended(uint32_t id)
{
    return {.id = id, .flags = CANMSG_FLAG_EXT_ID};
}

TEST(MessageProtocol, IsFoundByItsExactName)
{
    EXPECT_EQ(message_type("ISO11783")->name(), "ISO11783");
    EXPECT_EQ(message_type("j1939"), nullptr);
    EXPECT_EQ(message_type("*** None ***"), nullptr);
    EXPECT_THAT(ScriptMessageProtocol::names(), ElementsAre("J1939", "ISO11783", "ARINC825"));
}

TEST(MessageProtocol, KeysAndColumnsFollowTheIdentifierLayout)
{
    // In 0x18fef10a the byte fe is at least f0, so f1 belongs to the group number and the message
    // goes to all. In 0x8def2117 the byte ef is below it, so 21 is the destination and drops out
    // of the key.
    const struct {
        const char* type;
        CanFrame frame;
        uint32_t key;
        const char* columns;
    } cases[] = {
        {"J1939", extended(0x18fef10a), 0x8000fef1, "6|0FEF1|0A|all|"},
        {"J1939", {.id = 0x8def2117}, 0x8001ef00, "3|1EF00|17|21|"},
        {"J1939", {.id = 0x123}, 0x123, "||||"},
        {"ISO11783", extended(0x1ce72680), 0x8000e700, "7|0E700|80|26|ECU to VT|"},
        {"ARINC825", extended(0x0821048d), 0x8821048d, "NOC|04|0|0|1|0123|1|"},
        {"ARINC825", extended(0x13fe680e), 0x93fe680e, "NSC|7F|1|1|0|34/03|2|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        const auto type = message_type(c.type);
        EXPECT_EQ(type->lookup_key(c.frame), c.key);
        std::string columns;
        for (int i = 0; i < type->column_count(); ++i) {
            const std::string text = type->format_column(c.frame, i);
            // Strictly less, so each column keeps at least one character free.
            EXPECT_LT(std::ssize(text), type->column_width(i));
            columns += text + '|';
        }
        EXPECT_EQ(columns, c.columns);
    }
}

TEST(MessageProtocol, AFieldChangesOnlyItsOwnBits)
{
    // Field names ignore case and blanks, and 0x10a is cut to its low byte 0a. Changing from a
    // broadcast group to 0xef00 fills in ff as destination, while an existing destination 21 is
    // kept.
    const struct {
        const char* type;
        uint32_t before;
        const char* field;
        uint32_t value;
        std::optional<uint32_t> after;
    } cases[] = {
        {"ISO11783", 100, "pgn", 0xfef1, 0x00fef164},     {"ISO11783", 0x18fef164, " SA", 0x10a, 0x18fef10a},
        {"J1939", 0x18ea2101, "pgn", 0xef00, 0x18ef2101}, {"J1939", 0x18fef101, "pgn", 0xef00, 0x18efff01},
        {"J1939", 0x18ef2101, "da", 3, 0x18ef0301},       {"J1939", 0x18fef101, "da", 3, std::nullopt},
        {"J1939", 0x18fef101, "doc", 3, std::nullopt},    {"ARINC825", 0x1fffffff, "doc", 0, 0x1fff0003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        CanFrame frame{.id = c.before};
        // A refused field must leave both the identifier and its kind untouched; a successful one
        // makes the frame extended.
        EXPECT_EQ(message_type(c.type)->set_field(frame, c.field, c.value), c.after.has_value());
        EXPECT_EQ(frame.id, c.after.value_or(c.before));
        EXPECT_EQ(frame.is_extended(), c.after.has_value());
    }
}

} // namespace
