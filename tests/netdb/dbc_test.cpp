#include "loaded_file.h"

#include "netdb/file_io_dbc.h"
#include "support/programs.h"

#include <cmath>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

auto fields(const CANdbSignal& s)
{
    return std::tuple(s.name(), s.start_bit, s.bit_length, s.motorola, s.value_type, s.is_multiplexor,
                      s.multiplex_value, s.extended_multiplexor ? s.extended_multiplexor->name() : "",
                      s.multiplex_ranges, s.factor, s.offset, s.minimum, s.maximum, s.unit, s.comment, s.receivers,
                      s.value_descriptions, s.attributes);
}

auto fields(const CANdbMessage& m)
{
    return std::tuple(m.name(), m.key(), m.length, m.can_fd, m.frame_kind, m.comment, m.transmitters, m.attributes,
                      m.signal_list().size());
}

auto fields(const CANdbCluster& c)
{
    return std::tuple(c.version, c.comment, c.nodes, c.value_tables, c.env_vars, c.attribute_definitions, c.attributes,
                      c.messages().size());
}

void expect_same_model(const CANdbCluster& actual, const CANdbCluster& expected)
{
    ASSERT_TRUE(fields(actual) == fields(expected));
    for (size_t m = 0; m < actual.messages().size(); ++m) {
        const CANdbMessage& message = *actual.messages()[m];
        ASSERT_TRUE(fields(message) == fields(*expected.messages()[m])) << message.name();
        for (size_t s = 0; s < message.signal_list().size(); ++s) {
            const CANdbSignal& signal = *message.signal_list()[s];
            EXPECT_TRUE(fields(signal) == fields(*expected.messages()[m]->signal_list()[s])) << signal.name();
        }
    }
}

/// Prints the number of frames, then "key payload name raw physical ..." for random payloads.
/// Half of them have small bytes, to select multiplexed signals.
constexpr auto canmatrix_decoder = R"(
import random, sys, canmatrix.formats

def decode(frame, data):
    if sum(s.is_multiplexer and s.mux_val is None for s in frame.signals) < 2:
        return frame.decode(data)
    # That follows only one of several independent multiplexors.
    values = frame.unpack(data)
    def present(signal):
        switch = values.get(signal.muxer_for_signal)
        return not switch or present(switch.signal) and signal.multiplexer_value_in_range(switch.raw_value)
    return {name: value for name, value in values.items() if present(value.signal)}

random.seed(1)
frames = canmatrix.formats.loadp_flat(sys.argv[1]).frames
print(sum(frame.size > 0 for frame in frames))
for frame in frames:
    if not frame.signals or frame.size == 0:
        continue
    frame.size = max(frame.size, *((s.start_bit + s.size + 7) // 8 for s in frame.signals))
    for limit in (256, 4) * 12:
        data = bytes(random.randrange(limit) for _ in range(frame.size))
        values = [f'{name} {v.raw_value!r} {float(v.phys_value)!r}' for name, v in decode(frame, data).items()]
        print(frame.arbitration_id.to_compound_integer(), data.hex(), *values)
)";

void expect_value(const CANdbSignal& signal, const QByteArray& payload, const QByteArray& raw_text, double physical)
{
    const auto* data = reinterpret_cast<const uint8_t*>(payload.data());
    const auto size = size_t(payload.size());
    CANdbRawValue raw;
    ASSERT_EQ(signal.extract(data, size, raw), 0);
    if (raw_text == "nan") {
        EXPECT_TRUE(std::isnan(raw.real));
        return;
    }
    if (raw.is_real)
        EXPECT_EQ(raw.real, std::strtod(raw_text, nullptr));
    else
        EXPECT_EQ(raw.integer, raw_text.startsWith('-') ? raw_text.toLongLong() : int64_t(raw_text.toULongLong()));
    EXPECT_NEAR(signal.to_physical(raw.real), physical, 1e-9 * (1 + std::abs(physical)));

    std::vector<uint8_t> encoded(data, data + size);
    signal.encode_int(encoded.data(), size, ~raw.integer);
    raw.is_real ? signal.encode_double(encoded.data(), size, raw.real)
                : signal.encode_int(encoded.data(), size, raw.integer);
    EXPECT_TRUE(std::equal(encoded.begin(), encoded.end(), data));
}

void expect_decoding_like_canmatrix(const CANdbCluster& cluster, const QString& path)
{
    QList<QByteArray> lines = test_support::run_python(canmatrix_decoder, {path}).trimmed().split('\n');
    const auto has_data = [](const auto& message) { return message->length > 0; };
    ASSERT_EQ(lines.takeFirst(), QByteArray::number(int(std::ranges::count_if(cluster.messages(), has_data))));
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.split(' ');
        const CANdbMessage* message = cluster.find_message(words[0].toUInt());
        ASSERT_TRUE(message) << line.data();
        const QByteArray payload = QByteArray::fromHex(words[1]);
        std::vector<std::string> expected;
        for (int i = 2; i + 2 < words.size(); i += 3) {
            SCOPED_TRACE((words[0] + ' ' + words[1] + ' ' + words[i]).toStdString());
            const CANdbSignal* signal = message->find_signal(expected.emplace_back(words[i].toStdString()));
            ASSERT_TRUE(signal);
            expect_value(*signal, payload, words[i + 1], std::strtod(words[i + 2], nullptr));
        }
        std::vector<std::string> present;
        for (const auto& signal : message->signal_list()) {
            if (signal->is_present(reinterpret_cast<const uint8_t*>(payload.data()), size_t(payload.size())))
                present.push_back(signal->name());
        }
        std::ranges::sort(present);
        std::ranges::sort(expected);
        ASSERT_EQ(present, expected) << line.data();
    }
}

} // namespace

TEST(Dbc, ReadsEveryKindOfStatement)
{
    const LoadedFile file(ZEL_TEST_DATA_DIR + "/vehicle.dbc");
    ASSERT_EQ(file.result, 0);
    EXPECT_THAT(file.warnings, IsEmpty());
    const CANdbCluster& cluster = file.cluster;
    ASSERT_EQ(cluster.messages().size(), 5U);
    EXPECT_EQ(cluster.comment, "Test network");
    EXPECT_EQ(cluster.nodes.at(0).comment, "Engine control");
    EXPECT_EQ(cluster.value_tables.at(0).entries.size(), 2U);
    EXPECT_EQ(cluster.env_vars.at(0).initial_value, 1);
    EXPECT_EQ(cluster.env_vars.at(0).value_descriptions.at(1).text, "start");
    EXPECT_EQ(cluster.env_vars.at(1).type, CANdbEnvVar::Type::text);
    EXPECT_EQ(cluster.env_vars.at(1).data_size, 12U);

    const CANdbMessage& engine = *cluster.find_message(256);
    EXPECT_EQ(engine.comment, "Sent every 10 ms;\ncalled \"the fast one\"");
    EXPECT_THAT(engine.transmitters, ElementsAre("Engine", "Gateway"));
    EXPECT_EQ(engine.attributes.at("GenMsgCycleTime"), CANdbAttributeValue(100000.0));
    EXPECT_THAT(engine.find_signal("Speed")->receivers,
                ElementsAre("Gateway", "Dashboard_with_a_name_of_more_than_32_letters"));
    EXPECT_EQ(engine.find_signal("Temperature")->start_bit, 27U);
    EXPECT_EQ(*engine.find_signal("Gear")->value_text(-1), "reverse");
    EXPECT_EQ(engine.find_signal("Gear")->value_text(1), nullptr);

    const CANdbMessage* request = cluster.find_message_by_name("Request_with_a_name_of_more_than_32_letters");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->id, 0x18eefefeU);
    EXPECT_EQ(cluster.find_message_by_pgn(0xee00 | CANDB_KEY_EXTENDED), request);
    EXPECT_FALSE(cluster.find_message_by_name("Wide")->is_j1939());
    EXPECT_TRUE(cluster.find_message_by_name("Wide")->can_fd);
}

TEST(Dbc, GivesEachObjectTheAttributesOfItsLastStatements)
{
    // Statements about other objects, which add nodes and variables, stand between those about one node.
    const LoadedFile file("attributes.dbc", "BU_: A\n"
                                            "BO_ 1 M: 8 A\n"
                                            "BA_ \"Zone\" BU_ A \"front\";\n"
                                            "BA_ \"Rank\" BU_ A 1;\n"
                                            "BU_: B C D E F G H\n"
                                            "BA_ \"Rank\" BU_ A 3;\n"
                                            "EV_ V: 0 [0|1] \"\" 0 1 DUMMY_NODE_VECTOR0 A;\n"
                                            "BA_ \"Age\" BU_ A 4;\n"
                                            "BA_ \"Rank\" BO_ 1 2;\n"
                                            "BA_ \"Zone\" BU_ A \"rear\";\n"
                                            "BA_ \"Rank\" 5;\n");
    ASSERT_THAT(file.errors, IsEmpty());
    const CANdbAttributes& node = file.cluster.nodes.at(0).attributes;
    ASSERT_EQ(node.size(), 3U);
    EXPECT_EQ(node.at("Age"), CANdbAttributeValue(4.0));
    EXPECT_EQ(node.at("Rank"), CANdbAttributeValue(3.0));
    EXPECT_EQ(node.at("Zone"), CANdbAttributeValue("rear"));
    EXPECT_EQ(file.cluster.find_message(1)->attributes.at("Rank"), CANdbAttributeValue(2.0));
    EXPECT_EQ(file.cluster.attributes.at("Rank"), CANdbAttributeValue(5.0));
}

TEST(Dbc, DecodesAsCanmatrixDoes)
{
    for (const QString& path : database_files("*.dbc")) {
        SCOPED_TRACE(path.toStdString());
        const LoadedFile file(path);
        ASSERT_THAT(file.errors, IsEmpty());
        expect_decoding_like_canmatrix(file.cluster, path);
    }
}

TEST(Dbc, WritesWhatItAndCanmatrixReadBack)
{
    const test_support::TempDir folder;
    const QString copy = folder.filePath("copy.dbc");
    for (const QString& path : database_files("*.dbc")) {
        SCOPED_TRACE(path.toStdString());
        const LoadedFile file(path);
        ASSERT_EQ(CANdbFileIoDbc(copy.toStdString()).save(file.cluster), 0);
        expect_same_model(LoadedFile(copy).cluster, file.cluster);
        expect_decoding_like_canmatrix(file.cluster, copy);
    }
}

TEST(Dbc, KeepsNamesAndTextsThatTheGrammarCannotHold)
{
    CANdbCluster cluster;
    CANdbMessage* message = cluster.add_message(std::make_unique<CANdbMessage>());
    message->set_name("BO_");
    message->length = 8;
    for (const char* name : {"map[1]", "map.1.", "1st", "Größe"}) {
        CANdbSignal* signal = message->add_signal(std::make_unique<CANdbSignal>());
        signal->set_name(name);
        signal->bit_length = 8;
        signal->value_type = CANdbValueType::unsigned_int;
        signal->unit = "Ω";
        signal->comment = R"(a\b \"c"; d\)";
    }
    const test_support::TempDir folder;
    const QString path = folder.filePath("odd.dbc");
    ASSERT_EQ(CANdbFileIoDbc(path.toStdString()).save(cluster), 0);
    expect_same_model(LoadedFile(path).cluster, cluster);
}

TEST(Dbc, ReadsBothEncodingsAndTheHabitsOfHandEditedFiles)
{
    for (const QByteArray& unit : {QByteArray("\xb0\x80"), QByteArray("°€")}) {
        const LoadedFile file("loose.DBC", "BU_: A\r\n B\r\nSIG_GROUP_ 1 g 1 : s;\r\nSIG_GROUP_ 1 h 1 : s;\r\n"
                                           "BO_ 4096 4x4 : 8 A // no bit 31\r\n"
                                           " SG_ s : 0|8@1+ (+.5,0) [0|0] \"" +
                                               unit +
                                               "\" A B\r\n"
                                               " SG_ blob : 0|128@1+ (1,0) [0|0] \"\" A\r\n"
                                               "VAL_ 4096 s 1.0 \"one\"\r\nCM_ BO_ 7 \"gone\";\r\n");
        ASSERT_THAT(file.errors, IsEmpty());
        EXPECT_THAT(file.warnings,
                    ElementsAre("3: Statements of the kind 'SIG_GROUP_' are ignored",
                                "7: Signal 'blob' of 128 bits is ignored", "9: Message 7 is not defined"));
        EXPECT_EQ(file.cluster.nodes.size(), 2U);
        const CANdbSignal* signal = file.cluster.find_message(4096 | CANDB_KEY_EXTENDED)->find_signal("s");
        EXPECT_EQ(signal->unit, "°€");
        EXPECT_EQ(signal->factor, 0.5);
        EXPECT_EQ(*signal->value_text(1), "one");
    }
}

TEST(Dbc, ReadsALargeFileAsItWasWritten)
{
    // Far more text than the reader holds at a time, in UTF-8, with strings over several lines and either kind of line
    // end.
    CANdbCluster cluster;
    cluster.nodes = {{.name = "Gateway", .comment = "routes\nall"}, {.name = "Engine"}};
    cluster.value_tables = {{"Switch", {{0, "Off"}, {1, "On"}}}};
    const CANdbAttributeName cycle("CycleTime"), origin("Origin");
    for (uint32_t id = 0; id < 400; ++id) {
        CANdbMessage* message = cluster.add_message(std::make_unique<CANdbMessage>());
        message->set_name("Frame" + std::to_string(id));
        message->id = id;
        message->length = 8;
        message->transmitters = {"Gateway"};
        message->comment = "Frame " + std::to_string(id) + "\nsent by the gateway";
        message->attributes.insert_or_assign(cycle, double(id % 7 * 10));
        for (uint32_t index = 0; index < 8; ++index) {
            CANdbSignal* signal = message->add_signal(std::make_unique<CANdbSignal>());
            signal->set_name("Frame" + std::to_string(id) + "_Value" + std::to_string(index));
            signal->start_bit = index * 8;
            signal->bit_length = 8;
            signal->motorola = index % 2 == 1;
            if (signal->motorola)
                signal->start_bit = uint32_t(motorola_lsb(signal->start_bit + 7, 8));
            signal->value_type = CANdbValueType::unsigned_int;
            signal->factor = 0.25 * (index + 1);
            signal->maximum = 63.75;
            signal->unit = index % 3 ? "km/h" : "kΩ";
            signal->receivers = {"Engine"};
            signal->comment = "Value " + std::to_string(index) + " of frame " + std::to_string(id) + ";\nsee \"notes\"";
            signal->value_descriptions = {{0, "Idle"}, {int64_t(id), "Frame number " + std::to_string(id)}};
            signal->attributes.insert_or_assign(origin, "bench " + std::to_string(id % 5));
            signal->update_conversion_kind();
        }
    }
    const test_support::TempDir folder;
    const QString path = folder.filePath("large.dbc");
    ASSERT_EQ(CANdbFileIoDbc(path.toStdString()).save(cluster), 0);
    const QByteArray text = test_support::read_file(path);
    ASSERT_GT(text.size(), 500'000);
    for (const QByteArray& variant : {text, "\xef\xbb\xbf" + QByteArray(text).replace("\n", "\r\n")}) {
        const LoadedFile file("large.dbc", variant);
        ASSERT_THAT(file.errors, IsEmpty());
        EXPECT_THAT(file.warnings, IsEmpty());
        expect_same_model(file.cluster, cluster);
    }
}

TEST(Dbc, FailsOnASyntaxErrorAndNamesItsLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "1: Keyword expected at the end of the file"},
        {"<html>", "1: Keyword expected before '<'"},
        {"BO_ 1 M: 8 A\n SG_ s : 0|8@1+ (1;0) [0|0] \"\" A", "2: ',' expected before ';'"},
        {"BO_ 1 M: 8 A\n SG_ s mx : 0|8@1+ (1,0) [0|0] \"\" A", "2: Multiplex value expected before 'mx'"},
        {"BO_ 1 M: 8 A\n\nCM_ \"two\nlines\";\n SG_ s", "5: Signal outside a message"},
        {"BO_ 1 M: 8 A\nCM_ \"open\n\n", "2: String is not closed"},
        {"BO_ 4294967296 M: 8 A", "1: Number from 0 to 4294967295 expected, found 4294967296"},
    };
    for (const auto& [text, error] : cases) {
        const LoadedFile file("bad.dbc", text);
        EXPECT_EQ(file.result, CANdbFileIo::syntax_error) << text;
        EXPECT_THAT(file.errors, ElementsAre(error));
        EXPECT_THAT(file.last_file_name, testing::EndsWith("/bad.dbc"));
        EXPECT_THAT(file.cluster.messages(), IsEmpty());
    }
}

TEST(Dbc, ReportsFilesThatCannotBeReadOrWritten)
{
    const test_support::TempDir folder;
    for (const char* unreadable : {"missing.dbc", "folder.dbc"}) {
        SCOPED_TRACE(unreadable);
        ASSERT_TRUE(QDir(folder.path()).mkpath("folder.dbc"));
        const LoadedFile file(folder.filePath(unreadable));
        EXPECT_EQ(file.result, CANdbFileIo::file_error);
        EXPECT_THAT(file.errors, ElementsAre(testing::StartsWith("0: Unable to read the file: ")));
    }

    const LoadedFile source(ZEL_TEST_DATA_DIR + "/vehicle.dbc");
    RecordingSink sink;
    CANdbFileIoDbc writer(folder.write("full.dbc", "former").toStdString());
    writer.set_log_sink(&sink);
    {
        const test_support::FileSizeLimit limit(100);
        EXPECT_EQ(writer.save(source.cluster), CANdbFileIo::file_error);
    }
    EXPECT_EQ(sink.errors.size(), 1U);
    EXPECT_EQ(folder.read("full.dbc"), "former");
}
