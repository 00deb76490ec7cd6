/*
 * Loads a FIBEX vehicle description and compares the resulting workspace, log and result code with
 * fixed expectations. The fixture parses the unchanged text anew for a test and hands out the
 * layer "P"; the plain tests edit that text or write a tiny document, so that one difference leads
 * to one outcome. Some references are bound while reading, others stay placeholders until
 * workspace.resolve() is called, so the order of checks around that call matters. Odd content
 * yields a message and a result of 0, while a broken document or too much content yields an error.
 */
#include "ecudesc/fibex/reader.h"
#include "support/descriptions.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

using Loaded = test_support::LoadedDescription<FbxReader>;

// Loading the unchanged vehicle logs exactly this line. SetUp demands it, and the table of edited
// files removes it before looking for its own message.
constexpr auto address_line = "process endpoint address/IPv4, addr=10.0.0.2 nmask=255.0.0.0 src=FIXED";

// Trimming makes the last byte part of the closing tag. With white space at the end, a cut inside
// it would leave a complete document, and the cut test would wait for an error that cannot come.
QByteArray vehicle_text()
{
    return test_support::read_file(ZEL_TEST_DATA_DIR + "/vehicle.fibex").trimmed();
}

/// "name: key=value key=value"; a real has a decimal point.
std::string text_of(const PhPropertyList* list)
{
    // A missing list reads "none", whereas an existing list without entries would read as its name
    // and a colon.
    if (!list)
        return "none";
    std::string text = list->name().str() + ":";
    for (const PhProperty* entry : list->properties) {
        text += " " + entry->name().str() + "=";
        // An entry without a value stops at its equals sign, as in "BIT=". A double is printed
        // with three decimals and an integer with none, so the expected texts also pin the stored
        // type: 59 is an integer, 1.375 a double.
        if (entry->has_value())
            text += QString::number(entry->to_double(), 'f', entry->is_double() ? 3 : 0).toStdString();
    }
    return text;
}

class FibexVehicle : public testing::Test {
protected:
    void SetUp() override
    {
        // These must be fatal assertions: a fatal failure in SetUp keeps the test body from
        // running, and the bodies dereference layer without a check.
        ASSERT_EQ(loaded.result, 0);
        ASSERT_THAT(loaded.log.all, ElementsAre(address_line));
        layer = loaded.workspace.find_layer_by_name("P");
        ASSERT_TRUE(layer);
    }

    // Parsing happens while the fixture is constructed, so result and log are filled before SetUp
    // reads them. The object must live as long as layer, which points into its workspace.
    Loaded loaded{vehicle_text()};
    const PhLayer* layer = nullptr;
};

} // namespace

TEST_F(FibexVehicle, ClustersHaveTheirChannelsAndParameters)
{
    EXPECT_EQ(layer->layer_type, PhLayerType::project);
    EXPECT_EQ(layer->text_copy(), "A small vehicle");
    const PhCluster& chassis = *layer->clusters.at(0);
    EXPECT_EQ(ph_int_or(chassis.speed), 10'000'000);
    EXPECT_EQ(chassis.byte_order, PhByteOrder::big_endian);
    EXPECT_EQ(text_of(chassis.properties),
              "flexray: WAKE_UP_SYMBOL_RX_IDLE=59 MACROTICK=1.375 NUMBER_OF_STATIC_SLOTS=60 BIT=");
    // Comparing addresses shows that the channel leads back to the cluster object of this layer
    // and not to an equal copy.
    EXPECT_EQ(layer->channels.find("A")->cluster(), &chassis);

    const PhCluster& body = *layer->clusters.at(1);
    EXPECT_EQ(body.byte_order, PhByteOrder::undefined);
    EXPECT_EQ(text_of(body.properties), "CAN: protocol_version=2");
    EXPECT_EQ(body.channels().at(0)->protocol_type, PhBusType::can);
}

TEST_F(FibexVehicle, AnEcuHasItsControllersEndpointsAndFunctions)
{
    const PhEcu& ecu = *layer->ecus.find("Gateway");
    EXPECT_EQ(text_of(ecu.controllers.at(0)->properties),
              "flexray: STATUP_SYNC=5 SINGLE_SLOT_ENABLED=1 MICROTICK=0.025");
    EXPECT_EQ(text_of(ecu.controllers.at(1)->properties), "lin_master: lin_is_master_ecu=1 lin_time_base=0.005");
    // A controller without properties has a null list rather than an empty one.
    EXPECT_EQ(text_of(ecu.controllers.at(2)->properties), "none");
    // No resolve() has run here, so the reader itself bound this reference to the layer's channel.
    EXPECT_EQ(ecu.controllers.at(0)->channel.get(), layer->channels.find("A"));

    const PhApplicationEndpoint& endpoint = *ecu.connectors.at(0)->application_endpoints.at(0);
    EXPECT_EQ(ph_int_or(endpoint.udp_port), 30490);
    EXPECT_EQ(ph_int_or(endpoint.tcp_port), PhApplicationEndpoint::dynamic_port);
    EXPECT_EQ(endpoint.network_endpoint->addresses.at(0)->address, "10.0.0.2");
    EXPECT_EQ(endpoint.service_instances.at(0)->service_interface.get(), layer->service_interfaces.at(0));
    EXPECT_EQ(ph_int_or(endpoint.service_instances.at(0)->instance_identifier), 7);

    // Fatal, because at(0) gives null on an empty list and the next lines dereference it.
    ASSERT_EQ(ecu.functions.count(), 1);
    EXPECT_EQ(ecu.functions.at(0)->input_signals.at(0)->name(), "Lock");
    EXPECT_EQ(ecu.functions.at(0)->output_signals.at(0)->name(), "Angle");
}

TEST_F(FibexVehicle, SignalsHaveTheirCodingsAndTimes)
{
    const PhSignal& temperature = *layer->find_signal("Temperature");
    EXPECT_EQ(temperature.coding->base_type, PhBaseType::uinteger) << "the base data type wins over the encoding";
    EXPECT_EQ(temperature.coding->base_bit_size, 16);
    EXPECT_EQ(temperature.generation->generation_type, PhGenerationType::event);
    EXPECT_DOUBLE_EQ(ph_double_or(temperature.generation->max_transfer_time), 0.02);
    EXPECT_FALSE(temperature.generation->max_jitter);

    // The row has no lower bound and includes its upper one, so the coded values 0 and 1 both read
    // "open".
    const PhCompuScale& row = *layer->find_signal("Lock")->coding->conversion->scales.at(0);
    EXPECT_TRUE(row.lower_limit.is_neg_infinite());
    EXPECT_EQ(row.upper_limit.to_int(), 1);
    EXPECT_EQ(row.upper_limit_type, PhLimitType::closed);
    EXPECT_EQ(row.const_value.string_value(), "open");
}

TEST_F(FibexVehicle, FramesPlaceGroupsAndMultiplexedPdus)
{
    EXPECT_EQ(layer->find_frame("Doors")->structure->parameters.at(1)->id(), "locks_signal.lock");
    const PhFrame& engine = *layer->find_frame("Engine");
    EXPECT_EQ(engine.frame_type, PhFrameType::application);
    EXPECT_EQ(ph_int_or(engine.structure->parameters.at(0)->update_bit_position), 127);

    const PhStructure& pdu = *engine.structure->parameters.at(1)->structure;
    // Two bits allow the selector codes 0 to 3, and the one alternative that is kept uses 3.
    EXPECT_EQ(ph_int_or(pdu.selector->bit_length), 2);
    EXPECT_EQ(pdu.selector->byte_order, PhByteOrder::little_endian);
    EXPECT_EQ(pdu.parameters.at(0)->structure.get(), layer->find_structure_by_id("pdu.engine"));
    ASSERT_EQ(pdu.alternatives.count(), 1) << "an instance without a switch code is dropped";
    const PhCompuScale& alternative = *pdu.alternatives.at(0);
    // A switch code is a single value stored as a range, so both limits hold the same 3.
    EXPECT_EQ(alternative.lower_limit.to_int(), 3);
    EXPECT_EQ(alternative.upper_limit.to_int(), 3);
    // Starting at 8 with a length of 24, the alternative covers the bits 8 to 31.
    EXPECT_EQ(ph_int_or(alternative.parameter->bit_position), 8);
    EXPECT_EQ(ph_int_or(alternative.parameter->bit_length), 24);

    // The alternative refers to the very structure that contains it. It is still a placeholder
    // after reading and closes a circle once resolve() has run, so code that walks structures
    // downwards needs a guard against endless descent.
    EXPECT_TRUE(alternative.parameter->structure->is_unresolved());
    loaded.workspace.resolve();
    EXPECT_EQ(alternative.parameter->structure.get(), &pdu);
}

TEST_F(FibexVehicle, ServicesUseDataTypesThatMayContainThemselves)
{
    loaded.workspace.resolve();
    const PhServiceInterface& service = *layer->service_interfaces.at(0);
    EXPECT_EQ(ph_int_or(service.service_identifier), 40);
    EXPECT_EQ(ph_int_or(service.methods.at(0)->method_identifier), 1);
    EXPECT_EQ(ph_int_or(service.events.at(0)->event_identifier), 3);

    const PhParameter& input = *service.methods.at(0)->input_parameters->parameters.at(0);
    EXPECT_EQ(ph_int_or(input.byte_position), 2);
    EXPECT_EQ(input.datatype->datatype_kind, PhDatatypeKind::union_type);
    // The first member of the union has the union itself as its type, which is legal here and
    // again makes a circle.
    EXPECT_EQ(input.datatype->members->parameters.at(0)->datatype.get(), input.datatype.get());

    const PhServiceField& field = *service.fields.at(0);
    EXPECT_EQ(ph_int_or(field.getter_identifier), 4);
    EXPECT_EQ(ph_int_or(field.notification_identifier), 5);
    // An identifier that is absent stays null instead of becoming 0.
    EXPECT_FALSE(field.setter_identifier);
    EXPECT_EQ(field.data->byte_order, PhByteOrder::little_endian);
    EXPECT_EQ(ph_int_or(field.data->bit_length), 12);
    EXPECT_EQ(field.data->datatype->coding.get(), layer->find_coding_by_id("coding.angle"));
    EXPECT_FALSE(field.data->datatype->members) << "a coded type has no members";
}

TEST(FibexReader, ReportsWhatItCannotTakeAndReadsOn)
{
    // Each row replaces a text and names the one message that must follow. Removing an ID leaves
    // its references dangling, "%s%n" shows that text from the file is not taken as a format, and
    // a bit length of 12 leaves a remainder of 4 after division by 8.
    const struct {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"A_BITFIELD", "%s%n", "Invalid BaseType '%s%n'"},
        {"TYPE ENCODING=\"SIGNED\"", "TYPE ENCODING=\"2C\"", "Invalid ENCODING '2C'"},
        {"TYPE ENCODING=\"SIGNED\"", "TYPE", "BaseType or ENCODING attribute missing"},
        {"TEXTTABLE", "texttable", "Invalid conversion category 'texttable'"},
        {"UNION", "ENUM", "Warning: Unknown type 'ENUM' in <fx:COMPLEX-DATATYPE-CLASS>"},
        {">EVENT<", ">event<", "Warning: Unknown funcGenerationType 'event'"},
        {">APPLICATION<", "><", "FrameType contents missing"},
        {"<fx:BIT-LENGTH>8", "<fx:BIT-LENGTH>12", "Warning: Reminder 4 on bitlength=12"},
        {">FlexRay<", ">flexray<", "Warning: Unknown protocol type 'flexray'"},
        {"ID=\"channel.body\"", "", "CHANNEL-REF 'channel.body' not found"},
        {"\"channel.a\" />", "\"b\"/>", "CHANNEL 'b' not found"},
        {"ID=\"controller.flexray\"", "", "CONTROLLER 'controller.flexray' not found"},
        {"ID=\"endpoint\"", "", "NETWORK-ENDPOINT 'endpoint' not found"},
        {"ID=\"service\"", "", "SERVICE-INTERFACE 'service' not found"},
        {"ID=\"signal.temperature\"", "", "1 signal instance(s) name no known signal"},
        {"<fx:CHANNELS>", "<fx:CHANNELS>x", "Invalid element within <fx:CHANNELS>, tag=0"},
        {"<ho:UNITS>", "<ho:UNITS><service:SETTER/>", "Invalid element within <UNITS>, tag=757"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // If a search text does not occur, the file stays as it is and the row fails for want of
        // its message, so an outdated row cannot pass unnoticed.
        Loaded loaded(vehicle_text().replace(c.from, c.to));
        std::erase(loaded.log.all, address_line);
        EXPECT_THAT(loaded.log.all, ElementsAre(HasSubstr(c.message)));
        EXPECT_EQ(loaded.result, 0);
        // The ECU is still there, so reading went on past the odd spot.
        EXPECT_EQ(loaded.workspace.layers.at(0)->ecus.count(), 1);
    }
}

TEST(FibexReader, NeedsNoProjectAndNoProcessingInformation)
{
    // The prefixes are used without a namespace declaration, and a layer is made although no
    // project names one.
    const Loaded loaded("<fx:FIBEX><fx:ELEMENTS><fx:FRAMES><fx:FRAME><fx:BYTE-LENGTH>8</fx:BYTE-LENGTH></fx:FRAME>"
                        "</fx:FRAMES></fx:ELEMENTS></fx:FIBEX>");
    EXPECT_THAT(loaded.log.all, IsEmpty());
    EXPECT_EQ(ph_int_or(loaded.workspace.layers.at(0)->frames.at(0)->structure->byte_length), 8);
}

TEST(FibexReader, AFileWithNothingToReadIsNeverSilent)
{
    const Loaded other_format("<fx:FRAME/>");
    EXPECT_EQ(other_format.result, PhReader::read_failed);
    EXPECT_THAT(other_format.log.errors, ElementsAre(HasSubstr(other_format.file_name + ":1")));

    // An empty root is accepted with a warning and creates no layer, unlike the foreign root
    // above, which is an error.
    Loaded empty("<fx:FIBEX/>");
    EXPECT_THAT(empty.log.warnings, ElementsAre(HasSubstr(empty.file_name)));
    EXPECT_TRUE(empty.workspace.layers.empty());

    // Appending to the name of an existing file gives a path that does not exist. The log is
    // shared with the load before, which must not have left an error there.
    FbxReader missing(empty.file_name + ".fibex");
    missing.set_listener(&empty.log);
    EXPECT_EQ(missing.parse(empty.workspace), PhReader::cannot_open);
    EXPECT_THAT(empty.log.errors, ElementsAre(HasSubstr(missing.file_name())));
}

TEST(FibexReader, EveryCutGivesAnErrorWithFileAndLine)
{
    test_support::expect_every_cut_to_fail_at_its_line<FbxReader>(vehicle_text());
}

TEST(FibexReader, SignalGroupsCannotMultiplyWithoutBound)
{
    // A group's members count again for each instance that refers to it: 2000 members and 2000
    // instances ask for four million signals, from a text that grows only by the sum of both.
    const QByteArray member = "<fx:ORDERED-SIGNAL/>";
    const QByteArray instance = "<fx:SIGNAL-INSTANCE><fx:SIGNAL-GROUP-REF ID-REF='group'/></fx:SIGNAL-INSTANCE>";
    // Both search texts must occur literally in the vehicle, the two closing tags without white
    // space between them, or the document stays small and loads.
    const Loaded loaded(vehicle_text()
                            .replace(member, member.repeated(2000))
                            .replace("</fx:SIGNAL-INSTANCES></fx:FRAME>",
                                     instance.repeated(2000) + "</fx:SIGNAL-INSTANCES></fx:FRAME>"));
    EXPECT_EQ(loaded.result, PhReader::read_failed);
    EXPECT_THAT(loaded.log.errors, ElementsAre(HasSubstr("too many signals")));
}
