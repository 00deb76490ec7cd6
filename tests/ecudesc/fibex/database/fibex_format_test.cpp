/*
 * Turns the FIBEX vehicle file into CANdbClusters through FibexFormat and checks which values come
 * out of raw frame data. FbxReader parses the text into a workspace, load fills a cluster from it,
 * and decoded takes a frame key and bytes to physical values. Where a test needs a variant, it
 * changes the text before parsing or the model before loading. The last tests bring nesting, sizes
 * and damage that loading has to withstand.
 */
#include "ecudesc/fibex/database/fibex_format.h"
#include "ecudesc/fibex/reader.h"
#include "netdb/cluster.h"
#include "netdb/file_format.h"
#include "support/descriptions.h"

#include <gmock/gmock.h>

using testing::DoubleEq;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

namespace {

using Loaded = test_support::LoadedDescription<FbxReader>;

QByteArray vehicle_text()
{
    return test_support::read_file(QDir::cleanPath(ZEL_TEST_DATA_DIR + "/../../data/vehicle.fibex"));
}

QByteArray in_utf16(const QByteArray& text)
{
    // The size counts bytes, two for each UTF-16 unit. The array copies them, so it may outlive
    // the string.
    const QString wide = QChar(QChar::ByteOrderMark) + QString::fromUtf8(text);
    return QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
}

int load(CANdbCluster& cluster, const PhWorkspace& workspace, const std::string& name)
{
    FibexFormat format(name);
    format.set_model(&workspace);
    return format.load(cluster);
}

/// The physical values that a frame with that key gives, by signal name.
std::map<std::string, double> decoded(const CANdbCluster& cluster, uint32_t key, std::vector<uint8_t> data)
{
    std::map<std::string, double> values;
    if (const CANdbMessage* message = cluster.find_message(key)) {
        // Pads short data with zeros to the message length, so tests list only the bytes that
        // matter.
        data.resize(message->length);
        for (const auto& signal : message->signal_list()) {
            if (double raw = 0; signal->extract_double(data.data(), data.size(), raw) == 0)
                values[signal->name()] = signal->to_physical(raw);
        }
    }
    return values;
}

void place(PhStructure& outer, PhStructure* inner, int bit_position)
{
    PhParameter& member = outer.parameters.append_new();
    member.structure = inner;
    member.bit_position = ph_int(bit_position);
}

// A FlexRay key is the slot times this count plus the cycle: slot_5 + 1 is cycle 1 of slot 5.
constexpr uint32_t slot_5 = 5 * CANDB_SUB_INDEX_COUNT;

// The two references point into loaded, which must therefore be declared before them.
class FibexDatabase : public testing::Test {
protected:
    Loaded loaded{vehicle_text()};
    PhLayer& layer = *loaded.workspace.layers.at(0);
    PhStructure& engine_pdu = *layer.find_structure_by_id("pdu.engine");
    CANdbCluster cluster;
};

} // namespace

TEST(FibexFormat, AFlexRayFrameDecodesInItsCyclesOnly)
{
    for (const QByteArray& text : {vehicle_text(), in_utf16(vehicle_text())}) {
        CANdbCluster cluster;
        // The Loaded object is gone after this statement, so the cluster must own all that is
        // checked below.
        ASSERT_EQ(load(cluster, Loaded(text).workspace, "fibex://P::A"), 0);
        EXPECT_EQ(cluster.name(), "A");
        ASSERT_EQ(cluster.messages().size(), 1u);
        const CANdbMessage& message = *cluster.messages().front();
        EXPECT_EQ(message.name(), "Engine");
        EXPECT_EQ(message.length, 16u);

        const std::vector<uint8_t> data{0x00, 0x00, 0x80, 0x3e};
        EXPECT_THAT(decoded(cluster, slot_5 + 1, data), ElementsAre(Pair("Temperature", DoubleEq(96))));
        EXPECT_THAT(decoded(cluster, slot_5 + 5, data), ElementsAre(Pair("Temperature", DoubleEq(96))));
        EXPECT_THAT(decoded(cluster, slot_5 + 2, data), IsEmpty());

        ASSERT_EQ(message.signal_list().size(), 1u) << "the multiplexed PDU adds no signal";
        const CANdbSignal& signal = *message.signal_list().front();
        EXPECT_EQ(signal.unit, "°C");
        EXPECT_EQ(signal.minimum, -4);
        EXPECT_EQ(signal.maximum, 300);
    }
}

TEST_F(FibexDatabase, ACanFrameDecodesItsSignalsAndGroups)
{
    ASSERT_EQ(load(cluster, loaded.workspace, "Body"), 0);
    // Angle is big-endian and signed: 0xfedc is 65244, and less 65536 that is -292. Lock is the 3
    // in the upper half of the third byte.
    EXPECT_THAT(decoded(cluster, 256, {0xfe, 0xdc, 0x30}), ElementsAre(Pair("Angle", -292), Pair("Lock", 3)));
    const CANdbSignal& lock = *cluster.find_message(256)->find_signal("Lock");
    EXPECT_EQ(lock.conversion_kind(), CANdbConversionKind::unsigned_int);
}

TEST_F(FibexDatabase, ALayerMayCountFromTheMostSignificantBit)
{
    layer.big_endian_start_bit = PhStartBit::most_significant;
    // Position 7 is the top bit of the first byte, so Angle covers the same two bytes as before
    // and the values stay the same.
    layer.find_frame("Doors")->structure->parameters.at(0)->bit_position = ph_int(7);
    ASSERT_EQ(load(cluster, loaded.workspace, "Body"), 0);
    EXPECT_THAT(decoded(cluster, 256, {0xfe, 0xdc, 0x30}), ElementsAre(Pair("Angle", -292), Pair("Lock", 3)));
}

TEST(FibexFormat, MonotoneCountingPlacesBigEndianSignalsByTheirFirstBit)
{
    // Angle has 16 bits at position 8; Lock is little-endian.
    for (const auto& [policy, angle] : {std::pair("MONOTONE", 0x1230), std::pair("SAWTOOTH", 0x7f12)}) {
        // In monotone counting, position 8 is the top bit of byte 1, and Angle spans bytes 1 and
        // 2: 0x1230. In sawtooth counting it is the lowest bit of byte 1, where Angle ends after
        // beginning in byte 0: 0x7f12.
        const QByteArray element = QByteArray("<fx:BIT-COUNTING-POLICY>") + policy + "</fx:BIT-COUNTING-POLICY>";
        const Loaded loaded(vehicle_text().replace("<fx:PROTOCOL>", element + "<fx:PROTOCOL>"));
        CANdbCluster cluster;
        ASSERT_EQ(load(cluster, loaded.workspace, "Body"), 0);
        EXPECT_THAT(decoded(cluster, 256, {0x7f, 0x12, 0x30}), ElementsAre(Pair("Angle", angle), Pair("Lock", 3)));
    }
}

TEST_F(FibexDatabase, ACodingWithoutUnitTakesItsConversions)
{
    PhCoding& coding = *layer.find_signal("Temperature")->coding;
    // Moves the unit from the coding to its conversion, which is then the only place to find it.
    coding.conversion->unit = std::exchange(coding.unit, {});
    ASSERT_EQ(load(cluster, loaded.workspace, "A"), 0);
    EXPECT_EQ(cluster.messages().at(0)->signal_list().at(0)->unit, "°C");
}

TEST(FibexFormat, LargeCanIdentifiersAreExtended)
{
    // 2047 is the largest 11-bit identifier. 2147483666 is 0x80000012: the top bit marks it as
    // extended and is taken off, which leaves 0x12. An empty protocol is treated like CAN, while
    // for ETHERNET the size of the number marks nothing.
    const struct {
        QByteArray identifier;
        QByteArray protocol;
        uint32_t id;
        bool extended;
    } cases[] = {
        {"2047", "CAN", 0x7ff, false}, {"2048", "CAN", 0x800, true},       {"2147483666", "CAN", 0x12, true},
        {"2048", "", 0x800, true},     {"2048", "ETHERNET", 0x800, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.protocol + " " + c.identifier).data());
        const Loaded loaded(vehicle_text().replace(">256", ">" + c.identifier).replace(">CAN", ">" + c.protocol));
        CANdbCluster cluster;
        ASSERT_EQ(load(cluster, loaded.workspace, "Body"), 0);
        EXPECT_EQ(cluster.messages().at(0)->id, c.id);
        EXPECT_EQ(cluster.messages().at(0)->extended, c.extended);
    }
}

TEST_F(FibexDatabase, ABareNameCollectsTheChannelsOfAllProjects)
{
    FbxReader second(loaded.folder.write("second", vehicle_text().replace(">P<", ">Q<")).toStdString());
    second.set_listener(&loaded.log);
    ASSERT_EQ(second.parse(loaded.workspace), 0);

    // Body exists in P and Q and gives one message from each. Where nothing matches, the cluster
    // must keep its old name; the entry body shows that case counts.
    const std::pair<const char*, size_t> cases[] = {
        {"Body", 2}, {"fibex://Q::Body", 1}, {"fibex://R::Body", 0}, {"fibex://P::Chassis", 0}, {"body", 0}, {"", 0},
    };
    for (const auto& [name, message_count] : cases) {
        SCOPED_TRACE(name);
        CANdbCluster target;
        target.set_name("before");
        EXPECT_EQ(load(target, loaded.workspace, name), message_count > 0 ? 0 : -1);
        EXPECT_EQ(target.messages().size(), message_count);
        EXPECT_EQ(target.name(), message_count > 0 ? "Body" : "before");
    }
}

TEST_F(FibexDatabase, TheRegisteredFormatHasNoModelToLoadFrom)
{
    register_fibex_format();
    EXPECT_EQ(CANdbFileFormat::find_by_extension("fibex")->create_io(loaded.file_name)->load(cluster), -1);
}

TEST_F(FibexDatabase, NestedPdusShiftByWholeBytesAndMayPlaceThemselves)
{
    PhStructure& outer = layer.structures.append_new();
    // Position 15 counts as 8, its whole bytes, and adds to the 16 of the frame and the 4 of the
    // signal. The next two placements close circles, which must be passed over, so the signal
    // still appears once.
    place(outer, &engine_pdu, 15);
    place(engine_pdu, &outer, 8);
    place(engine_pdu, &engine_pdu, 8);
    layer.find_frame("Engine")->structure->parameters.at(0)->structure = &outer;

    ASSERT_EQ(load(cluster, loaded.workspace, "A"), 0);
    ASSERT_EQ(cluster.messages().at(0)->signal_list().size(), 1u);
    EXPECT_EQ(cluster.messages().at(0)->signal_list().at(0)->start_bit, 16u + 8 + 4);
}

TEST(FibexFormat, RefusesPdusThatNestOrMultiplyWithoutMeasure)
{
    // The first pair tests sheer depth. The second needs only 200 placements in the model, but
    // unfolded they would make 10 to the power of 20.
    for (const auto& [depth, copies] : {std::pair(100'000, 1), std::pair(20, 10)}) {
        const Loaded loaded(vehicle_text());
        PhLayer& layer = *loaded.workspace.layers.at(0);
        PhStructure* outer = layer.find_structure_by_id("pdu.engine");
        for (int level = 0; level < depth; ++level) {
            PhStructure* inner = &layer.structures.append_new();
            for (int copy = 0; copy < copies; ++copy)
                place(*outer, inner, 0);
            outer = inner;
        }
        CANdbCluster cluster;
        EXPECT_EQ(load(cluster, loaded.workspace, "A"), -1);
        EXPECT_THAT(cluster.messages(), IsEmpty());
    }
}

TEST_F(FibexDatabase, RefusesToCopyAHugeNameWithoutMeasure)
{
    layer.find_signal("Temperature")->set_name(std::string(1'000'000, 'x'));
    // The model holds the name once, but a copy for each placement would take 200 million
    // characters.
    for (int copy = 0; copy < 200; ++copy)
        place(*layer.find_frame("Engine")->structure, &engine_pdu, 0);
    EXPECT_EQ(load(cluster, loaded.workspace, "A"), -1);
}

TEST(FibexFormat, SurvivesDamagedFiles)
{
    test_support::for_each_mutation(vehicle_text(), 500, [](const QByteArray& text) {
        Loaded loaded(text);
        loaded.workspace.resolve();
        for (const char* channel : {"A", "Body"}) {
            CANdbCluster cluster;
            const int result = load(cluster, loaded.workspace, channel);
            // The cluster takes the name of the channel exactly when the load succeeds.
            EXPECT_EQ(result == 0, cluster.name() == channel);
            // The values do not matter here, only that decoding copes with a damaged layout. A
            // cycle is part of the key only in sub-index mode.
            decoded(cluster, cluster.sub_index_mode() ? slot_5 + 1 : 256, {});
        }
    });
}
