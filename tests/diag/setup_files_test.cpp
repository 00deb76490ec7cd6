/*
 * Checks the files that set up measuring tools: the address table with its gateway database, the
 * DTO database, the supplementary list file and the generated script. A test builds entities or
 * DTO lists in memory, has DiagSetupFiles write them into a temporary folder and reads the result
 * back as plain text, through the CANdb loader or through a Python decoder. The script test needs
 * no folder, because DiagGeneratedScript returns its text directly. Expected texts are compared to
 * the character, so a changed blank or line break fails.
 */
#include "diag/canmatrix_decoder.h"
#include "diag/diag_setup_files.h"
#include "diag/diag_value_codec.h"
#include "diag/entities.h"
#include "netdb/cluster.h"
#include "netdb/file_io_dbc.h"
#include "support/fake_host.h"
#include "support/fake_interface.h"
#include "support/files.h"
#include "support/programs.h"

#include <gmock/gmock.h>

using test_support::EntityFields;
using test_support::make_entity;
using testing::ElementsAre;

namespace {

// The members are built in this order and depend on it: log takes host, and files takes log.
// Messages about failed writes therefore end up in host, where a test looks them up with logged().
struct SetupFiles : testing::Test {
    test_support::TempDir folder;
    test_support::FakeHost host;
    test_support::FakeInterface log{host};
    DiagSetupFiles files{log};
};

// Sets both the name and the entity pointer, so the reference is already resolved and no
// description file has to be read.
PhRef<PhEntityRef> reference_to(PhEntity* entity)
{
    auto reference = ph_new<PhEntityRef>();
    reference->set_name(entity->name());
    reference->entity = entity;
    return reference;
}

} // namespace

TEST_F(SetupFiles, PacksTheAddressTableIntoMessagesOfEightBytes)
{
    // The sizes decide the packing: a and b.c[1] take 32 bits apiece and fill the first message of
    // 8 bytes, so the 16 bits of d open a second one.
    PhList<PhEntityRef> references;
    references.append(reference_to(make_entity({.name = "a", .bit_length = 32, .address = 0x1000})));
    references.append(reference_to(
        make_entity({.name = "b.c[1]", .base_type = PhBaseType::ieee32, .bit_length = 32, .address = 0x1004})));
    // The mask 0x0ff0 has its lowest set bit at 4 and eight bits set. The database must therefore
    // show start bit 4 and length 8, while the address table still asks for the whole 2 bytes.
    references.append(
        reference_to(make_entity({.name = "d", .bit_length = 16, .address = 0x1008, .bit_mask = 0x0ff0})));
    const QString table = (folder.path() + "/table.sig");
    const QString dbc = (folder.path() + "/gateway.dbc");
    files.write_address_table(references, table, dbc);

    // Three entries need four rows, since a row of zeros ends the table. The second column is the
    // size in bytes: 32 bits give 4, 16 bits give 2.
    EXPECT_EQ(test_support::read_file(table), "\n\nint measure_table [4] [2] = {\n"
                                              "  { 0x001000, 4 }, /* a */\n"
                                              "  { 0x001004, 4 }, /* b.c[1] */\n"
                                              "  { 0x001008, 2 }, /* d */\n"
                                              "  {        0, 0 },\n};\n\n");
    CANdbCluster cluster;
    ASSERT_EQ(CANdbFileIoDbc(dbc.toStdString()).load(cluster), 0);
    ASSERT_EQ(cluster.messages().size(), 2u);
    const CANdbMessage& first = *cluster.messages()[0];
    const CANdbMessage& second = *cluster.messages()[1];
    // Message numbers count up from 100: the first message is checked by the number in its name,
    // the second by its identifier.
    EXPECT_EQ(first.name(), "msg_100");
    EXPECT_EQ(second.id, 101u);
    ASSERT_EQ(first.signal_list().size(), 2u);
    // The dot and both brackets of b.c[1] become underscores, as a DBC signal name may hold
    // letters, digits and underscores only.
    EXPECT_EQ(first.signal_list()[1]->name(), "b_c_1_");
    EXPECT_EQ(first.signal_list()[1]->start_bit, 32u);
    EXPECT_EQ(first.signal_list()[1]->value_type, CANdbValueType::float32);
    const CANdbSignal& masked = *second.signal_list()[0];
    EXPECT_EQ(masked.start_bit, 4u);
    EXPECT_EQ(masked.bit_length, 8u);
    EXPECT_EQ(masked.multiplex_value, CANdbSignal::not_multiplexed);
    EXPECT_FALSE(masked.is_multiplexor);
}

TEST_F(SetupFiles, LeavesTheGatewayDatabaseEmptyWithoutATableAndNamesAFileThatCannotBeWritten)
{
    PhList<PhEntityRef> references;
    references.append(reference_to(make_entity({})));
    const QString dbc = (folder.path() + "/gateway.dbc");
    // The folder named missing is never created, so writing the table fails. The log must name
    // that path, and the database must still load, without any message.
    files.write_address_table(references, (folder.path() + "/missing/table.sig"), dbc);
    EXPECT_TRUE(host.logged("missing/table.sig"));
    CANdbCluster cluster;
    ASSERT_EQ(CANdbFileIoDbc(dbc.toStdString()).load(cluster), 0);
    EXPECT_TRUE(cluster.messages().empty());
}

TEST_F(SetupFiles, DescribesTheDtosSoThatAnotherToolDecodesThemAsTheInterfaceDoes)
{
    // The empty byte_order replaces the big-endian default of the test entities, so that the order
    // passed to write_dto_database and to the codec decides.
    const auto speed = make_entity({.name = "speed", .bit_length = 16, .byte_order = {}, .factor = 0.25});
    const auto torque =
        make_entity({.name = "torque", .base_type = PhBaseType::integer, .bit_length = 16, .byte_order = {}});
    const auto ratio =
        make_entity({.name = "ratio", .base_type = PhBaseType::ieee32, .bit_length = 32, .byte_order = {}});
    const auto count = make_entity({.name = "count", .bit_length = 32, .byte_order = {}});
    // An entry holds the size in bytes, the DTO within its list, the offset behind the PID and any
    // time stamp, and the entity. With {4, 1, 2}, ratio lies in the DTO with PID 0 + 1, two bytes
    // behind the PID. Bit 31 of the second dto_identifier marks an extended identifier, here
    // 0x301.
    const DiagDtoList lists[] = {
        {.daq_number = 0,
         .first_pid = 0,
         .dto_identifier = 0x300,
         .timestamp_size = 4,
         .entries = {{2, 0, 0, speed}, {2, 1, 0, torque}, {4, 1, 2, ratio}}},
        {.daq_number = 1, .first_pid = 2, .dto_identifier = 0x80000301, .entries = {{4, 0, 0, count}}},
    };
    for (const PhByteOrder order : {PhByteOrder::big_endian, PhByteOrder::little_endian}) {
        SCOPED_TRACE(ph_byte_order_text(order));
        const QString dbc = (folder.path() + "/dto.dbc");
        files.write_dto_database(lists, 1, order, dbc);

        // PID, 4-byte time stamp, speed; PID, torque, ratio; PID, count.
        const bool big = order == PhByteOrder::big_endian;
        // Speed has the factor 0.25, so 100.0 is the raw value 400, or 0x0190. The four nines fill
        // the time stamp, which the second DTO of the list does not have.
        const std::vector<uint8_t> first = {
            0, 9, 9, 9, 9, big ? uint8_t(0x01) : uint8_t(0x90), big ? uint8_t(0x90) : uint8_t(0x01)};
        // 1.5 as a 32-bit IEEE float is 0x3fc00000.
        const std::vector<uint8_t> bytes_1_5 =
            big ? std::vector<uint8_t>{0x3f, 0xc0, 0, 0} : std::vector<uint8_t>{0, 0, 0xc0, 0x3f};
        // -200 in 16 bits of two's complement is 0xff38.
        std::vector<uint8_t> second = {1, big ? uint8_t(0xff) : uint8_t(0x38), big ? uint8_t(0x38) : uint8_t(0xff)};
        second.insert(second.end(), bytes_1_5.begin(), bytes_1_5.end());
        // 0x80000001 is 2147483649, which a signed reading would turn negative.
        const std::vector<uint8_t> third = {2, big ? uint8_t(0x80) : uint8_t(1), 0, 0,
                                            big ? uint8_t(1) : uint8_t(0x80)};
        // Pads with zeros to 8 bytes, since the three DTOs are 7, 7 and 5 bytes long.
        const auto hex = [](const std::vector<uint8_t>& bytes) {
            std::vector<uint8_t> padded = bytes;
            padded.resize(8);
            return QByteArray(reinterpret_cast<const char*>(padded.data()), 8).toHex();
        };
        // The identifiers go out in decimal: 768 is 0x300 and 769 is 0x301, with an x for the
        // extended one.
        const QByteArray output = test_support::run_python(
            test_support::canmatrix_decoder, {dbc, "768:" + hex(first), "768:" + hex(second), "769x:" + hex(third)});
        // The order of the lines counts: ratio is expected before torque, although torque comes
        // first in the DTO.
        EXPECT_THAT(output.trimmed().split('\n'),
                    ElementsAre("speed 100.0", "ratio 1.5", "torque -200.0", "count 2147483649.0"));
        // The interface's own decoding of the same bytes.
        const auto decoded = [&](const PhEntity& entity, std::span<const uint8_t> bytes) {
            return DiagValueCodec(entity, order).decode(bytes, {}).to_double();
        };
        // The offsets skip what precedes a value: PID and 4 bytes of time stamp for speed, PID and
        // the 2 bytes of torque for ratio. A span may run on past the end of its value.
        EXPECT_DOUBLE_EQ(decoded(*speed, std::span(first).subspan(5)), 100.0);
        EXPECT_DOUBLE_EQ(decoded(*torque, std::span(second).subspan(1)), -200.0);
        EXPECT_DOUBLE_EQ(decoded(*ratio, std::span(second).subspan(3)), 1.5);
        EXPECT_DOUBLE_EQ(decoded(*count, std::span(third).subspan(1)), 2147483649.0);
    }
}

TEST_F(SetupFiles, WritesTheFirstPidOfEachListThatHasEntries)
{
    const auto value = make_entity({});
    // The list without entries gets no section, whatever its first_pid. The list numbered -1
    // stands at position 0 and is written as DAQ0.
    const DiagDtoList lists[] = {
        {.daq_number = -1, .first_pid = 4, .entries = {{2, 0, 0, value}}},
        {.daq_number = 3, .first_pid = 7},
        {.daq_number = 2, .first_pid = 9, .entries = {{2, 0, 0, value}}},
    };
    const QString file = (folder.path() + "/suppl.ini");
    files.write_supplementary_file(lists, file);
    EXPECT_EQ(test_support::read_file(file), "[DAQ0]\nfirst_pid=4\n\n[DAQ2]\nfirst_pid=9\n\n");
}

TEST(DiagGeneratedScript, ListsTheFramesSentAndReplaysThem)
{
    // The identifiers appear in decimal: 0x7e0 is 2016 and 0x7e8 is 2024.
    DiagGeneratedScript empty(0x7e0, 0x7e8);
    EXPECT_EQ(empty.text(), "// Setup XCP/CPP Measurement\n\nconst\n  C_TXID = 2016;\n  C_RXID = 2024;\nendconst;\n\n"
                            "const\n");
    DiagGeneratedScript script(1, 2);
    script.add_frame(std::array<uint8_t, 8>{0xff, 0, 0, 0, 0, 0, 0, 0});
    const std::string text = script.text();
    // A row has nine columns, the length and then eight data bytes. The array is one row longer
    // than C_NTX, and its extra row of zeros has length 0.
    EXPECT_THAT(text, testing::HasSubstr("  C_NTX = 1;\n  int txdata [2] [9] = {\n"
                                         "    (8, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00),\n"
                                         "    (0, 0, 0, 0, 0, 0, 0, 0, 0)\n  };\n"));
    // The length in column 0 shifts the data by one, so byte 7 is read from column 8.
    EXPECT_THAT(text, testing::HasSubstr("      can_tx_msg.b[7] := txdata [txindex] [8];\n"));
    EXPECT_THAT(text, testing::EndsWith("  ENDWHILE\n\n\n\n\n\n"));
}
