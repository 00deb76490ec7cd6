/*
 * Checks how a PhProperty reads and calculates numbers and how a PhConversion turns a coded value
 * into a physical one. A property holds an integer or a double, and the tests pin when it changes
 * from one to the other. Conversions are tested through to_physical() and linear_coefficients(),
 * which must agree; what they cannot express as a straight line leaves the value raw and the
 * coefficients untouched.
 */
#include "ecudesc/model/coding.h"
#include "support/allocations.h"

#include <gtest/gtest.h>

namespace {

// The order of the coefficients is kept and matters: with two in the numerator, the factor comes
// first and the offset second.
PhRef<PhConversion> conversion_of(PhConversionType type, const std::vector<double>& numerator,
                                  const std::vector<double>& denominator)
{
    const auto conversion = ph_new<PhConversion>();
    conversion->conversion_type = type;
    for (const double value : numerator)
        conversion->numerator.append(ph_double(value));
    for (const double value : denominator)
        conversion->denominator.append(ph_double(value));
    return conversion;
}

} // namespace

TEST(PhProperty, ReadsNumbersInEveryNotation)
{
    // Whole numbers outside the signed 32 bit range become doubles. In "0x1E" the E is a digit,
    // and in "12each" it starts no exponent, so reading stops after 12.
    const struct {
        const char* text;
        bool is_int;
        double value;
    } cases[] = {
        {"15", true, 15},
        {" +15 ", true, 15},
        {"-2147483648", true, -2147483648.0},
        {"1.5", false, 1.5},
        {"2.", false, 2},
        {"1E-3", false, 0.001},
        {"1e3", false, 1000},
        {"12each", true, 12},
        {"0x1E", true, 30},
        {"-0x10", true, -16},
        {"4294967295", false, 4294967295.0},
        {"0xFFFFFFFF", false, 4294967295.0},
        {"18446744073709551615", false, 18446744073709551615.0},
        {"word", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PhProperty property;
        // True even for "word", which reads as the integer 0, so the return value does not tell
        // numbers from other text.
        ASSERT_TRUE(property.from_text(c.text));
        EXPECT_EQ(property.is_int(), c.is_int);
        EXPECT_EQ(property.to_double(), c.value);
    }
    // Unlike a property, this function keeps the low 32 bits: 4294967295 comes back as -1, whose
    // bits are 0xffffffff. Fractions are cut towards zero.
    EXPECT_EQ(uint32_t(ph_text_to_int("0x98FEF100")), 0x98fef100);
    EXPECT_EQ(uint32_t(ph_text_to_int("4294967295")), 0xffffffff);
    EXPECT_EQ(ph_text_to_int("-7.9"), -7);
}

TEST(PhProperty, IntegersStayIntegersOnlyWhereTheResultIsOne)
{
    PhProperty value(7);
    // 7 / 2.5 is 2.8, which is stored as the rounded integer 3. The next division starts from that
    // 3 and therefore gives 6, not 5.6.
    value.divide(2.5);
    EXPECT_TRUE(value.is_int());
    EXPECT_EQ(value.to_int(), 3);
    value.divide(0.5);
    EXPECT_TRUE(value.is_double());
    EXPECT_EQ(value.to_double(), 6);

    // The quotient 2147483648 is one too large for an integer, so the property turns into a
    // double, and to_int() then stops at the largest integer.
    value.set_int(INT32_MIN);
    value.divide(-1);
    EXPECT_EQ(value.to_double(), 2147483648.0);
    EXPECT_EQ(value.to_int(), INT32_MAX);

    value.set_int(2);
    value.multiply(PhProperty(3));
    value.negate();
    EXPECT_TRUE(value.is_int());
    value.add(PhProperty(0.5));
    EXPECT_FALSE(value.is_int());
    EXPECT_EQ(value.to_double(), -5.5);
    // Division by zero gives an infinity with the sign of the dividend, here -5.5.
    value.divide(0);
    EXPECT_TRUE(value.is_neg_infinite());
}

TEST(PhConversion, EvaluatesStraightLinesAndLeavesTheRestRaw)
{
    using enum PhConversionType;
    // For two coefficients the value is (factor * x + offset) / denominator: {2, 5} over {4} makes
    // (20 + 5) / 4 = 6.25. A zero denominator is ignored, which leaves 25, and a lone rational
    // coefficient is a constant.
    const struct {
        PhConversionType type;
        std::vector<double> numerator;
        std::vector<double> denominator;
        bool understood;
        double physical; // of 10
    } cases[] = {
        {identity, {2, 5}, {}, true, 10},   {rational, {2, 5}, {4}, true, 6.25},   {rational, {2, 5}, {0}, true, 25},
        {rational, {1, 0}, {}, true, 10},   {rational, {7}, {}, true, 7},          {rational, {1, 2, 3}, {}, false, 10},
        {linear, {0.5, -10}, {}, true, -5}, {linear, {1, -40}, {10}, true, -3},    {linear, {}, {}, true, 10},
        {table, {2, 5}, {}, false, 10},     {rational, {2, 5}, {1, 4}, false, 10}, {interpolation, {}, {}, false, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const auto conversion = conversion_of(c.type, c.numerator, c.denominator);
        // Counted after the conversion is built, so that just the work of to_physical() is
        // measured; nothing that allocates may come in between.
        const std::size_t allocations = test_support::allocation_count();
        PhProperty result;
        conversion->to_physical(PhProperty(10), result);
        EXPECT_EQ(test_support::allocation_count(), allocations);
        EXPECT_DOUBLE_EQ(result.to_double(), c.physical);
        // A result of 10 is the raw integer passed through, even for factor 1 and offset 0; a
        // calculated result is a double.
        EXPECT_EQ(result.is_int(), c.physical == 10);

        // These starting values matter: where the call returns false they must survive, so that
        // the line below yields the raw 10.
        double factor = 1;
        double offset = 0;
        EXPECT_EQ(conversion->linear_coefficients(factor, offset), c.understood);
        EXPECT_DOUBLE_EQ(factor * 10 + offset, c.physical);
    }
}

TEST(PhConversion, InterpolatesBetweenExactlyTwoPoints)
{
    const auto conversion = conversion_of(PhConversionType::interpolation, {}, {});
    conversion->table = ph_new<PhConversion>();
    // Each call adds a point to the same table, so the three expectations depend on their order.
    // The lower limit is the coded value and the constant the physical one.
    const auto physical_with_point = [&](int x, int y) {
        PhCompuScale& point = conversion->table->scales.append_new();
        point.lower_limit.set_int(x);
        point.const_value.set_int(y);
        PhProperty result;
        conversion->to_physical(PhProperty(40), result);
        return result.to_double();
    };
    EXPECT_EQ(physical_with_point(20, 20), 40);
    // The slope is (60 - 20) / (100 - 20) = 0.5, so 40 becomes 20 + 0.5 * 20 = 30. With one point
    // or three the value stays 40.
    EXPECT_EQ(physical_with_point(100, 60), 30);
    EXPECT_EQ(physical_with_point(200, 0), 40);
}

TEST(PhConversion, TwoPointsAtOneCodedValueConvertNothing)
{
    const auto conversion = conversion_of(PhConversionType::interpolation, {}, {});
    conversion->table = ph_new<PhConversion>();
    // Both points lie at 5, so the slope would need a division by zero.
    for (const int y : {10, 60}) {
        PhCompuScale& point = conversion->table->scales.append_new();
        point.lower_limit.set_int(5);
        point.const_value.set_int(y);
    }
    PhProperty result;
    conversion->to_physical(PhProperty(40), result);
    EXPECT_EQ(result.to_double(), 40);

    double factor = 1;
    double offset = 0;
    EXPECT_FALSE(conversion->linear_coefficients(factor, offset));
    EXPECT_EQ(factor, 1);
    EXPECT_EQ(offset, 0);
}
