/*
 * Checks the parts below the recorder: the list of formats, options that convert between kinds,
 * channels that convert samples to their type, and the way options travel through a configuration
 * text. Most cases are tables in which one input is read back in several ways or compared with the
 * value stored. No recording is started here, so the writers stay in memory.
 */
#include "recording.h"

#include "config/config.h"
#include "logging/signals/output_configuration.h"

TEST(OutputFormat, ListsTheFormatsInOrderAndFindsThemByExactName)
{
    register_output_formats();
    // Registering again must not list a format twice, because make_writer registers on each call.
    register_output_formats();

    QStringList listed;
    for (const OutputFormat& format : OutputFormat::all()) {
        listed << format.name() + '.' + format.extension();
        // Compares addresses: the list, the lookup and the writers must all refer to the same
        // entry.
        EXPECT_EQ(OutputFormat::find_by_index(format.index()), &format);
        EXPECT_EQ(format.create_writer()->format_entry(), &format);
    }
    EXPECT_EQ(listed.join(' '), "CSV.csv DIAdem/DAT.dat Stiegele/MDF.mdf RPCIII.rsp MatlabL5/DAT.mat");
    EXPECT_EQ(OutputFormat::find("csv"), nullptr);
    EXPECT_EQ(OutputFormat::find_by_index(-1), nullptr);
    EXPECT_EQ(OutputFormat::find_by_index(listed.size()), nullptr);
}

TEST(OutputOption, ReadsAnyKindAsAnyOther)
{
    const test_support::CommaLocale locale;
    // Numbers are cut toward zero and limited to the int range, so -2.75 gives -2 and 1e12 gives
    // INT_MAX. Text is read up to the first character that does not fit: "12.5abc" is 12.5. A
    // non-zero number is true, but the text "-1" is false. Reals keep their point under the comma
    // locale.
    const struct {
        OutputOption::Value value;
        int integer;
        bool boolean;
        double real;
        const char* text;
    } cases[] = {
        {{}, 0, false, 0, ""},
        {-7, -7, true, -7, "-7"},
        {true, 1, true, 1, "true"},
        {-2.75, -2, true, -2.75, "-2.750000"},
        {1e12, INT_MAX, true, 1e12, "1000000000000.000000"},
        {QString("12.5abc"), 12, true, 12.5, "12.5abc"},
        {QString("-1"), -1, false, -1, "-1"},
        {QString("Yes"), 0, true, 0, "Yes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const OutputOption option("name", c.value);
        EXPECT_EQ(option.to_int(), c.integer);
        EXPECT_EQ(option.to_bool(), c.boolean);
        EXPECT_EQ(option.to_double(), c.real);
        EXPECT_EQ(option.to_string(), c.text);
    }
}

TEST(OutputWriter, ConvertsValuesToTheChannelType)
{
    using enum OutputValueType;
    // Integers keep their bits, so UINT32_MAX becomes -1 in a signed channel and -1 becomes
    // UINT32_MAX in an unsigned one. Doubles are limited to the range instead: -1.0 is stored as 0
    // in an unsigned channel.
    const struct {
        OutputValueType type;
        std::variant<int32_t, uint32_t, double> value;
        double stored;
    } cases[] = {
        {signed_integer, -2.7, -2},
        {signed_integer, 1e30, INT32_MAX},
        {signed_integer, not_a_number, 0},
        {signed_integer, UINT32_MAX, -1},
        {unsigned_integer, -1, UINT32_MAX},
        {unsigned_integer, -1.0, 0},
        {unsigned_integer, 3e9, 3e9},
        {real, UINT32_MAX, UINT32_MAX},
        {real, -2.7, -2.7},
        {byte_block, 5, 0},
    };
    for (const auto& c : cases) {
        OutputChannel channel;
        channel.set_type(c.type, 0);
        // visit calls store with the type the case holds; a common type would hide the difference
        // between -1 and -1.0.
        std::visit([&](auto value) { channel.store(value); }, c.value);
        EXPECT_EQ(channel.to_double(), c.stored) << "case " << &c - cases;
        // Even NaN in an integer channel or a number in a byte block counts as a sample that has
        // arrived.
        EXPECT_TRUE(channel.is_set() && channel.is_changed());
    }
}

TEST(OutputWriter, KeepsWithinItsChannelsAndBlocks)
{
    const auto writer = make_writer("CSV");
    writer->set_channel_count(1);
    writer->set_channel_type(0, OutputValueType::byte_block, 2);
    const uint8_t bytes[] = {1, 2, 3};
    // The block holds two bytes, so the third is dropped without an error.
    EXPECT_EQ(writer->set_value_bytes(0, bytes), OutputResult::ok);
    EXPECT_THAT(writer->channel_at(0)->block(), testing::ElementsAre(1, 2));
    EXPECT_EQ(writer->set_value_unsigned(1, 5), OutputResult::invalid_channel);
    EXPECT_EQ(writer->set_channel_name(-1, "x"), OutputResult::invalid_channel);

    // A negative count leaves no channels, and index 0 becomes invalid as well.
    writer->set_channel_count(-1);
    EXPECT_EQ(writer->set_value_int(0, 5), OutputResult::invalid_channel);
    EXPECT_EQ(writer->option_at(writer->option_count()), nullptr);
}

TEST(OutputConfiguration, BringsBackOptionsOfEveryKind)
{
    const struct {
        const char* format;
        const char* option;
        OutputOption::Value value;
    } cases[] = {
        {"CSV", "comment", QString("10 kΩ\n\"warm\"")},
        {"CSV", "column_separator", QString()},
        {"CSV", "comma", true},
        {"DIAdem/DAT", "novalue_value", 1234567.125},
        {"Stiegele/MDF", "default_value", 0.5},
        {"RPCIII", "default_value", 0.5},
        {"MatlabL5/DAT", "nan_mode", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const auto saved = make_writer(c.format);
        saved->set_option(c.option, c.value);
        PnxConfig written;
        write_output_options(*saved, *written.add_group("backend_options"));

        PnxConfig read;
        read.parse(written.to_text());
        PnxConfigGroup& group = *read.get_group("backend_options");
        // The result 0 shows that the key had been written. With it removed, the new writer must
        // keep its default, which `saved` never changed.
        ASSERT_EQ(group.remove_key("time_interval"), 0);
        const auto loaded = make_writer(c.format);
        read_output_options(*loaded, group);
        EXPECT_TRUE(loaded->options() == saved->options());
    }
}
