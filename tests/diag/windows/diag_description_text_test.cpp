/*
 * Checks the texts the diagnostics window shows for parts of an ECU description: scales, property
 * values, raw bytes and parameters. The objects are filled by hand and passed straight to the text
 * functions, so neither a window nor a description file is needed. Exact strings are expected,
 * including trailing blanks and HTML tags.
 */
#include "diag/windows/diag_description_text.h"
#include "diag/windows/diag_value_item.h"
#include "ecudesc/model/structure.h"

namespace {

TEST(DiagDescriptionText, WritesScalesByTheirLimits)
{
    constexpr auto closed = PhLimitType::closed;
    constexpr auto open = PhLimitType::open;
    // A bracket turned outwards marks an open limit, as in ]0 ... 10.5]. With one limit missing, a
    // comparison replaces the interval: 5 closed below becomes >=5, 7 open above becomes <7. With
    // none, just the arrow and the text remain.
    const struct {
        // Optional, because a limit of 0 has to differ from no limit at all.
        std::optional<int> lower;
        PhLimitType lower_type;
        std::optional<double> upper;
        PhLimitType upper_type;
        const char* text;
    } cases[] = {
        {0, closed, 10, closed, "[0 ... 10] -> OFF"},
        {0, open, 10.5, closed, "]0 ... 10.5] -> OFF"},
        {0, closed, 10, open, "[0 ... 10[ -> OFF"},
        {5, closed, {}, open, ">=5 -> OFF"},
        {{}, open, 7, open, "<7 -> OFF"},
        {{}, open, {}, open, " -> OFF"},
    };
    for (const auto& c : cases) {
        PhCompuScale scale;
        // A missing limit is left as constructed, so its type, though still set below, must not
        // show in the text.
        if (c.lower)
            scale.lower_limit.set_int(*c.lower);
        if (c.upper)
            scale.upper_limit.set_double(*c.upper);
        scale.lower_limit_type = c.lower_type;
        scale.upper_limit_type = c.upper_type;
        scale.const_value.set_string("OFF");
        EXPECT_EQ(diag_scale_text(scale), c.text);
    }
}

TEST(DiagDescriptionText, NamesWhatAPropertyHolds)
{
    PhProperty infinite;
    // The argument false gives positive infinity.
    infinite.set_infinite(false);
    PhProperty list;
    // Even an empty list counts as a list, whereas a property that was never set reads NaN.
    list.set_list({});
    EXPECT_EQ(diag_property_text(PhProperty(int32_t(-3))), "-3");
    EXPECT_EQ(diag_property_text(PhProperty(0.125)), "0.125");
    EXPECT_EQ(diag_property_text(infinite), "+INF");
    EXPECT_EQ(diag_property_text(list), "LIST");
    EXPECT_EQ(diag_property_text(PhProperty()), "NaN");
}

TEST(DiagDescriptionText, BreaksRawBytesEverySixteen)
{
    // 256 bytes make 16 lines of 16 and thus 15 breaks, as the last line gets none. A blank
    // follows each byte, the last one included.
    std::vector<uint8_t> bytes(256, 0xab);
    const QString text = diag_raw_text(bytes);
    EXPECT_EQ(text.count('\n'), 15);
    EXPECT_FALSE(text.endsWith('\n'));
    EXPECT_EQ(diag_raw_text(std::vector<uint8_t>{0x00, 0x0f, 0xf0}), "00 0f f0 ");
}

} // namespace

namespace {

TEST(DiagDescriptionText, EscapesTheNamesAndTextsOfAParameter)
{
    // The name, the coding and the unit contain markup characters; unescaped, they would change
    // the page instead of being shown.
    PhParameter parameter;
    parameter.set_name("level<1>");
    parameter.coding = ph_new<PhCoding>();
    parameter.coding->set_name("uint&8");
    parameter.coding->unit = ph_new<PhUnit>();
    parameter.coding->unit->display = PhString("<b>mm</b>");
    parameter.coding->bit_length = 16;
    // Byte 3, bit 2 and 16 bits give 3:2 /16 in the position text. In the data text the default
    // value stands before the coded value, both in hexadecimal.
    parameter.byte_position = ph_int(3);
    parameter.bit_position = ph_int(2);
    parameter.default_value = ph_int(0x0a);
    parameter.coded_value = ph_int(0x1f);
    const QString html = diag_parameter_description(parameter);
    EXPECT_TRUE(html.startsWith("<h2>level&lt;1&gt;</h2>")) << html.toStdString();
    EXPECT_TRUE(html.contains("uint&amp;8"));
    EXPECT_TRUE(html.contains("&lt;b&gt;mm&lt;/b&gt;"));
    EXPECT_TRUE(html.contains("<tr><td><b>Byte Position:</b></td><td align=\"right\">3</td></tr>"));
    EXPECT_EQ(diag_parameter_position(parameter), "3:2 /16 (T)");
    EXPECT_EQ(diag_parameter_data(parameter), "0aH, 1fH");
}

} // namespace
