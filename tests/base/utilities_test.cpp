#include "base/bit_set.h"
#include "base/key_code.h"
#include "base/number_text.h"
#include "base/paths.h"
#include "base/recent_list.h"
#include "base/timestamp.h"
#include "base/xml_text.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>

TEST(NumberText, ReadsNumbersAsUsersTypeThem)
{
    const struct {
        const char* text;
        int value;
        bool ok;
    } cases[] = {
        {"  -0x1F", -31, true}, {"101b", 5, true}, {"1Fh", 31, true},  {"FFh", 0, false},        {"12 34", 12, true},
        {"1a", 1, false},       {"", 0, true},     {"-1z", -1, false}, {"0xffffffff", -1, true},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(text_to_int(c.text, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(NumberText, WritesWithoutRegardToTheLocale)
{
    const test_support::CommaLocale locale;
    EXPECT_EQ(int_to_text(255, 16, 8), "ffH");
    EXPECT_EQ(int_to_text(4660, 16, 3), "34H");
    EXPECT_EQ(int_to_text(-1, 16, 9), "ffffffffH");
    EXPECT_EQ(int_to_text(INT_MIN, 10), "-2147483648");
    EXPECT_EQ(int_to_text(-12345, 10, 3), "-45");
    EXPECT_EQ(hex_text(0x1abc, 3) + hex_text(5, 2), "abc05");
    std::string wide = "=";
    append_hex(wide, 0xab, 18, LetterCase::upper);
    EXPECT_EQ(wide, "=0000000000000000AB");
    EXPECT_EQ(general_text(-1234567.0), "-1.23457e+06");
    EXPECT_EQ(exact_text(1234567.0), "1234567");
    EXPECT_EQ(exact_text(0.1), "0.1");
    EXPECT_EQ(fixed_text(-1.7e308, 2).size(), 313u);
    EXPECT_EQ(leading_double(" +2.5e1x"), 25.0);
}

TEST(Timestamp, BorrowsAcrossSecondsAndZero)
{
    EXPECT_EQ(ZelTimestamp(2, 100) - ZelTimestamp(1, 200), ZelTimestamp(0, 999'900));
    EXPECT_EQ(ZelTimestamp(0, 0) - ZelTimestamp(0, 1), ZelTimestamp(-1, 999'999));
}

TEST(Paths, BecomeRelativeOnlyBelowASharedDirectory)
{
    const struct {
        const char* base;
        const char* file;
        int result;
        const char* rewritten;
    } cases[] = {
        {"/a/d/e", "/a/b/c.txt", 1, "../../b/c.txt"},
        {"/a/b", "/a/b/c.txt", 1, "c.txt"},
        {"/a/B", "/a/b/c.txt", 1, "../b/c.txt"},
        {"/x", "/a/c.txt", -1, "/a/c.txt"},
        {"/a", "b/c.txt", 0, "b/c.txt"},
    };
    for (const auto& c : cases) {
        QFileInfo file(c.file);
        EXPECT_EQ(make_relative_path(c.base, file), c.result) << c.base;
        EXPECT_EQ(file.filePath(), c.rewritten);
    }
    EXPECT_EQ(replace_extension("dir.old/name", "csv"), "dir.old/name.csv");
    EXPECT_EQ(replace_extension("a.b.c", "csv"), "a.b.csv");
}

TEST(XmlText, EscapesWhatWouldBreakTheFile)
{
    EXPECT_EQ(xml_escaped("a&b <\xe4/>"), "a&#38;b&#32;&#60;&#228;&#47;&#62;");
}

TEST(BitSet, AgreesWithAPlainOneAndCountsExactly)
{
    constexpr uint32_t first = 10, size = 100;
    ZelSparseBitSet set(first, size, 13);
    std::bitset<size> model;
    std::mt19937 random(5);
    for (int round = 0; round < 2000; ++round) {
        const uint32_t a = random() % size, b = round % 3 ? a : random() % size;
        const bool value = random() % 2;
        ASSERT_EQ(value ? set.set_range(first + a, first + b) : set.clear_range(first + a, first + b), 0);
        for (uint32_t i = std::min(a, b); i <= std::max(a, b); ++i)
            model[i] = value;
        ASSERT_EQ(set.count(), model.count());
        for (uint32_t i = 0; i < size; ++i)
            ASSERT_EQ(set.test(first + i), model[i]);
    }
    set.set_all();
    EXPECT_EQ(set.count(), size);
    EXPECT_EQ(set.clear(first + size), -1);
    EXPECT_FALSE(set.test(first - 1));
}

TEST(RecentList, MovesARepeatedNameToTheFrontAndDropsTheOldest)
{
    ZelRecentList list(2);
    for (const char* name : {"a", "b", "a", "c"})
        list.add(name);
    EXPECT_EQ(list.at(0) + list.at(1), "ca");
    EXPECT_TRUE(list.at(2).isNull());
}

TEST(KeyCode, ConvertsTextsAndEvents)
{
    const std::pair<const char*, uint32_t> cases[] = {
        {"Ctrl-A", 0x400041}, {"ctrl A", 0x400041}, {"SHIFTF5", 0x201034}, {"SPACE", 0x20}, {"+A", 0x41},
        {"shift+ctrl+a", 0},  {"F13", 0},           {"CTRL+a", 0},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(key_text_to_code(text), code) << text;
    EXPECT_EQ(key_code_to_text(0x801004), "ALT+RETURN");
    EXPECT_EQ(key_code_to_text(0x1040), "");
    EXPECT_EQ(key_code::from_qt(Qt::Key_F2, Qt::ControlModifier | Qt::KeypadModifier), 0x401031u);
    EXPECT_EQ(key_code::from_qt(Qt::Key_unknown), 0u);
}
