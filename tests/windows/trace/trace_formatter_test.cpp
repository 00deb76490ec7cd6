/*
 * Checks how trace rows become text, first cell by cell and then as whole clipboard listings. The
 * cell test runs a table of rows, widths and formats through TraceFormatter and compares the exact
 * padding and cut. The clipboard test puts two frames into a store, fetches them into TraceRows
 * and renders the same rows in fixed-position and scroll form, then again with a protocol's own
 * columns added.
 */
#include "support/can_rig.h"
#include "windows/trace/trace_clipboard_text.h"
#include "windows/trace/trace_formatter.h"
#include "windows/trace/trace_message_store.h"
#include "windows/trace/trace_rows.h"

using namespace test_support;
using testing::ElementsAre;

namespace {

TEST(TraceFormatter, FitsEachCellIntoItsColumn)
{
    using namespace trace_column;
    constexpr auto microseconds = TraceTimeFormat::microseconds;
    // The timestamp counts milliseconds: 3'723'004 is 3723.004 s, or 1 h, 2 min and 3.004 s in the
    // clock format.
    const CanFrame late{.timestamp = 3'723'004};
    const std::vector<uint8_t> twelve{0, 1, 'A', 0x80, 0xff, 5, 6, 7, 8, 9, 10, 11};
    const uint32_t fd_flags = CANMSG_FLAG_FDF | CANMSG_FLAG_BRS | CANMSG_FLAG_TXACK | CANMSG_FLAG_HW_OVERRUN;
    const CanFrame fd = can_frame(0x18fef100, twelve, CANMSG_FLAG_EXT_ID | fd_flags);
    const CanFrame error{.flags = CANMSG_FLAG_ERROR};

    // Narrow columns give way in different ways. Time and identifier keep their right end, so
    // 18fef100 at width 13 leaves "f100" before the flags. Data stops after the last whole byte:
    // four decimal bytes take 15 characters, and a fifth would need 19 of the 18. A counter gets
    // an ellipsis before its last digits, and a rate that does not fit is left blank. A delta is
    // the frame's time minus the previous one: 3'723'004'000 - 3'723'003'750 = 250 µs.
    const struct {
        TraceRow row;
        int column;
        int width;
        const char* text;
        TraceFormat format{};
    } cases[] = {
        {{{.channel = 3}}, channel, 9, "CAN?-3"},
        {{fd}, identifier, 18, "419361024 X  L+ T#"},
        {{fd}, identifier, 13, "f100 X  L+ T#", {.id_hex = true}},
        {{fd}, identifier, 2, " X"},
        {{error}, identifier, 18, "-         "},
        {{late}, trace_column::time, 13, "   3723.004"},
        {{late}, trace_column::time, 13, " 3723.004000", {.time_format = microseconds}},
        {{late}, trace_column::time, 13, " 1:02:03.004", {.time_format = TraceTimeFormat::clock}},
        {{late}, trace_column::time, 5, "3.004"},
        {{late, 3'723'003'750}, trace_column::time, 8, "0.000250", {.delta_time = true, .time_format = microseconds}},
        {{late, 3'723'004'500}, trace_column::time, 9, "-0.000500", {.delta_time = true, .time_format = microseconds}},
        {{fd}, data_length, 3, "12"},
        {{fd}, trace_column::data, 25, "  00 01 41 80 ff 05 06 07"},
        {{fd}, trace_column::data, 18, "  0   1  65 128", {.data_hex = false}},
        {{error}, trace_column::data, 24, " ERROR FRAME"},
        {{can_frame(1, twelve)}, ascii, 20, "..A....."},
        {{can_frame(1, twelve, CANMSG_FLAG_REMOTE)}, ascii, 20, ""},
        {{.counter = 5'000'000'000}, counter, 11, " 5000000000"},
        {{.counter = 1'000'042}, counter, 6, "…00042"},
        {{.average_interval_us = 100'000}, rate, 11, "   100000µs"},
        {{.average_interval_us = 100'000}, rate, 10, ""},
    };
    // One string serves all cases, so format_cell must replace what the case before left in it;
    // the cases that expect an empty text depend on this.
    QString text;
    for (const auto& c : cases) {
        TraceFormatter{.format = c.format}.format_cell(text, c.row, c.column, c.width);
        EXPECT_EQ(text, QString(c.text));
    }

    // A width far beyond the limit is cut to max_width.
    TraceFormatter().format_cell(text, {}, counter, 100'000);
    EXPECT_EQ(text.size(), TraceFormatter::max_width);
}

/// Without the line that holds the date.
std::vector<std::string> lines_of(const QString& text)
{
    // Empty parts are skipped too, so blank lines in the listing go unchecked.
    std::vector<std::string> lines;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith("Created: "))
            lines.push_back(line.toStdString());
    }
    return lines;
}

TEST(TraceClipboardText, HasAFormForEachMode)
{
    TraceRows rows;
    rows.store().prepare_for_measurement();
    CanFrame frame = can_frame(0x18fef12a, {0x11, 0xa2}, CANMSG_FLAG_EXT_ID | CANMSG_FLAG_TXACK);
    frame.timestamp = 1234;
    rows.store().put(frame);
    rows.store().put({.flags = CANMSG_FLAG_ERROR});
    rows.fetch();

    TraceFormatter formatter{.format = {.id_hex = true}};
    // The rule is as long as the column header, 83 characters with its leading space.
    const std::string rule = ' ' + std::string(82, '=');
    const std::string error = "       0.000  " + std::string(36, ' ') + "ERROR FRAME" + std::string(15, ' ');
    EXPECT_THAT(lines_of(trace_fixed_position_text(rows, formatter, TraceRowChoice::all)),
                ElementsAre("Zel CAN-Messages, fixed position mode", "=====================================",
                            "        Time        CAN Identifier Flags     DLC  Data                      Counter", rule,
                            "       1.234              18fef12a  X  T       2  11 a2                     ", error,
                            rule));

    // No frame is put again: the store kept both, and scroll mode numbers them by arrival. The
    // error frame came second, hence row 2 and the counter 2 at the end of its line.
    rows.set_scroll_mode(true);
    rows.toggle_selection(2);
    EXPECT_THAT(lines_of(trace_scroll_text(rows, formatter, TraceRowChoice::selected)),
                ElementsAre(std::string(33, ' ') + "Zel CAN Log", std::string(33, ' ') + "===========",
                            "        Time        CAN Identifier Flags     DLC Data                      Counter ", rule,
                            error + "      2 ", rule));

    register_message_protocols();
    const auto j1939 = ScriptMessageProtocol::create("J1939");
    // The formatter holds a bare pointer, so j1939 has to outlive its use here.
    formatter.protocol = j1939.get();
    const auto lines = lines_of(trace_scroll_text(rows, formatter, TraceRowChoice::all));
    EXPECT_EQ(lines[4].find("11 a2"), lines[2].find("DLC Data") + 4);
    EXPECT_EQ(lines[3].size(), lines[2].size());
    EXPECT_THAT(lines[4], testing::HasSubstr(j1939->format_column(frame, 0)));
}

} // namespace
