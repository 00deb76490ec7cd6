/*
 * Feeds small AUTOSAR texts to ArxmlReader and checks the model it builds along with the lines it
 * logs. Paths in the tests follow from the helpers: v4_file puts its elements into package P, and
 * cluster_with names the cluster Bus and its channel A, which gives /P/Bus/A. Many references
 * point to elements further down in the text, so that resolving them is tested along the way. The
 * later tests turn to input that must be reported or refused, to PDUs that contain themselves and
 * to damaged files.
 */
#include "documents.h"
#include "ecudesc/model/string_table.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

const QByteArray little_endian = "MOST-SIGNIFICANT-BYTE-LAST";

QByteArray signal_mapping(const QByteArray& signal, int position)
{
    return xml("I-SIGNAL-TO-I-PDU-MAPPING",
               xml("I-SIGNAL-REF", signal) + xml("START-POSITION", QByteArray::number(position)));
}

QByteArray frame_with(const QByteArray& name, const QByteArray& pdu, const QByteArray& more = {})
{
    return named("CAN-FRAME", name, xml("PDU-TO-FRAME-MAPPINGS/PDU-TO-FRAME-MAPPING", xml("PDU-REF", pdu) + more));
}

// The bus is the prefix of the element names, such as CAN or FLEXRAY; parameters and channel are
// siblings inside the conditional variant.
QByteArray cluster_with(const QByteArray& bus, const QByteArray& parameters, const QByteArray& channel)
{
    return named(bus + "-CLUSTER", "Bus",
                 xml(bus + "-CLUSTER-VARIANTS/" + bus + "-CLUSTER-CONDITIONAL",
                     parameters + named("PHYSICAL-CHANNELS/" + bus + "-PHYSICAL-CHANNEL", "A", channel)));
}

// The selector takes bits 6 and 7, and its code 3 sets both. The dynamic part follows in the 24
// bits from bit 8.
QByteArray multiplexed_pdu(const QByteArray& name, const QByteArray& dynamic_pdu, const QByteArray& static_pdu)
{
    const QByteArray segment =
        xml("SEGMENT-POSITIONS/SEGMENT-POSITION",
            xml("SEGMENT-POSITION", "8") + xml("SEGMENT-LENGTH", "24") + xml("SEGMENT-BYTE-ORDER", little_endian));
    const QByteArray alternative = xml("DYNAMIC-PART-ALTERNATIVES/DYNAMIC-PART-ALTERNATIVE",
                                       xml("I-PDU-REF", dynamic_pdu) + xml("SELECTOR-FIELD-CODE", "3"));
    return named("MULTIPLEXED-I-PDU", name,
                 xml("DYNAMIC-PARTS/DYNAMIC-PART", segment + alternative) + xml("SELECTOR-FIELD-LENGTH", "2") +
                     xml("SELECTOR-FIELD-START-POSITION", "6") + xml("STATIC-PART", xml("I-PDU-REF", static_pdu)));
}

// The frame must exist and have a structure, as neither pointer is checked.
PhList<PhParameter>& members_of(const Loaded& loaded, const char* frame)
{
    return loaded.root().find_frame(frame)->structure->parameters;
}

} // namespace

TEST(ArxmlReader, BaseTypesFollowTheirEncoding)
{
    using enum PhBaseType;
    // The encoding alone does not decide: IEEE754 needs a size of 32 or 64 bits to give a
    // floating-point type, and with 16 it ends as a signed integer.
    const struct {
        const char* encoding;
        const char* size;
        PhBaseType type;
    } cases[] = {
        {"NONE", "8", uinteger},   {"2C", "8", integer},      {"BOOLEAN", "1", boolean},
        {"IEEE754", "32", ieee32}, {"IEEE754", "64", ieee64}, {"IEEE754", "16", integer},
    };
    for (const auto& c : cases) {
        const Loaded loaded(
            v4_file(named("SW-BASE-TYPE", "T", xml("BASE-TYPE-ENCODING", c.encoding) + xml("BASE-TYPE-SIZE", c.size))));
        EXPECT_EQ(loaded.root().find_coding_by_id("/P/T")->base_type, c.type) << c.encoding << c.size;
    }
}

TEST(ArxmlReader, ARelease3SignalTakesItsSignFromTheBaseTypeOrElseTheRange)
{
    // The path names a package BaseTypeGeneric, while the base types are in a package B; they have
    // to be found even so.
    const auto based_on = [](const QByteArray& name) -> QByteArray {
        return xml("SW-DATA-DEF-PROPS",
                   "<BASE-TYPE-REF DEST='SW-BASE-TYPE'>/BaseTypeGeneric/" + name + "</BASE-TYPE-REF>");
    };
    const QByteArray base_types = named("SW-BASE-TYPE", "int16") + named("SW-BASE-TYPE", "boolean") +
                                  named("SW-BASE-TYPE", "Byte", xml("BASE-TYPE-ENCODING", "NONE"));
    // Without a base type, the lower limit 0 makes the signal unsigned, while no limit, an empty
    // one and -1 leave it signed. A base type outranks the range, as int16 does over the limit 0.
    // The types int16 and boolean carry no encoding and are told by their names, Byte by its
    // encoding NONE.
    const std::pair<QByteArray, PhBaseType> cases[] = {
        {"", PhBaseType::integer},
        {xml("LOWER-LIMIT"), PhBaseType::integer},
        {xml("LOWER-LIMIT", "-1"), PhBaseType::integer},
        {xml("LOWER-LIMIT", "0"), PhBaseType::uinteger},
        {xml("LOWER-LIMIT", "0") + based_on("int16"), PhBaseType::integer},
        {based_on("boolean"), PhBaseType::boolean},
        {based_on("Byte"), PhBaseType::uinteger},
    };
    for (const auto& [type, expected] : cases) {
        // The reference says DATA_TYPES although the package is called T, since release 3 packages
        // can also be reached by a fixed path.
        const Loaded loaded(
            v3_file(package("S", named("SYSTEM-SIGNAL", "S",
                                       "<DATA-TYPE-REF DEST='INTEGER-TYPE'>/DATA_TYPES/T</DATA-TYPE-REF>")) +
                    package("T", named("INTEGER-TYPE", "T", type)) + package("B", base_types)));
        EXPECT_EQ(loaded.root().find_signal("S")->coding->base_type, expected) << type.constData();
    }
}

TEST(ArxmlReader, AConversionsTypeComesFromItsScales)
{
    const QByteArray text = xml("COMPU-SCALE", xml("LOWER-LIMIT", "1") + xml("COMPU-CONST/VT", "On"));
    const QByteArray line = xml("COMPU-SCALE/COMPU-RATIONAL-COEFFS/COMPU-NUMERATOR", xml("V", "5") + xml("V", "2"));
    // An empty scale is enough for identity, while no scale at all leaves the type undefined. A
    // line next to a text makes the conversion linear, yet the text scale is kept.
    const std::pair<QByteArray, PhConversionType> cases[] = {
        {"", PhConversionType::undefined},
        {xml("COMPU-SCALE"), PhConversionType::identity},
        {text, PhConversionType::table},
        {line + text, PhConversionType::linear},
    };
    for (const auto& [scales, type] : cases) {
        const Loaded loaded(v4_file(named("COMPU-METHOD", "C", xml("COMPU-INTERNAL-TO-PHYS/COMPU-SCALES", scales))));
        const PhConversion& conversion = *loaded.root().find_conversion("C");
        EXPECT_EQ(conversion.conversion_type, type) << scales.constData();
        // True for the last two cases, where the text scale comes last. Its lower limit states no
        // interval type and counts as closed.
        if (scales.endsWith(text)) {
            EXPECT_EQ(conversion.scales.last_element()->const_value.string_value(), "On");
            EXPECT_EQ(conversion.scales.last_element()->lower_limit_type, PhLimitType::closed);
        }
    }
}

TEST(ArxmlReader, TextsAreKeptByLanguage)
{
    // The two lists have their languages in opposite order to show the default: without a language
    // the first entry is taken, Door from DESC and Lang from LONG-NAME.
    const QByteArray texts = xml("DESC", "<L-2 L='EN'>Door</L-2><L-2 L='DE'>Tuer</L-2>") +
                             xml("LONG-NAME", "<L-4 L='DE'>Lang</L-4><L-4 L='EN'>Long</L-4>");
    const Loaded v4(v4_file(named("ECU-INSTANCE", "E", texts)));
    const PhEcu& ecu = *v4.root().ecus.first_element();
    EXPECT_EQ(ecu.text_copy(), "Door");
    EXPECT_EQ(ecu.text_copy(ecu.string_table()->find("DE")), "Tuer");
    EXPECT_EQ(ecu.text(), "Lang");
    EXPECT_EQ(ecu.text(ecu.string_table()->find("EN")), "Long");

    // Release 3 long names are not parted by language, so both entries run together in file order.
    const Loaded v3(v3_file(package("P", named("ECU-INSTANCE", "E", texts))));
    EXPECT_EQ(v3.root().ecus.find_by_id("/P/E")->text(), "LangLong");
}

TEST(ArxmlReader, AFrameTakesThePdusSignalsFromTheByteInWhichItIsPlaced)
{
    // The frame places the PDU at bit 23, which lies in byte 2, so the signals count from bit 16
    // and S at 4 lands on 20. The update bit is not shifted and stays 63. The mapping with only a
    // group reference adds no member, which leaves S and Missing.
    const Loaded loaded(v4_file(
        frame_with("F", "/P/Nm", xml("START-POSITION", "23") + xml("UPDATE-INDICATION-BIT-POSITION", "63")) +
        named("NM-PDU", "Nm",
              xml("I-SIGNAL-TO-I-PDU-MAPPINGS", xml("I-SIGNAL-TO-I-PDU-MAPPING/I-SIGNAL-GROUP-REF", "/P/G") +
                                                    signal_mapping("/P/S", 4) + signal_mapping("/P/Missing", 8))) +
        named("I-SIGNAL-GROUP", "G", xml("I-SIGNAL-REFS", xml("I-SIGNAL-REF", "/P/S") + xml("I-SIGNAL-REF", "/P/X"))) +
        named("I-SIGNAL", "S")));
    const auto& members = members_of(loaded, "F");
    ASSERT_EQ(members.count(), 2);
    EXPECT_EQ(members.at(0)->signal->name(), "S");
    EXPECT_EQ(members.at(0)->bit_position->to_int(), 20);
    EXPECT_EQ(members.at(0)->update_bit_position->to_int(), 63);
    EXPECT_EQ(members.at(0)->byte_order, PhByteOrder::big_endian);
    // A signal that the PDU maps but the file lacks stays as an unresolved reference; in the group
    // below, the pointer is null instead.
    EXPECT_TRUE(members.at(1)->signal->is_unresolved());

    const auto& group = loaded.root().find_structure("G")->parameters;
    ASSERT_EQ(group.count(), 2);
    EXPECT_EQ(group.at(0)->signal.get(), members.at(0)->signal.get());
    EXPECT_FALSE(group.at(1)->signal);
}

TEST(ArxmlReader, MultiplexedAndSecuredPdusArePlacedWholeAndFindLaterPdus)
{
    // Every reference here points to an element further down. The payload goes by way of the
    // triggering T in channel A, not straight to a PDU.
    const Loaded loaded(
        v4_file(frame_with("F", "/P/Mux", xml("START-POSITION", "16")) + frame_with("G", "/P/Safe") +
                multiplexed_pdu("Mux", "/P/Safe", "/P/Plain") +
                named("SECURED-I-PDU", "Safe", xml("LENGTH", "8") + xml("PAYLOAD-REF", "/P/Bus/A/T")) +
                cluster_with("CAN", xml("PROTOCOL-NAME", "CAN"),
                             named("PDU-TRIGGERINGS/PDU-TRIGGERING", "T", xml("I-PDU-REF", "/P/Plain"))) +
                named("I-SIGNAL-I-PDU", "Plain")));
    EXPECT_THAT(loaded.log.all,
                ElementsAre("-> segment_length = 24", "-> segment_position = 8", "-> selector_field_code = 3"));

    const PhParameter& placed = *members_of(loaded, "F").first_element();
    EXPECT_EQ(placed.bit_position->to_int(), 16);
    const PhStructure& mux = *placed.structure;
    EXPECT_EQ(mux.selector->bit_position->to_int(), 6);
    EXPECT_EQ(mux.parameters.first_element()->structure->name(), "Plain");
    const PhCompuScale& alternative = *mux.alternatives.first_element();
    EXPECT_EQ(alternative.upper_limit.to_int(), 3);
    EXPECT_EQ(alternative.parameter->bit_length->to_int(), 24);
    EXPECT_EQ(alternative.parameter->byte_order, PhByteOrder::little_endian);

    const PhStructure* secured = members_of(loaded, "G").first_element()->structure;
    // Frame and multiplexer must share one structure for Safe, not hold a copy each.
    ASSERT_EQ(secured, alternative.parameter->structure.get());
    const PhParameter& payload = *secured->parameters.first_element();
    // LENGTH counts bytes here, so 8 gives 64 bits.
    EXPECT_EQ(payload.bit_length->to_int(), 64);
    EXPECT_EQ(payload.structure->parameters.first_element()->structure->name(), "Plain");
}

TEST(ArxmlReader, ReadsAFlexRayClusterAndTheControllersOnIt)
{
    const QByteArray timing =
        xml("SLOT-ID", "5") + xml("COMMUNICATION-CYCLE/CYCLE-REPETITION",
                                  xml("BASE-CYCLE", "1") + xml("CYCLE-REPETITION", "CYCLE-REPETITION-4"));
    // The first triggering names a frame but has no timing. The channel must leave it out, which
    // is why a single one is expected below, with the slot of the second.
    const QByteArray triggerings =
        xml("FLEXRAY-FRAME-TRIGGERING/FRAME-REF", "/P/F") +
        xml("FLEXRAY-FRAME-TRIGGERING",
            xml("FRAME-REF", "/P/F") + xml("ABSOLUTELY-SCHEDULED-TIMINGS/FLEXRAY-ABSOLUTELY-SCHEDULED-TIMING", timing));
    const QByteArray controllers =
        named("FLEXRAY-COMMUNICATION-CONTROLLER", "Fr", xml("KEY-SLOT-ID", "12") + xml("START-UP-NODE", "true")) +
        named("CAN-COMMUNICATION-CONTROLLER", "Can",
              xml("CAN-CONTROLLER-ATTRIBUTES/CAN-CONTROLLER-CONFIGURATION-REQUIREMENTS/MAX-SAMPLE-POINT", "87.5"));
    // Connectors tie controllers to channels. The ECU stands before the cluster, so /P/Bus/A is a
    // forward reference. Nothing defines /P/None, which leaves an unresolved channel but no line
    // in the log.
    const QByteArray connectors =
        xml("FLEXRAY-COMMUNICATION-CONNECTOR", xml("CHANNEL-REF", "/P/Bus/A") + xml("COMM-CONTROLLER-REF", "/P/E/Fr")) +
        xml("CAN-COMMUNICATION-CONNECTOR", xml("CHANNEL-REF", "/P/None") + xml("COMM-CONTROLLER-REF", "/P/E/Can"));
    const Loaded loaded(
        v4_file(named("ECU-INSTANCE", "E", xml("COMM-CONTROLLERS", controllers) + xml("CONNECTORS", connectors)) +
                cluster_with("FLEXRAY", xml("PROTOCOL-NAME", "FlexRay") + xml("MACROTICK-DURATION", "1.375E-6"),
                             xml("FRAME-TRIGGERINGS", triggerings)) +
                named("FLEXRAY-FRAME", "F", xml("FRAME-LENGTH", "16"))));
    EXPECT_THAT(loaded.log.all, IsEmpty());

    const PhCluster& cluster = *loaded.root().clusters.first_element();
    EXPECT_EQ(cluster.properties->name(), "flexray");
    EXPECT_EQ(cluster.properties->find("MACROTICK")->to_double(), 1.375E-6);
    const PhChannel* channel = cluster.channels().first_element();
    EXPECT_EQ(channel->protocol_type, PhBusType::flexray);
    ASSERT_EQ(channel->frame_triggerings.count(), 1);
    const PhFrameTriggering& triggering = *channel->frame_triggerings.first_element();
    EXPECT_EQ(triggering.identifier->to_int(), 5);
    EXPECT_EQ(triggering.base_cycle->to_int(), 1);
    EXPECT_EQ(triggering.cycle_repetition->to_int(), 4);
    EXPECT_EQ(triggering.frame->structure->byte_length->to_int(), 16);

    const auto& found = loaded.root().ecus.first_element()->controllers;
    EXPECT_EQ(found.find("Fr")->channel.get(), channel);
    // KEY-SLOT-ID ends up in the property STATUP_SYNC, which has to be asked for in this spelling.
    EXPECT_EQ(found.find("Fr")->properties->find("STATUP_SYNC")->to_int(), 12);
    EXPECT_EQ(found.find("Fr")->properties->find("STARTUP_NODE")->to_int(), 1);
    EXPECT_TRUE(found.find("Can")->channel->is_unresolved());
    EXPECT_EQ(found.find("Can")->properties->find("MAX_SAMPLE_POINT")->to_double(), 87.5);
}

TEST(ArxmlReader, ReportsWhatItCannotUse)
{
    // P gets an element of its own because a package without any logs a line, as the first two
    // cases show, and each case expects just one.
    const auto in_sub_package = [](const QByteArray& name, const QByteArray& elements) {
        return v3_file(named("AR-PACKAGE", "P", xml("ELEMENTS/SYSTEM") + xml("SUB-PACKAGES", package(name, elements))));
    };
    // None of this stops the reader, and the log must hold exactly the one line. The text %s%n has
    // to come out as it went in, so text from a file must not serve as a format. A length of 12
    // bits leaves 4 beyond the whole byte. DATA-CONSTR passes without a line; the element after it
    // is the one reported.
    const std::pair<QByteArray, const char*> cases[] = {
        {v3_file(named("AR-PACKAGE", "P")), "ERROR: Unhandled Tag: 0 in AR-PACKAGE"},
        {v3_file(package("P", "")), "ERROR: Unhandled Tag: -1 in AR-PACKAGE"},
        {v3_file(package("P", xml("UNIT") + xml("COMPU-METHOD"))), "Invalid element within <UNITS>, tag=36"},
        {v3_file(package("P", xml("SYSTEM-SIGNAL/DATA-TYPE-REF", "%s%n"))), "Type '%s%n' not found"},
        {in_sub_package("I_SIGNALS", xml("I-SIGNAL")), "ERROR: Unhandled Tag: 96 in SUB-PACKAGE"},
        {in_sub_package("PDUS", xml("SIGNAL-I-PDU/LENGTH", "12")), "Warning: Reminder 4 on bitlength=12"},
        {v4_file(xml("DATA-CONSTR") + xml("COMMUNICATION-CLUSTER-REFS")), "Invalid element within <ELEMENTS>, tag=690"},
        {v4_file(xml("SECURED-I-PDU/PAYLOAD-REF", "/X")), "PAYLOAD NOT FOUND, '/X'!!!"},
        {v4_file(cluster_with("CAN", xml("PROTOCOL-NAME", "ETHERNET"), "")),
         "Warning: Unknown protocol type 'ETHERNET'"},
        {v4_file(cluster_with("CAN", xml("PROTOCOL-NAME", "CAN"), xml("FRAME-TRIGGERINGS/FRAME"))),
         "ERROR: Unhandled Tag: 78 in FRAME-TRIGGERINGS (CAN)"},
        {v4_file(xml("ECU-INSTANCE/CONNECTORS/CAN-COMMUNICATION-CONNECTOR/COMM-CONTROLLER-REF", "/X")),
         "CONTROLLER '/X' not found"},
    };
    for (const auto& [text, line] : cases) {
        const Loaded loaded(text);
        EXPECT_EQ(loaded.result, PhReader::read_ok) << line;
        EXPECT_THAT(loaded.log.all, ElementsAre(line));
    }
}

TEST(ArxmlReader, AFileThatCannotBeReadFailsWithItsName)
{
    // A small text that asks for much: 1000 frames, each taking over 1001 signals, would make
    // 1,001,000 members.
    const QByteArray wide_pdu =
        named("I-SIGNAL-I-PDU", "Wide", xml("I-SIGNAL-TO-PDU-MAPPINGS", signal_mapping("/P/S", 0).repeated(1001)));
    const QByteArray cases[] = {
        "<OTHER/>",
        "<AUTOSAR/>",
        xml("AUTOSAR/AR-PACKAGES", package(QByteArray(100'000, 'x'), xml("UNIT"))),
        v4_file(wide_pdu + frame_with("F", "/P/Wide").repeated(1000)),
    };
    for (const QByteArray& text : cases) {
        const Loaded loaded(text);
        EXPECT_EQ(loaded.result, PhReader::read_failed);
        EXPECT_THAT(loaded.log.errors, ElementsAre(HasSubstr(loaded.file_name)));
    }

    // The added suffix gives a path where there is no file. The load of an empty package leaves no
    // error in the shared log, so the one found at the end comes from the second reader.
    Loaded earlier(v4_file(""));
    ArxmlReader missing(earlier.file_name + ".arxml");
    missing.set_listener(&earlier.log);
    EXPECT_EQ(missing.parse(earlier.workspace), PhReader::cannot_open);
    EXPECT_THAT(earlier.log.errors, ElementsAre(HasSubstr(missing.file_name())));
}

TEST(ArxmlReader, PdusThatPlaceThemselvesAreFreed)
{
    // Safe is its own payload and Mux both its own dynamic and static part, so they refer to
    // themselves in circles that reference counting alone never frees. Once the workspace is
    // cleared, only the reference in the array below may be left, hence the count of 1.
    Loaded loaded(v4_file(named("SECURED-I-PDU", "Safe", xml("PAYLOAD-REF", "/P/Safe")) +
                          multiplexed_pdu("Mux", "/P/Mux", "/P/Mux") + frame_with("F", "/P/Safe")));
    const PhRef<PhStructure> pdus[] = {loaded.root().find_structure("Safe"), loaded.root().find_structure("Mux")};
    loaded.workspace.resolve();
    loaded.workspace.clear();
    for (const PhStructure* pdu : pdus)
        EXPECT_EQ(pdu->ref_count(), 1);
}

TEST(ArxmlReader, SurvivesCutsDamageAndEndlessNesting)
{
    for (const char* layout : {"v4", "v3"}) {
        // Trimmed, because a cut that takes only the final line break would leave a complete
        // document, and the check expects an error from any text but the whole.
        const QByteArray whole = vehicle(layout).trimmed();
        test_support::for_each_cut(whole, [&](const QByteArray& text) {
            const Loaded loaded(text);
            EXPECT_EQ(loaded.log.errors.empty(), text == whole) << text.size();
        });
        test_support::for_each_mutation(whole, 300, [](const QByteArray& text) {
            // Damage can leave a readable file, so an error is not demanded; ending with neither a
            // layer nor an error is what fails.
            const Loaded loaded(text);
            EXPECT_TRUE(!loaded.workspace.layers.empty() || !loaded.log.errors.empty());
        });
    }
    // Opens 100,000 elements and closes none, all on the first line, hence the 1 after the file
    // name. The depth must end in an error and not exhaust the stack.
    const Loaded nested("<AUTOSAR>" + QByteArray("<AR-PACKAGES><AR-PACKAGE>").repeated(50'000));
    EXPECT_THAT(nested.log.errors, Contains(HasSubstr(nested.file_name + ":1")));
}
