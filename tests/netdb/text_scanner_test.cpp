#include "netdb/text_scanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(TextScanner, ReadsNumbersOfEveryFormAndStopsWhereTheyEnd)
{
    // Around the lengths up to which short numbers are read digit by digit, and every way in which a number goes on
    const struct {
        const char* text;
        double real;
        int64_t integer;
        const char* rest;
    } cases[] = {
        {"0 ;", 0, 0, ";"},
        {"007;", 7, 7, ";"},
        {"+42 x", 42, 42, "x"},
        {"-42,", -42, -42, ","},
        {"999999999999999]", 999999999999999.0, 999999999999999, "]"},
        {"1234567890123456789|", 1234567890123456789.0, 1234567890123456789, "|"},
        {"9999999999999999999 ", 1e19, int64_t(9999999999999999999ULL), ""},
        {"18446744073709551615", 18446744073709551615.0, -1, ""},
        {"0x1F)", 31, 31, ")"},
        {"0XfF", 255, 255, ""},
        {"12e2 a", 1200, 1200, "a"},
        {"2.75|", 2.75, 2, "|"},
        {"-2.75|", -2.75, -2, "|"},
        {"5.", 5, 5, ""},
        {".5;", 0.5, 0, ";"},
        {"1E-002]", 0.01, 0, "]"},
        {"12abc", 12, 12, "abc"},
        {"3x", 3, 3, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextScanner reals(c.text);
        EXPECT_EQ(reals.expect_real(), c.real);
        EXPECT_STREQ(reals.position(), c.rest);
        TextScanner integers(c.text);
        EXPECT_EQ(integers.expect_integer(), c.integer);
        EXPECT_EQ(integers.position(), reals.position());
    }

    TextScanner negative_zero("-0");
    EXPECT_TRUE(std::signbit(negative_zero.expect_real()));
    TextScanner too_large("18446744073709551616");
    EXPECT_THROW(too_large.expect_integer(), TextScanner::Error);
    TextScanner huge("1.7976931348623158e309");
    EXPECT_EQ(huge.expect_real(), std::numeric_limits<double>::max());
}

} // namespace
