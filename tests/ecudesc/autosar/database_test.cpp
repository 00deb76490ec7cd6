/*
 * Takes whole AUTOSAR files through the reader and FibexFormat into a CANdbCluster, and checks
 * that signals decode alike however the file is written. Tests change the text of the vehicle file
 * in ways that must not alter its meaning and hand it to expect_vehicle, which expects the same
 * two signals from the same payload.
 */
#include "documents.h"
#include "ecudesc/fibex/database/fibex_format.h"
#include "netdb/cluster.h"

#include <gmock/gmock.h>

#include <random>

namespace {

void expect_vehicle(const QByteArray& text)
{
    const Loaded loaded(text);
    ASSERT_EQ(loaded.result, PhReader::read_ok);
    EXPECT_THAT(loaded.log.all, testing::IsEmpty());
    EXPECT_EQ(loaded.root().structures.first_element()->byte_length->to_int(), 8);
    EXPECT_EQ(loaded.root().clusters.first_element()->properties->find("SPEED")->to_int(), 250000);

    CANdbCluster cluster;
    FibexFormat format("fibex://ROOT::A");
    format.set_model(&loaded.workspace);
    ASSERT_EQ(format.load(cluster), 0);
    const CANdbMessage* message = cluster.find_message(0x18FEF100 | CANDB_KEY_EXTENDED);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->length, 8u);

    // Pedal is the first byte, 0xC8 = 200. Speed is 0x1234 = 4660, high byte first, and a
    // hundredth of that is 46.6.
    const uint8_t payload[8] = {0xC8, 0x12, 0x34};
    const struct {
        const char* name;
        double value;
        const char* unit;
    } cases[] = {{"Pedal", 200, ""}, {"Speed", 46.6, "km/h"}};
    for (const auto& c : cases) {
        const CANdbSignal* signal = message->find_signal(c.name);
        ASSERT_TRUE(signal) << c.name;
        double raw = 0;
        EXPECT_EQ(signal->extract_double(payload, sizeof payload, raw), 0);
        EXPECT_DOUBLE_EQ(signal->to_physical(raw), c.value);
        EXPECT_EQ(signal->value_type, CANdbValueType::unsigned_int);
        EXPECT_EQ(signal->unit, c.unit);
    }
}

} // namespace

TEST(AutosarDatabase, DecodesAlikeInBothLayoutsAndAnyPackageOrder)
{
    std::mt19937 random(1);
    for (const char* layout : {"v4", "v3"}) {
        // Empty lines part the packages from each other and from the frame around them.
        QStringList blocks = QString(vehicle(layout)).split("\n\n");
        // Round 0 keeps the order of the file, as the shuffle follows the check. The first and
        // last block are the frame and stay in place.
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message() << layout << ", order " << round);
            expect_vehicle(blocks.join('\n').toUtf8());
            std::shuffle(blocks.begin() + 1, blocks.end() - 1, random);
        }
    }
}

TEST(AutosarDatabase, OpaqueDataBeginsWithItsFirstByte)
{
    // Big-endian, the signal starts at its top bit, 15; as opaque data it starts at 8, the lowest
    // bit of the same byte.
    expect_vehicle(vehicle("v4").replace("MOST-SIGNIFICANT-BYTE-FIRST", "OPAQUE").replace(">15<", ">8<"));
}

TEST(AutosarDatabase, OnlyRelease4HasBinaryAndOctalNumbers)
{
    // 020 is octal 16, while 008 has a digit that octal lacks and stays 8. In release 3, 016 is 16
    // and not octal 14.
    expect_vehicle(vehicle("v4").replace(">16<", ">020<").replace(">15<", "> 0b1111<").replace(">8<", ">008<"));
    expect_vehicle(vehicle("v3").replace(">16<", ">016<"));
}

TEST(AutosarDatabase, SignalsWithoutBaseTypeAreUnsignedAndReportedOnce)
{
    const Loaded loaded(v4_file(named("I-SIGNAL", "a") + named("I-SIGNAL", "b")));
    EXPECT_EQ(loaded.root().find_signal("b")->coding->base_type, PhBaseType::uinteger);
    EXPECT_THAT(loaded.log.all, testing::ElementsAre("Type '' not found"));
}

TEST(AutosarDatabase, Release3PackagesGetFixedPathsUnlessTheReferencesUseTheirOwnNames)
{
    // In fixed_references only the packages are renamed, so a reference to UNITS/ must still reach
    // the package units. In own_names packages and references change together.
    QByteArray own_names = vehicle("v3");
    QByteArray fixed_references = own_names;
    for (const QByteArray name : {"UNITS", "COMPUMETHODS", "DATA_TYPES", "SYSTEM_SIGNALS", "PDUS", "FRAMES"}) {
        fixed_references.replace(">" + name + "<", ">" + name.toLower() + "<");
        own_names.replace(">" + name + "<", ">" + name.toLower() + "<").replace(name + "/", name.toLower() + "/");
    }
    expect_vehicle(fixed_references);
    expect_vehicle(own_names);
}
