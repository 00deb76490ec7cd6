/*
 * Feeds the output of the diff program and hand-written lines to the diff parsers, then applies
 * the records to text buffers. From one file and a diff the other file is derived, and both texts
 * are then padded to the same length so that equal lines stand side by side. A parser takes lines
 * one by one and needs finish after the last.
 */
#include "base/utf8.h"
#include "editor/text/diff_set.h"
#include "editor/text/diff_texts.h"
#include "editor/text/text_buffer.h"
#include "support/files.h"
#include "support/programs.h"

#include <gmock/gmock.h>

#include <random>

namespace {

using testing::ElementsAre;

/// Lines that could be mistaken for the syntax of a diff.
QByteArray random_file(std::mt19937& random)
{
    // Removing "-- note" yields "--- note" and adding "++i" yields "+++i", both like the file
    // headers of a unified diff; a single point ends the text in an ed script.
    const QByteArrayList lines{"a", "b",   "",    "-- note",     "++i",  "\tx\ty",
                               ".", "2c2", "< z", "@@ -1 +1 @@", "\\ w", QByteArray(3000, 'l')};
    QByteArray file;
    for (int count = random() % 16; count > 0; --count)
        file += lines[random() % lines.size()] + '\n';
    return file;
}

std::vector<std::string> lines_of(const TvaTextBuffer& text)
{
    std::vector<std::string> lines;
    for (int line = TvaTextBuffer::first_text_line; line <= text.line_count(); ++line)
        lines.emplace_back(text.line_text(line));
    return lines;
}

void parse(TvaDiffSet& set, const QByteArray& output)
{
    // The split leaves an empty piece after the final line end, which mid drops; empty output
    // gives no lines at all.
    for (const QByteArray& line : output.split('\n').mid(0, output.count('\n')))
        EXPECT_EQ(set.parse_line(as_view(line)), 0) << line.constData();
    EXPECT_EQ(set.finish(), 0);
}

void expect_derived_and_aligned(const TvaDiffSet& set, const QString& left_file, const QString& right_file)
{
    TvaTextBuffer left, right, expected;
    left.load(left_file);
    right.load(left_file);
    expected.load(right_file);
    apply_diff_to_right_text(set, right);
    // This must be compared before build_diff_info, which adds filler lines.
    ASSERT_EQ(lines_of(right), lines_of(expected));

    build_diff_info(set, left, right);
    ASSERT_EQ(left.line_count(), right.line_count());
    EXPECT_EQ(left.diff_anchors().lines(), right.diff_anchors().lines());
    EXPECT_EQ(left.diff_anchors().lines().size(), set.records().size());
    for (int line = TvaTextBuffer::first_text_line; line <= left.line_count(); ++line) {
        EXPECT_EQ(left.diff_colour(line), right.diff_colour(line));
        EXPECT_TRUE(left.diff_colour(line) != DiffColour::none || left.line_text(line) == right.line_text(line));
    }
}

TEST(Diff, DerivesAndAlignsTheOtherFileFromRealOutput)
{
    // An ed script does not hold the deleted lines, so -e is not run in reverse.
    const struct {
        QByteArray option;
        bool reverse;
    } formats[] = {{"--normal", false}, {"--normal", true}, {"-e", false}, {"-u", false},
                   {"-u", true},        {"-U0", false},     {"-U0", true}};
    const test_support::TempDir folder;
    std::mt19937 random(7);
    for (int round = 0; round < 30; ++round) {
        const QString first = folder.write("first", random_file(random));
        const QString second = folder.write("second", random_file(random));
        for (const auto& [option, reverse] : formats) {
            const QByteArray output = test_support::run_program("diff", {option, first, second}).output;
            SCOPED_TRACE(output.constData());
            TvaDiffSet plain(reverse);
            UnifiedDiffSet unified(reverse);
            TvaDiffSet& set = option.toLower().startsWith("-u") ? unified : plain;
            parse(set, output);
            // In reverse the second file is given and the first one derived.
            expect_derived_and_aligned(set, reverse ? second : first, reverse ? first : second);
        }
    }
}

TEST(Diff, AMissingFinalLineEndSplitsNoRecord)
{
    TvaDiffSet normal;
    parse(normal, "2c2\n< old\n\\ No newline at end of file\n---\n> new\n");
    UnifiedDiffSet unified;
    parse(unified, "@@ -1,2 +1,2 @@\n first\n-old\n\\ No newline at end of file\n+new\n");
    EXPECT_THAT(normal.records(), ElementsAre(DiffRecord{DIFF_MODIFY, 2, 1, {"new"}}));
    EXPECT_EQ(unified.records(), normal.records());
}

TEST(Diff, RefusesWhatIsNoDiff)
{
    TvaDiffSet set;
    EXPECT_EQ(set.parse_line("Binary files a and b differ"), -9);
    EXPECT_EQ(set.parse_line("3x"), -1);
    EXPECT_EQ(set.parse_line("0d"), -6);
    EXPECT_EQ(set.parse_line("99999999999c"), -7);
    EXPECT_EQ(set.parse_line("1c1"), -2);
    // This opens a change whose new text has to follow, so finish fails and no record is left.
    EXPECT_EQ(set.parse_line("1c"), 0);
    EXPECT_EQ(set.finish(), -1);
    EXPECT_TRUE(set.is_empty());
    EXPECT_LT(UnifiedDiffSet().parse_line("fatal: not a git repository"), 0);
}

TEST(Diff, RangesBeyondTheTextAddNoFiller)
{
    TvaDiffSet set;
    // The range names 400 million lines while the left text has one; the filler must follow the
    // real text, not the range.
    parse(set, "1,400000000d0\n");
    TvaTextBuffer left, right;
    left.insert_lines(2, "x");
    build_diff_info(set, left, right);
    EXPECT_EQ(right.line_count(), left.line_count());
}

} // namespace
