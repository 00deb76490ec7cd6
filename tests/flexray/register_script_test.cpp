/*
 * Checks the command text that configures the FlexRay controller, and the number conversions used
 * around it. Parameters enter fr_register_script as a cluster source and a controller source,
 * which may be empty, a property list or the driver's own list, and leave as lines in which
 * several values can share one 32-bit word. The last two tests cover the parsing of slot ids and
 * the step from a physical to a raw value.
 */
#include "ecudesc/model/property.h"
#include "flexray/fr_message_record.h"
#include "flexray/fr_script_binding.h"
#include "flexray/parameter_list.h"
#include "flexray/register_script.h"

#include <gmock/gmock.h>

using testing::Contains;
using testing::ElementsAre;

namespace {

QStringList lines(const QString& text)
{
    QStringList all = text.split('\n');
    EXPECT_EQ(all.takeLast(), ""); // every line has its end
    return all;
}

// The value comes first and the offset second, both with eight lower-case hex digits, because the
// tests compare whole lines.
QString write(uint32_t value, uint32_t offset)
{
    return QString::asprintf("WRITE32(0x%08x, 0x%08x);", value, offset);
}

} // namespace

TEST(RegisterScript, WithoutParametersWritesEveryRegister)
{
    const QStringList script = lines(fr_register_script(FrParameterSource(), FrParameterSource()));
    EXPECT_EQ(script.first(), "SET_CONFIGMODE();");
    EXPECT_EQ(script[1], "CHECK_CTRL_TYPE(0x1010);");
    EXPECT_EQ(script[2], "WRITE32(0x00000000, 0x00000028);");
    EXPECT_EQ(script.last(), "CONFIG_COMPLETE();");
    EXPECT_THAT(script, Contains(write(0x04000000, 0x80)));
    EXPECT_THAT(script, Contains(write(0xffffffff, 0xac)));
    // The size is 158, so the closing line has index 157 and the last buffer's six lines have 151
    // to 156. Index 153 is thus its third line and 156 its last. Buffers count from 0, which makes
    // the 21st number 20.
    EXPECT_EQ(script.size(), 2 + 29 + 21 * 6 + 1);
    // The last buffer: its third header word, and its number.
    EXPECT_EQ(script[script.size() - 5], write(394, 0x508));
    EXPECT_EQ(script[script.size() - 2], write(20, 0x514));
    EXPECT_EQ(script[script.size() - 3], "WAIT_TILL_CLEARED32(0x80000000, 0x00000514);");
}

TEST(RegisterScript, TakesTheControllersValueBeforeTheClustersAndReadsEitherSpelling)
{
    PhPropertyList cluster;
    cluster.set_int("MACRO_PER_CYCLE", 5000);
    cluster.set_int("SYNC_NODE_MAX", 9);
    cluster.set_int("WAKE_UP_SYMBOL_TX_LOW", 60);
    cluster.set_int("WAKE_UP_SYMBOL_TX_IDLE", 180);
    cluster.set_int("WAKE_UP_SYMBOL_RX_LOW", 44);
    cluster.set_int("WAKE_UP_SYMBOL_RX_IDLE", 59);
    cluster.set_int("LISTEN_TIMEOUT", 7);
    cluster.set_int("LISTEN_NOISE", 2);
    PhPropertyList controller;
    // A value of 0 still counts as given: what decides is that the controller has the parameter,
    // not that it is nonzero.
    controller.set_int("LISTEN_TIMEOUT", 0);
    controller.set_int("WAKE_UP_PATTERN", 63);
    // The fraction is dropped, not rounded: 3.9 becomes 3, which shifted by 11 is 0x1800.
    controller.add("COLD_START_ATTEMPTS", ph_double(3.9));

    const QStringList script = lines(fr_register_script(FrParameterSource(&cluster), FrParameterSource(&controller)));
    EXPECT_THAT(script, Contains(write(0x00091388, 0xa4)));
    EXPECT_THAT(script, Contains(write(0x3cb42c3b, 0x94)));
    EXPECT_THAT(script, Contains(write(0x02000000, 0x84))); // the controller's 0 wins over the cluster's 7
    EXPECT_THAT(script, Contains(write(63u << 26, 0x90)));
    EXPECT_THAT(script, Contains(write(0x04000000 | 3 << 11, 0x80)));
}

// The defaults must give the same wake-up word, 0x3cb42c3b, as the property names in the test
// before. The last word works out as 0x0480f800: bits 26 and 23, plus 31 attempts shifted by 11
// (0xf800).
TEST(RegisterScript, TheDriversListsFeedItUnderTheirOwnNames)
{
    const FrParameterList cluster = default_cluster_parameters();
    const FrParameterList controller = default_controller_parameters();
    const QStringList script = lines(fr_register_script(FrParameterSource(cluster), FrParameterSource(controller)));
    EXPECT_THAT(script, Contains(write(0x3cb42c3b, 0x94)));
    // ALLOW_HALT_DUE_TO_CLOCK is true, SINGLE_SLOT_ENABLED false, 31 attempts.
    EXPECT_THAT(script, Contains(write(((2 + 16) * 64 * 32 + 31) * 2048, 0x80)));
}

// A final h or H makes the digits hexadecimal, so 12h is 18. Without it, reading stops at the
// first character that is no decimal digit: 1a is 1. Text that does not start with a usable digit
// gives no id.
TEST(SlotIdText, ReadsDecimalOrHexadecimalWithTrailingLetters)
{
    const struct {
        const char* text;
        std::optional<uint32_t> id;
    } cases[] = {
        {"12", 12}, {"12h", 0x12},      {"7dfH", 0x7df},     {"12w", 12},
        {"1a", 1},  {"", std::nullopt}, {"h", std::nullopt}, {"x12", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_fr_id_text(c.text), c.id);
    }
}

// A quotient that misses a whole number only by floating-point error counts as that number, on
// both sides of zero: 0.3 / 0.1 gives 3. Others lose their fraction: 0.26 / 0.1 = 2.6 gives 2, and
// (-9.2 + 10) / 0.5 = 1.6 gives 1. A factor of 0 has no raw value.
TEST(PhysicalValue, TakesTheIntendedStepAndOtherwiseTruncates)
{
    const struct {
        double factor;
        double offset;
        double physical;
        std::optional<double> raw;
    } cases[] = {
        {0.1, 0, 0.3, 3},    {0.1, 0, 10, 100},       {0.1, 0, 0.26, 2},
        {0.5, -10, -9.2, 1}, {0, 0, 5, std::nullopt}, {0.1, 0, -0.3, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.physical);
        EXPECT_EQ(fr_message_record::physical_to_raw(c.factor, c.offset, c.physical), c.raw);
    }
}
