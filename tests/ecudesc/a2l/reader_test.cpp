/*
 * Feeds descriptions to the A2L reader and checks the entities, conversions, segments and messages
 * that come out. Whole files cover the ordinary case, while small snippets, put on the second line
 * of a module by in_module(), cover single rules and make the expected line numbers easy to tell.
 * Warnings let the parse finish with read_ok, whereas an error ends it with read_failed and leaves
 * what was read before in the workspace. The final tests cut and damage whole files to show that
 * the reader always ends with a result or a logged error.
 */
#include "loaded.h"
#include "support/environment.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

namespace {

// Needs an entity with a conversion; both pointers are followed unchecked, and "counter", for one,
// has no conversion.
double physical(const PhEntity& entity, int32_t raw)
{
    PhProperty result;
    entity.coding->conversion->to_physical(PhProperty(raw), result);
    return result.to_double();
}

// The items go after the limits "0 1", where the optional parts of a measurement stand. Tests also
// replace pieces of this text, so its exact spacing matters.
QByteArray measurement(const QByteArray& items)
{
    return "/begin MEASUREMENT m \"\" UBYTE NO_COMPU_METHOD 0 0 0 1 " + items + " /end MEASUREMENT";
}

// The name stands between single blanks, so that a test can replace " c " without touching another
// word.
QByteArray method(const QByteArray& items)
{
    return "/begin COMPU_METHOD c \"\" RAT_FUNC \"\" \"\" " + items + " /end COMPU_METHOD";
}

class A2lValues : public testing::Test {
protected:
    // Resolves the references between the parts once the file is read, before any test looks at an
    // entity.
    A2lValues() { loaded.workspace.resolve(); }
    const PhEntity& entity(const char* name) const { return *loaded.module().entities.find(name); }

    // Declared before `loaded`, so that this locale is in force while the file is parsed; in the
    // other order the parse would run before it.
    test_support::CommaLocale locale;
    // The bytes are "°C" in Latin-1, which is not valid UTF-8. The C is written as \x43 because a
    // plain C after \xb0 would be taken as another hex digit. The added comment ends the file
    // without a line feed, so the reader must accept the end of file there.
    Loaded loaded{fixture("values.a2l").replace("DEGREES", "\xb0\x43") + "\n// no line feed"};
};

} // namespace

TEST_F(A2lValues, MeasurementsGetWhatIsDefinedAfterThem)
{
    ASSERT_EQ(loaded.result, PhReader::read_ok);
    EXPECT_THAT(loaded.log.all, ElementsAre("Conversion 'cm.laod' unresolved."));

    const PhEntity& temperature = entity("temperature");
    EXPECT_EQ(temperature.text(), "Coolant");
    // The address does not fit a positive int32_t, so it is stored as a negative number and
    // compared as unsigned. The bit mask below needs the same cast.
    EXPECT_EQ(uint32_t(int_of(temperature.address)), 0x80001000);
    EXPECT_EQ(int_of(temperature.address_extension), 2);
    EXPECT_EQ(temperature.byte_order, PhByteOrder::big_endian);
    EXPECT_EQ(temperature.coding->base_type, PhBaseType::uinteger);
    EXPECT_EQ(temperature.coding->bit_length, 16);
    EXPECT_EQ(uint32_t(int_of(temperature.coding->bit_mask)), 0xFFFF0000);
    EXPECT_EQ(temperature.coding->unit->display, "°C");
    // A limit keeps the kind of number it was written as: the lower one stays an integer, the
    // upper one a double.
    EXPECT_TRUE(temperature.lower_limit->is_int());
    EXPECT_EQ(temperature.upper_limit->to_double(), 200.5);
    EXPECT_EQ(physical(temperature, 300), 140.0);

    const PhEntity& load = entity("load");
    EXPECT_EQ(physical(load, 100), 48.0);
    EXPECT_EQ(load.coding->unit->display, "ms");
    EXPECT_EQ(load.byte_order, PhByteOrder::little_endian);
    EXPECT_EQ(load.layout, PhEntityLayout::column_direction);
    EXPECT_EQ(load.virtual_inputs.last_element()->name(), "counter");

    EXPECT_FALSE(entity("counter").coding->conversion);
    // 4294967295 is beyond int32_t, so the limit has to be held as a double and must not wrap to
    // -1.
    EXPECT_EQ(entity("counter").upper_limit->to_double(), 4294967295.0);
    EXPECT_EQ(entity("misspelt").upper_limit->to_double(), 4294967295.0);
}

TEST_F(A2lValues, ACharacteristicHasItsLayoutTableAndUnit)
{
    const PhEntity& curve = entity("curve[0].y");
    EXPECT_EQ(curve.entity_type, PhEntityType::curve);
    EXPECT_EQ(int_of(curve.address), 0x9000);
    EXPECT_EQ(int_of(curve.address_extension), 3);
    EXPECT_EQ(curve.record_layout->coding->base_type, PhBaseType::integer);
    EXPECT_EQ(curve.record_layout->coding->bit_length, 16);
    EXPECT_EQ(curve.coding->unit->display, "V");
    EXPECT_EQ(physical(curve, 4), 2.0);
}

TEST_F(A2lValues, TablesKeepTheirRows)
{
    const auto& states = loaded.module().find_conversion("TAB::states")->scales;
    EXPECT_TRUE(states.at(0)->upper_limit.is_int());
    EXPECT_EQ(states.at(0)->upper_limit.to_int(), 2);
    EXPECT_EQ(states.at(0)->lower_limit_type, PhLimitType::closed);
    // Too large for int32_t, so this limit is a double, while the one in the row above stays an
    // integer.
    EXPECT_EQ(states.at(1)->lower_limit.to_double(), 4294967295.0);
    EXPECT_EQ(states.at(1)->const_value.string_value(), "invalid");

    const PhCompuScale& band = *loaded.module().find_conversion("TAB::bands")->scales.at(0);
    EXPECT_EQ(band.lower_limit.to_double(), 0);
    EXPECT_EQ(band.upper_limit.to_double(), 9.5);
}

TEST_F(A2lValues, TheModuleHasItsParametersAndSegments)
{
    const PhLayer& module = loaded.module();
    EXPECT_EQ(module.layer_type, PhLayerType::module);
    EXPECT_EQ(module.parent()->name(), "Demo");
    EXPECT_EQ(module.properties->find("mod_par/version")->string_value(), "1.2");
    EXPECT_EQ(int_of(module.properties->find("mod_par/addr_epk")), 0x100);
    EXPECT_TRUE(module.protocols.empty());

    const PhMemorySegment& segment = *module.memory_segments.find("code");
    EXPECT_EQ(segment.segment_type, PhSegmentType::code);
    EXPECT_EQ(segment.memory_type, PhMemoryType::flash);
    EXPECT_EQ(segment.attribute, PhMemoryAttribute::internal);
    EXPECT_EQ(int_of(segment.address), 0x8000);
    EXPECT_EQ(int_of(segment.size), 0x1000);
}

TEST(A2lReader, AModuleWithoutByteOrderIsLittleEndianWhateverCameBefore)
{
    // The content closes the first module and opens a second, N, which in_module() then closes.
    // module() returns the last one, so the measurement is looked up in N, which must not inherit
    // MSB_FIRST.
    const Loaded loaded(
        in_module("/begin MOD_COMMON \"\" BYTE_ORDER MSB_FIRST /end MOD_COMMON /end MODULE /begin MODULE N \"\" " +
                  measurement("")));
    EXPECT_EQ(loaded.module().entities.find("m")->byte_order, PhByteOrder::little_endian);
}

TEST(A2lReader, NoCompuMethodMayBeDefinedLater)
{
    // The method itself is named NO_COMPU_METHOD, the word with which the measurement before it
    // says that it has none. Once defined, it is used: raw = 2 * physical / 1, so raw 10 gives 5.
    const Loaded loaded(
        in_module(measurement("") + " " + method("COEFFS 0 2 0 0 0 1").replace(" c ", " NO_COMPU_METHOD ")));
    EXPECT_EQ(physical(*loaded.module().entities.find("m"), 10), 5.0);
}

TEST(A2lReader, DimensionsTakeOnlyIntegers)
{
    // Trailing sizes of 1 are not counted but leading ones are: 2 3 1 has two dimensions, 1 1 4
    // has three, and a lone 1 has none. Sizes that are not given are 1.
    const struct {
        const char* items;
        int count;
        std::array<int, 3> sizes;
    } cases[] = {
        {"ARRAY_SIZE 1", 0, {1, 1, 1}},     {"ARRAY_SIZE 5", 1, {5, 1, 1}},
        {"MATRIX_DIM 8", 1, {8, 1, 1}},     {"MATRIX_DIM 2 3 1 ARRAY_SIZE 6", 2, {2, 3, 1}},
        {"MATRIX_DIM 1 1 4", 3, {1, 1, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        // The address follows the sizes to show that the reader stops at the first word that is
        // not an integer. MATRIX_DIM takes one to three numbers, and one token too many would lose
        // the address.
        const Loaded loaded(in_module(measurement(c.items + QByteArray(" ECU_ADDRESS 0x1000"))));
        EXPECT_THAT(loaded.log.all, IsEmpty());
        const PhEntity& entity = *loaded.module().entities.find("m");
        EXPECT_EQ(entity.dimension_count, c.count);
        EXPECT_EQ(entity.dimensions, c.sizes);
        EXPECT_EQ(int_of(entity.address), 0x1000);
    }
}

TEST(A2lReader, RationalFunctionsAreInverted)
{
    // COEFFS a b c d e f means raw = (a*x² + b*x + c) / (d*x² + e*x + f), and the reader stores
    // the inverse, highest power first. For 0 4 8 0 0 2, raw = (4x + 8) / 2, so x = (2*raw - 8) /
    // 4. For 0 2 3 0 5 0, x = 3 / (5*raw - 2). With quadratic terms, as in the last case, both
    // lists stay empty.
    const struct {
        const char* items;
        std::vector<double> numerator;
        std::vector<double> denominator;
    } cases[] = {
        {"COEFFS 0 4 8 0 0 2", {2, -8}, {4}}, {"COEFFS 0 0 3 0 5 7", {-7, 3}, {5, 0}},
        {"COEFFS 0 2 3 0 5 0", {3}, {5, -2}}, {"COEFFS 0 4294967296 0 0 0 1", {1, 0}, {4294967296.0}},
        {"COEFFS 1 0 0 1 0 0", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        const Loaded loaded(in_module(method(c.items)));
        EXPECT_EQ(numbers_of(loaded.module().find_conversion("c")->numerator), c.numerator);
        EXPECT_EQ(numbers_of(loaded.module().find_conversion("c")->denominator), c.denominator);
    }
}

TEST(A2lReader, WarningsLetTheParseGoOn)
{
    // Each content gives exactly one warning. The percent signs in the file name must appear in
    // the message as written, 0x180001000 needs 33 bits, and 2 * 3 * 1 is 6 rather than the 5 that
    // ARRAY_SIZE claims.
    const std::pair<QByteArray, const char*> cases[] = {
        {"/include \"more%s%n.a2l\"", "Included file 'more%s%n.a2l' is not read"},
        {measurement("MATRIX_DIM 2 3 1 ARRAY_SIZE 5"), "Array-size mismatch (5)."},
        {measurement("ECU_ADDRESS 1.5"), "Unexpected token 1.500000"},
        {measurement("ECU_ADDRESS 0x180001000"), "Value 0x180001000 does not fit into 32 bits"},
        {measurement("BIT_MASK 0xFF00000000"), "Value 0xFF00000000 does not fit into 32 bits"},
        {measurement("BYTE_ORDER RAM"), "Unexpected token 'RAM' found"},
        {measurement("LAYOUT DIAGONAL"), "Unexpected LAYOUT 'DIAGONAL'"},
        {measurement("").replace("0 1", "0 max"), "Unexpected type for upper limit."},
        {method("COEFFS 1 0 0 1 0 0"), "Unable to compute inverse function in conversion 'c'"},
        {"/begin CHARACTERISTIC c \"\" VALEU 0 r 0 c 0 1 /end CHARACTERISTIC", "Unexpected storage type 'VALEU'."},
    };
    for (const auto& [content, message] : cases) {
        const Loaded loaded(in_module(content));
        EXPECT_EQ(loaded.result, PhReader::read_ok) << message;
        EXPECT_THAT(loaded.log.warnings, ElementsAre(loaded.at_line(2) + message));
    }
}

TEST(A2lReader, BlocksOfLaterVersionsArePassedOverWithAWarningForEachName)
{
    const Loaded loaded(fixture("later_versions.a2l"));
    ASSERT_EQ(loaded.result, PhReader::read_ok);
    // The list is exact, so a second warning about the same kind of block would fail.
    EXPECT_THAT(loaded.log.warnings, ElementsAre(loaded.at_line(8) + "'TYPEDEF_STRUCTURE' blocks are not read",
                                                 loaded.at_line(12) + "'INSTANCE' blocks are not read",
                                                 loaded.at_line(19) + "'TOOL_NOTES' blocks are not read",
                                                 loaded.at_line(25) + "'CAN_FD' blocks are not read"));

    const PhLayer& module = loaded.module();
    // Nothing inside the skipped blocks may become an entity, and what stands around them must
    // still be read, down to the CAN identifiers of the XCP transport.
    EXPECT_EQ(module.entities.count(), 1);
    const PhEntity& speed = *module.entities.find("speed");
    EXPECT_EQ(int_of(speed.address), 0x2000);
    EXPECT_EQ(speed.byte_order, PhByteOrder::big_endian);
    EXPECT_EQ(module.record_layouts.find("half")->coding->bit_length, 16);

    const PhTransport& can = *module.find_protocol("XCP")->find_transport(PhTransportType::can);
    EXPECT_EQ(int_of(can.can_id_master), 0x700);
    EXPECT_EQ(int_of(can.can_id_slave), 0x701);
}

TEST(A2lReader, AWordInPlaceOfANumberStoresNothing)
{
    const Loaded loaded(in_module(
        "/begin MOD_PAR \"\" /begin MEMORY_SEGMENT s \"\" SOUP RAM EXTERN 4096.9 size 0 0 0 0 0 /end MEMORY_SEGMENT "
        "/end MOD_PAR"));
    // A word that does not fit uses up its place, so the values after it stay aligned: RAM is
    // still the memory type after SOUP. 4096.9 is cut to 4096, and the word "size" leaves the size
    // unset instead of 0.
    EXPECT_THAT(loaded.log.warnings, ElementsAre(HasSubstr("'SOUP'"), HasSubstr("'size'")));
    const PhMemorySegment& segment = *loaded.module().memory_segments.find("s");
    EXPECT_EQ(segment.memory_type, PhMemoryType::ram);
    EXPECT_EQ(int_of(segment.address), 4096);
    EXPECT_FALSE(segment.size);
}

TEST(A2lReader, TheFirstErrorEndsTheParseWithFileAndLine)
{
    const struct {
        QByteArray content;
        int line;
        const char* message;
    } cases[] = {
        {"/begin INSTANCE", 3, "Keyword 'INSTANCE' expected after /end (IGN)"},
        {"/begin MEASUREMENT ECU", 2, "Identifier expected"},
        {"/* a\nb */ \"%s%n\n\xb0\"", 4, "Unexpected token \"%s%n\n°\""},
        {"/*\n", 4, "Error: Unexpected EOF in Comment (Line 2)"},
        {"{", 2, "Unexpected token t=123"},
        {"/include more", 2, "Filename expected"},
        {measurement("/begin AXIS_DESCR"), 2, "Unexpected token 'AXIS_DESCR' found"},
        {measurement("/begin FUNCTION_LIST f /end GROUP"), 2, "Keyword 'FUNCTION_LIST' expected after /end"},
        {"/begin AXIS_PTS /end GROUP", 2, "Keyword 'AXIS_PTS' expected after /end (IGN)"},
        {"/begin COMPU_VTAB t \"\" TAB_VERB 2147483647 1 \"a\"", 3, "Double or integer value expected"},
        {"/begin IF_DATA XCP /begin XCP_ON_SxI", 2, "Unexpected token 'XCP_ON_SxI' found"},
        {"/begin IF_DATA XCP /begin XCP_ON_USB", 2, "Unexpected token 'XCP_ON_USB'"},
        {"/begin AXIS_PTS " + QByteArray("/begin X ").repeated(100'000), 3, "Unexpected token EOF"},
    };
    for (const auto& c : cases) {
        const Loaded loaded(in_module(c.content));
        EXPECT_EQ(loaded.result, PhReader::read_failed) << c.message;
        EXPECT_THAT(loaded.log.errors, ElementsAre(loaded.at_line(c.line) + c.message));
        // The log entry also carries the line as a number, apart from the text.
        EXPECT_EQ(int(loaded.log.option()), c.line);
    }
}

TEST(A2lReader, WhatWasReadBeforeAnErrorStays)
{
    // UNKNOWN stops the parse inside the measurement, before its /end. The entity is in the module
    // all the same, with the address and size read so far and a definite byte order.
    const Loaded loaded(in_module(measurement("ECU_ADDRESS 16 ARRAY_SIZE 4 UNKNOWN")));
    const PhEntity& entity = *loaded.module().entities.find("m");
    EXPECT_EQ(int_of(entity.address), 16);
    EXPECT_EQ(entity.dimensions[0], 4);
    EXPECT_EQ(entity.byte_order, PhByteOrder::little_endian);
}

TEST(A2lReader, AFileWithNothingToReadIsNeverSilent)
{
    // Without a PROJECT the parse succeeds but says so in a warning.
    Loaded loaded("ASAP2_VERSION 1 61");
    EXPECT_EQ(loaded.result, PhReader::read_ok);
    EXPECT_THAT(loaded.log.warnings, ElementsAre(loaded.at_line(1) + "No PROJECT found"));

    // A file that cannot be opened has its own result, distinct from read_failed for bad content.
    EXPECT_EQ(Asap2Reader(loaded.file_name + ".missing").parse(loaded.workspace), PhReader::cannot_open);
}

TEST(A2lReader, EveryCutGivesAnErrorWithFileAndLine)
{
    for (const char* name : {"values.a2l", "protocols.a2l", "later_versions.a2l"}) {
        const QByteArray whole = fixture(name);
        test_support::for_each_cut(whole, [&](const QByteArray& text) {
            // Skips the uncut file, which is valid, and cuts that end before the first /begin,
            // where no block is open and the parse need not fail. fixture() trims the text, so no
            // cut merely drops white space after the last /end.
            if (text == whole || text.size() <= whole.indexOf("/begin"))
                return;
            const Loaded loaded(text);
            ASSERT_EQ(loaded.result, PhReader::read_failed) << name << text.size();
            EXPECT_THAT(loaded.log.errors.back(), StartsWith(loaded.at_line(text.count('\n') + 1)));
        });
    }
}

TEST(A2lReader, SurvivesDamage)
{
    for (const char* name : {"values.a2l", "protocols.a2l"}) {
        test_support::for_each_mutation(fixture(name), 500, [](const QByteArray& text) {
            Loaded loaded(text);
            // Resolving must also cope with the half-filled workspace that a failed parse leaves
            // behind.
            loaded.workspace.resolve();
            // Damage may happen to leave a readable file, so success is accepted; a failure must
            // have logged at least one error.
            EXPECT_TRUE(loaded.result == PhReader::read_ok || !loaded.log.errors.empty());
        });
    }
}
