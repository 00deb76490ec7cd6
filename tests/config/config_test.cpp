/*
 * Sends configuration text through parse() and to_text(), writes and reads real files, and
 * converts stored values between kinds. reread() wraps entries in one section and returns them as
 * they are written back, so tests can state input and output as plain strings. fill() builds a
 * sample of values that are hard to store, shared by the file round trip, the damage test and the
 * failed write. Reading, writing and removing report 0 on success and -1 on failure.
 */
#include "config/config.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

/// The entries of a section as they are written after reading.
std::string reread(const std::string& entries)
{
    PnxConfig config;
    config.parse("[s]\n" + entries);
    const std::string text = config.to_text();
    // Cuts the four characters of the section line from the front and one closing character from
    // the end: for a=1, nine characters leave "a=1\n".
    return text.substr(4, text.size() - 5);
}

void fill(PnxConfig& config)
{
    PnxConfigGroup& first = *config.add_group("Trace");
    first.write_string("title", "a=\"b\"\n\tGröße 温度");
    first.write_string("long", QString(5000, 'x'));
    // Six significant digits are kept, so this comes back as 1.23457; they would turn the exact
    // value below into 12345700000.
    first.write_double("rounded", 1.23456789);
    first.write_exact_double("exact", 12345678901.0);
    first.write_exact_double("negative_zero", -0.0);
    first.write_rect("place", {-5, 50, 750, 550});
    PnxConfigGroup& rows = *first.add_group("rows");
    for (int i = 0; i < 30; ++i) {
        PnxConfigGroup& row = *rows.add_group("");
        row.write_double("limit", -HUGE_VAL);
        row.write_int_list("bytes", {i, 2, 3});
    }
    // Adds a second group named Trace instead of returning the first, so the round trip finds this
    // entry behind next_group().
    config.add_group("Trace")->write_bool("second", true);
}

} // namespace

TEST(Config, SurvivesTheFileUnderADecimalCommaAndWithCrLf)
{
    // Has to outlive both writing and reading: a comma separates list elements in this format, so
    // 1.23457 written as 1,23457 would come back as two numbers.
    const test_support::CommaLocale locale;
    const test_support::TempDir dir;
    PnxConfig written(dir.filePath("a.zel"));
    fill(written);
    ASSERT_EQ(written.write(), 0);
    const QByteArray text = dir.read("a.zel");
    EXPECT_TRUE(std::ranges::all_of(text, [](char c) { return c == '\n' || (c >= ' ' && c <= '~'); }));

    PnxConfig config(dir.write("crlf.zel", QByteArray(text).replace("\n", "\r\n")));
    ASSERT_EQ(config.read(), 0);
    EXPECT_EQ(config.to_text(), text.toStdString());
    const PnxConfigGroup& first = *config.first_group();
    EXPECT_EQ(first.read_string("title"), "a=\"b\"\n\tGröße 温度");
    EXPECT_EQ(first.read_string("long").size(), 5000);
    EXPECT_EQ(first.read_double("rounded"), 1.23457);
    EXPECT_EQ(first.read_double("exact"), 12345678901.0);
    EXPECT_TRUE(std::signbit(first.read_double("negative_zero")));
    EXPECT_EQ(first.read_rect("place"), QRect(-5, 50, 750, 550));
    const auto rows = first.groups_in("rows");
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[29]->read_double("limit"), -HUGE_VAL);
    EXPECT_EQ(rows[29]->read_int_list("bytes"), QList<int>({29, 2, 3}));
    EXPECT_TRUE(config.next_group()->read_bool("second"));
}

TEST(Config, ReadsHandWrittenForms)
{
    // A run such as 1, 2.5,3 turns into a list, while two words without a comma keep the first. A
    // lone on or nack becomes a truth value, but True and the members of yes,no stay strings. A
    // repeated key takes the last value in the place of the first, so a="later" is written before
    // b=2. A string without its closing quote ends with the line.
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"a=1, 2.5,3", "a=( 1 2.5 3 )\n"},
        {"a=yes,no", "a=( \"yes\" \"no\" )\n"},
        {"a=on\nb=nack\nc=True", "a=true\nb=false\nc=\"True\"\n"},
        {"a = two words", "a=\"two\"\n"},
        {"a=( 1 \"x\" ( 2 3 ) abc )", "a=( 1 \"x\" ( 2 3 ) \"abc\" )\n"},
        {"a=({x}1\n + = } {y}.5)", "a=( {x}1 {y}0.5 )\n"},
        {"a=()", "a=( )\n"},
        {"a=1\nb=2\na=\"later\"", "a=\"later\"\nb=2\n"},
        {"abc def=5", "ef=5\n"},
        {"# a=1\n  ; b=2\nname\nc=+", "c=\"\"\n"},
        {"a=\"open\r\nb=\"=4x=3D\"", "a=\"open\"\nb=\"=04=3d\"\n"},
        {"a=1\n[unclosed", "a=1\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reread(c.text), c.written) << c.text;
}

TEST(Config, NestingBeyondTheDeepestListReadsBackAsWritten)
{
    constexpr int deepest_list = 200;
    const struct {
        int opened;
        const char* rest;
        const char* innermost;
    } cases[] = {
        {deepest_list, "1 2", "( 1 2 )"},         // plain values are kept
        {deepest_list, "( 1 ) 2", "( 2 )"},       // a list one level deeper is passed over
        {deepest_list, "{x}( 1 ) 2", "( 2 )"},    // and its name with it
        {deepest_list, "1, 2 3", "( 3 )"},        // so is a run, which is written as a list
        {deepest_list, "a,b 3", "( 3 )"},         // of numbers or of words
        {deepest_list - 1, "1,2", "( ( 1 2 ) )"}, // and kept one level higher
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        const std::string written = reread("a=" + std::string(c.opened, '(') + c.rest);
        EXPECT_EQ(reread(written), written);
        const QString simplified = QString::fromStdString(written).simplified();
        // With 199 brackets open, the run 1,2 becomes level 200 and is kept; with 200 open it
        // would be level 201 and is dropped, leaving the 3 behind it.
        EXPECT_EQ(simplified.count('('), deepest_list);
        EXPECT_TRUE(simplified.contains(c.innermost)) << simplified.toStdString();
    }
}

TEST(Config, WrapsAListBehindColumn100)
{
    // 46 characters with its quotes. The key part takes 6 and two elements with a blank between
    // them 93, which makes 99. The 1 brings the line to 101, so the 2 moves to a new line,
    // indented by 6 to stand under the first element.
    const std::string element = '"' + std::string(44, 'x') + '"';
    const std::string two = element + ' ' + element;
    EXPECT_EQ(reread("key=( " + two + " 1 2 )"), "key=( " + two + " 1\n      2 )\n");
}

TEST(Config, ConvertsBetweenKinds)
{
    PnxConfig config;
    config.parse("early=1\n[s]\ntext=\" 12.5x\"\nreal=-2.9\nword=OK\nhuge=1e30\nthree=1,2,3");
    const PnxConfigGroup& group = *config.get_group("s");
    EXPECT_EQ(config.count(), 1);
    EXPECT_EQ(group.read_int("text"), 12);
    EXPECT_EQ(group.read_double("text"), 12.5);
    EXPECT_EQ(group.read_int("real"), -2);
    // A null name reads the entry found last, here real, so this depends on the line before. After
    // the failed lookup of missing there is no such entry, and the default 8 comes back.
    EXPECT_EQ(group.read_string(nullptr), "-2.9");
    EXPECT_TRUE(group.read_bool("word"));
    EXPECT_EQ(group.read_int("huge"), INT_MAX);
    EXPECT_EQ(group.read_rect("three", {1, 1, 1, 1}), QRect(1, 1, 1, 1));
    EXPECT_EQ(group.read_int("missing", 7), 7);
    EXPECT_EQ(group.read_int(nullptr, 8), 8);
}

TEST(Config, AReplacedTextLeavesNoStaleTwin)
{
    PnxConfigGroup group;
    group.write_string("name", "温度");
    group.write_string("name", "plain");
    EXPECT_EQ(group.read_string("name"), "plain");
}

TEST(Config, RemovingTheCursorsEntryMovesItOn)
{
    PnxConfig config;
    config.parse("[a]\n[b]\n[c]\n");
    // find() puts the cursor on b, and removing b moves it to c. Removing c, the last group,
    // leaves no current group, so a second attempt fails.
    EXPECT_EQ(config.remove(config.find("b")), 0);
    EXPECT_STREQ(config.current_name(), "c");
    EXPECT_EQ(config.remove_key("c"), 0);
    EXPECT_EQ(config.current_group(), nullptr);
    EXPECT_EQ(config.remove_key("c"), -1);
}

TEST(Config, DamagedTextNeitherCrashesNorHangs)
{
    PnxConfig sample;
    fill(sample);
    sample.first_group()->remove_key("long");
    const auto text = QByteArray::fromStdString(sample.to_text());
    const auto parse = [](const QByteArray& damaged) { PnxConfig().parse(damaged.toStdString()); };
    test_support::for_each_cut(text, parse);
    test_support::for_each_mutation(text, 1000, parse);

    PnxConfig deep;
    // A reader that recursed once per bracket could exhaust the stack here; b shows that reading
    // goes on behind the list.
    deep.parse("[s]\na=" + std::string(100'000, '(') + std::string(100'000, ')') + "\nb=2");
    EXPECT_EQ(deep.first_group()->read_int("b"), 2);
}

TEST(Config, AFailedWriteKeepsTheOldFile)
{
    const test_support::TempDir dir;
    PnxConfig config(dir.write("a.zel", "[old]\n"));
    fill(config);
    // The lambda confines the limit to write(), so it is lifted before the results are checked.
    // The sample holds a string of 5000 characters and cannot fit.
    const int result = [&] {
        const test_support::FileSizeLimit limit(100);
        return config.write();
    }();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(dir.read("a.zel"), "[old]\n");
}

TEST(Config, ReadsOnlyARegularFileOfABoundedSize)
{
    const test_support::TempDir dir;
    QFile huge(dir.write("huge.zel", "[a]\n"));
    ASSERT_TRUE(huge.resize(PnxConfig::largest_file + 1)); // sparse, so it takes no room
    // The path in a message varies for temporary files, so the cases compare its end. /dev/zero
    // has no end, and a reader waiting for one would not return.
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {dir.filePath("missing"), "' does not exist"},
        {"/dev/zero", "'/dev/zero' is no regular file"},
        {dir.path(), "' is no regular file"},
        {huge.fileName(), "' is larger than 64 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        PnxConfig config(c.path);
        EXPECT_EQ(config.read(), -1);
        EXPECT_TRUE(config.read_error().endsWith(c.error)) << config.read_error().toStdString();
        EXPECT_EQ(config.first_group(), nullptr);
    }
    PnxConfig config(dir.write("a.zel", "[a]\n"));
    EXPECT_EQ(config.read(), 0);
    EXPECT_TRUE(config.read_error().isEmpty());
}
