/*
 * Feeds ODX text through OdxReader into a workspace and checks both the resulting tree and the
 * log. The fixture loads one sample text anew for each test and lets a test start only if that
 * load gave result 0 and no messages. Later tests damage the same text by replacement, cuts or
 * mutations, or build small documents of their own, and then compare what was logged with what was
 * still read.
 */
#include "ecudesc/odx/reader.h"
#include "support/descriptions.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

using Loaded = test_support::LoadedDescription<OdxReader>;

QByteArray engine_text()
{
    return test_support::read_file(ZEL_TEST_DATA_DIR + "/engine.odx").trimmed();
}

// The content has to bring its own group element, such as PROTOCOLS or ECU-VARIANTS, since only
// the two outermost levels are added here.
QByteArray in_container(const QByteArray& content)
{
    return "<ODX><DIAG-LAYER-CONTAINER>" + content + "</DIAG-LAYER-CONTAINER></ODX>";
}

class OdxEngine : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, which is why the tests
        // dereference engine without checking it.
        ASSERT_EQ(loaded.result, 0);
        ASSERT_THAT(loaded.log.all, IsEmpty());
        ASSERT_TRUE(engine);
    }

    // Has to stay ahead of engine: members are initialised in order of declaration, and engine's
    // initialiser searches this workspace. The pointer found there is of use only while loaded
    // lives.
    Loaded loaded{engine_text()};
    const PhLayer* engine = loaded.workspace.find_layer_by_name("Engine");
};

} // namespace

TEST_F(OdxEngine, EveryLayerIsInTheWorkspace)
{
    const PhWorkspace& workspace = loaded.workspace;
    EXPECT_EQ(workspace.name(), "Powertrain");
    EXPECT_EQ(workspace.text_copy(), "Two variants");
    // Fatal, because the lines below index both entries. Engine is not among them: it hangs below
    // the protocol at index 0, and the last check compares its parent with that very object.
    ASSERT_EQ(workspace.layers.count(), 2);
    EXPECT_EQ(workspace.layers.at(0)->layer_type, PhLayerType::protocol);
    EXPECT_EQ(workspace.layers.at(1)->name(), "Gearbox");
    EXPECT_EQ(engine->layer_type, PhLayerType::base_variant);
    EXPECT_EQ(engine->parent(), workspace.layers.at(0));
}

TEST_F(OdxEngine, AServiceHasTheInheritedRequestAndBothResponses)
{
    const PhService* service = engine->services.find("ReadState");
    ASSERT_TRUE(service && service->request);
    EXPECT_EQ(service->text(), "Read the state");
    // The request is found through the parent layer. The replacement further down that makes the
    // layer name itself as parent also loses 'request'.
    const PhParameter& service_id = *service->request->parameters.at(0);
    EXPECT_EQ(service_id.semantic, PhSemantic::service_id);
    EXPECT_EQ(ph_int_or(service_id.coded_value), 0x22);
    EXPECT_EQ(ph_int_or(service_id.bit_length), 8);
    EXPECT_EQ(service_id.coding->base_type, PhBaseType::uinteger);

    ASSERT_EQ(service->responses.count(), 2);
    EXPECT_EQ(service->responses.at(0)->response_type, PhResponseType::positive);
    EXPECT_EQ(service->responses.at(1)->response_type, PhResponseType::negative);
    const PhList<PhParameter>& members = service->responses.at(0)->parameters;
    // Pointers are compared, so the parameter has to share the coding object that the layer finds
    // by name; an equal copy would fail.
    EXPECT_EQ(members.at(0)->coding, engine->find_coding("State"));
    EXPECT_EQ(ph_int_or(members.at(0)->byte_position), 1);
    EXPECT_EQ(ph_int_or(members.at(0)->bit_position), 4);
    EXPECT_EQ(members.at(1)->structure, engine->find_structure("Oil"));
    // A parameter typed by a structure has no coding beside it.
    EXPECT_FALSE(members.at(1)->coding);
    EXPECT_EQ(ph_int_or(members.at(2)->bit_length), 3);
}

TEST_F(OdxEngine, LimitsAreClosedUnlessTheFileSaysOtherwise)
{
    const PhList<PhCompuScale>& rows = engine->find_coding("State")->conversion->scales;
    ASSERT_EQ(rows.count(), 2);
    const PhCompuScale& running = *rows.at(0);
    EXPECT_EQ(running.const_value.string_value(), "running");
    // Both limits are 1, so the row stands for a single value. That works only with closed limits:
    // with an open one no number would satisfy the row.
    EXPECT_TRUE(running.lower_limit.is_one() && running.upper_limit.is_one());
    EXPECT_EQ(running.lower_limit_type, PhLimitType::closed);
    EXPECT_EQ(running.upper_limit_type, PhLimitType::closed);

    const PhCompuScale& rest = *rows.at(1);
    EXPECT_EQ(rest.lower_limit.to_double(), 1.5);
    EXPECT_EQ(rest.lower_limit_type, PhLimitType::open);
    EXPECT_TRUE(rest.upper_limit.is_pos_infinite());
    // The row covers everything above 1.5, so no single raw value follows from it. The inverse
    // value names one, and 2 does lie in that range.
    EXPECT_EQ(rest.inverse_value.to_int(), 2);
}

TEST_F(OdxEngine, ATableLeadsThroughAMultiplexerToAPhysicalValue)
{
    // Follows the references from table row to multiplexer to case structure, with each link
    // already resolved to an object.
    const PhStructure& mux = *engine->find_structure("Records")->alternatives.at(0)->parameter->structure;
    EXPECT_EQ(mux.structure_type, PhStructureType::multiplexer);
    EXPECT_EQ(mux.alternatives.at(0)->upper_limit.to_int(), 3);
    const PhStructure& oil = *mux.alternatives.at(0)->parameter->structure;
    EXPECT_EQ(ph_int_or(oil.byte_length), 2);

    const PhCoding& coding = *oil.parameters.at(0)->coding;
    EXPECT_EQ(coding.bit_length, 16);
    EXPECT_EQ(coding.unit->display, "°C");
    PhProperty physical;
    // 260 does not fit into one byte, so it suits the 16 bits checked above, and a result of 90
    // shows that the conversion was applied instead of the raw number being passed on.
    coding.conversion->to_physical(PhProperty(260), physical);
    EXPECT_EQ(physical.to_double(), 90);
}

TEST_F(OdxEngine, ALaterFileMayInheritFromAnEarlierOne)
{
    // The parent's ID 'engine' occurs only in the sample text, so the reference can be resolved
    // only against what the workspace already holds.
    const QByteArray variant = in_container("<ECU-VARIANTS><ECU-VARIANT><PARENT-REFS><PARENT-REF ID-REF='engine'/>"
                                            "</PARENT-REFS></ECU-VARIANT></ECU-VARIANTS>");
    ASSERT_EQ(OdxReader(loaded.folder.write("variant.odx", variant).toStdString()).parse(loaded.workspace), 0);
    // Asks the object found before the second parse, so that parse must extend the existing layer
    // and not replace it.
    EXPECT_EQ(engine->children().count(), 1);
}

TEST(OdxReader, ReportsWhatItCannotUseAndReadsOn)
{
    // The messages are the whole log in order, compared character for character, so they must
    // follow the reader's wording exactly. One change may have several effects: turning the parent
    // reference from 'uds' to 'engine' makes the layer its own parent, and the unit and the
    // request it inherited go missing as well. The '%s%n' row shows that names from the file reach
    // the log verbatim and are not used as a format.
    const struct {
        const char* from;
        const char* to;
        std::vector<std::string> messages;
    } cases[] = {
        {"<SINGLE-ECU-JOB/>", "<V/>", {"Invalid element within <DIAG-COMMS>, tag=279"}},
        {"<CASES>", "<CASES>text", {"Invalid element within <CASESS>, tag=0"}},
        {"<V>1E1</V>", "<DIAG-COMM-REF/>", {"Invalid element within VLIST, tag=389"}},
        {" ID-REF=\"elsewhere\"", "", {"Attribute 'ID-REF' missing within <PARENT-REF>"}},
        {"-REF ID-REF=\"uds\"",
         "-REF ID-REF=\"engine\"",
         {"No ID-REF found, insert into root", "Warning: Unit 'unit.celsius' not resolved",
          "Warning: <ID-REF> 'request' not found in <REQUEST-REF> 'ReadState'."}},
        {"ID=\"refusal\"", "", {"Warning: <ID-REF> 'refusal' not found in <NEG-REQUEST-REFS> 'ReadState'."}},
        {"ID-REF=\"dop.state\"",
         "ID-REF=\"%s%n\"",
         {"Warning: <DOP-REF> '%s%n' not found in <PARAM> ''.", "Warning: PARAM '' does not have a type."}},
        {"ID-REF=\"mux\"", "ID-REF=\"table\"", {"Warning: <STRUCTURE-REF> 'table' not found in <TABLE-ROW> 'Row'."}},
        {"CODED-CONST", "NRC-CONST", {"Warning: Unkown xsi:type attribute 'NRC-CONST' in PARAM ''."}},
        {"SERVICE-ID", "service-id", {"Warning: Unkown SEMANTIC attribute 'service-id'"}},
        {"A_INT32", "A_INT64", {"Invalid BaseType 'A_INT64'"}},
        {" BASE-DATA-TYPE=\"A_INT32\"", "", {"BaseType attribute missing"}},
        {"LINEAR", "CURVED", {"Invalid conversion category 'CURVED'"}},
        {"OPEN", "ajar", {"Invalid lower interval type 'ajar'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        // QByteArray::replace changes every occurrence, so a search text must be specific enough
        // to hit just the intended places.
        const Loaded loaded(engine_text().replace(c.from, c.to));
        EXPECT_EQ(loaded.log.all, c.messages);
        // Whatever was reported, the layer and its service must still be there.
        EXPECT_EQ(loaded.workspace.find_layer_by_name("Engine")->services.count(), 1);
    }
}

TEST(OdxReader, AFileWithNothingToReadIsNeverSilent)
{
    const Loaded other_format("<?xml version='1.0'?>\n<DESC/>");
    EXPECT_EQ(other_format.result, PhReader::read_failed);
    EXPECT_THAT(other_format.log.errors,
                ElementsAre("Error (" + other_format.file_name + ":2): No <ODX> element found"));

    // Not const, because the missing file below reuses its log and workspace. An empty ODX element
    // counts as a successful read, but leaves a warning naming the file.
    Loaded no_layers("<ODX/>");
    EXPECT_EQ(no_layers.result, PhReader::read_ok);
    EXPECT_THAT(no_layers.log.warnings, ElementsAre(HasSubstr(no_layers.file_name)));

    OdxReader missing(no_layers.file_name + ".missing");
    // Has to come before parse(), or the failure to open would not reach this log.
    missing.set_listener(&no_layers.log);
    EXPECT_EQ(missing.parse(no_layers.workspace), PhReader::cannot_open);
    EXPECT_THAT(no_layers.log.errors, ElementsAre(HasSubstr(missing.file_name())));
}

TEST(OdxReader, EveryCutGivesAnErrorWithFileAndLine)
{
    // Relies on engine_text() being trimmed: a cut that took away only a final line break would
    // leave a complete document and no error.
    test_support::expect_every_cut_to_fail_at_its_line<OdxReader>(engine_text());
}

TEST(OdxReader, SurvivesDamage)
{
    test_support::for_each_mutation(engine_text(), 500, [](const QByteArray& text) {
        Loaded loaded(text);
        loaded.workspace.resolve();
        // Damaged text may still yield layers or may yield messages; only an empty workspace with
        // an empty log counts as a failure.
        EXPECT_TRUE(!loaded.workspace.layers.empty() || !loaded.log.all.empty());
    });
}

TEST(OdxReader, AnEndlessLineOfHeirsIsBrokenUp)
{
    QByteArray layers;
    for (int index = 1; index <= 100; ++index) {
        // Each layer names the one before it as parent, which makes a single chain. Layer 1 refers
        // to '0', which does not exist.
        layers += "<PROTOCOL ID='" + QByteArray::number(index) + "'><PARENT-REFS><PARENT-REF ID-REF='" +
                  QByteArray::number(index - 1) + "'/></PARENT-REFS></PROTOCOL>";
    }
    const Loaded loaded(in_container("<PROTOCOLS>" + layers + "</PROTOCOLS>"));
    EXPECT_EQ(loaded.workspace.all_layers().size(), 100u);
    // Two layers without a parent remain: layer 1, whose parent is unknown, and the one at which
    // the chain was cut. All 100 are still in the workspace.
    EXPECT_EQ(loaded.workspace.layers.count(), 2);
    EXPECT_THAT(loaded.log.all.back(), HasSubstr("too many ancestors"));
}
