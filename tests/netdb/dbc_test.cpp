/*
 * Checks the DBC reader and writer on the test databases, on small texts written for one rule
 * each, and on large, generated and damaged ones. A LoadedFile reads a path or a given text and
 * keeps the result code, the errors, the warnings and the cluster, which the tests then look into.
 * Three kinds of reference back them: canmatrix, run as a Python script, for the decoding of
 * payloads; a second model, compared field by field, for what is written and read again; and a
 * stored digest for everything the reader makes of random files. The random files follow from one
 * seeded generator, so the number and order of its draws matter.
 */
#include "loaded_file.h"

#include "netdb/dbc/parser.h"
#include "netdb/dbc/writer.h"
#include "netdb/file_io_dbc.h"
#include "netdb/text_scanner.h"
#include "support/programs.h"

#include <QCryptographicHash>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The tuple holds copies, so two signals of different clusters can be compared with ==. The
// extended multiplexor is taken by its name, because the object itself belongs to one cluster and
// its address would differ in the other.
auto fields(const CANdbSignal& s)
{
    return std::tuple(s.name(), s.start_bit, s.bit_length, s.motorola, s.value_type, s.is_multiplexor,
                      s.multiplex_value, s.extended_multiplexor ? s.extended_multiplexor->name() : "",
                      s.multiplex_ranges, s.factor, s.offset, s.minimum, s.maximum, s.unit, s.comment, s.receivers,
                      s.value_descriptions, s.attributes);
}

// Only the number of signals is taken here. expect_same_model() relies on it when it walks the
// signals of both messages with one index.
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

// The order of messages and signals counts, as they are compared by position. The ASSERTs compare
// the sizes first and leave the function on a difference, which keeps the indexes into `expected`
// in range. Signals are compared with EXPECT, so each one that differs is named.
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

// Checks one signal in both directions: the raw and physical values taken from the payload against
// those of canmatrix, then the payload that comes from encoding the raw value again.
void expect_value(const CANdbSignal& signal, const QByteArray& payload, const QByteArray& raw_text, double physical)
{
    const auto* data = reinterpret_cast<const uint8_t*>(payload.data());
    const auto size = size_t(payload.size());
    CANdbRawValue raw;
    ASSERT_EQ(signal.extract(data, size, raw), 0);
    // NaN is unequal to itself, so it can be tested only by isnan(). The return also leaves out
    // the physical value and the encoding, as the comparisons below would not hold for it.
    if (raw_text == "nan") {
        EXPECT_TRUE(std::isnan(raw.real));
        return;
    }
    // canmatrix prints unsigned values up to 64 bits, while `integer` is signed.
    // 18446744073709551615 does not fit toLongLong(), so it is read as unsigned and cast to -1,
    // the same 64 bits.
    if (raw.is_real)
        EXPECT_EQ(raw.real, std::strtod(raw_text, nullptr));
    else
        EXPECT_EQ(raw.integer, raw_text.startsWith('-') ? raw_text.toLongLong() : int64_t(raw_text.toULongLong()));
    // raw.real is used for integer signals too, so extract() has to fill it in both cases. The
    // tolerance is absolute near zero and grows with the value: 1e-9 at 0, about 1e-3 at 1000000.
    EXPECT_NEAR(signal.to_physical(raw.real), physical, 1e-9 * (1 + std::abs(physical)));

    std::vector<uint8_t> encoded(data, data + size);
    // The inverted value goes in first. Without it the buffer would already hold the right bits,
    // and an encoder that writes nothing would pass. The final comparison covers the whole
    // payload, so bits changed outside the signal show as well.
    signal.encode_int(encoded.data(), size, ~raw.integer);
    raw.is_real ? signal.encode_double(encoded.data(), size, raw.real)
                : signal.encode_int(encoded.data(), size, raw.integer);
    EXPECT_TRUE(std::equal(encoded.begin(), encoded.end(), data));
}

void expect_decoding_like_canmatrix(const CANdbCluster& cluster, const QString& path)
{
    // The first line is the number of frames with data and is taken off the list. Each other line
    // is a key, a payload in hex and three words for each signal that canmatrix finds present.
    QList<QByteArray> lines = test_support::run_python(canmatrix_decoder, {path}).trimmed().split('\n');
    const auto has_data = [](const auto& message) { return message->length > 0; };
    ASSERT_EQ(lines.takeFirst(), QByteArray::number(int(std::ranges::count_if(cluster.messages(), has_data))));
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.split(' ');
        const CANdbMessage* message = cluster.find_message(words[0].toUInt());
        ASSERT_TRUE(message) << line.data();
        // The script lengthens a frame that is too short for its signals, so the payload can be
        // longer than the length of the message. Its own size is therefore passed on, not
        // message->length.
        const QByteArray payload = QByteArray::fromHex(words[1]);
        std::vector<std::string> expected;
        // A payload without any present signal has two words, and the loop does not run. The names
        // gathered in `expected` are compared below even then.
        for (int i = 2; i + 2 < words.size(); i += 3) {
            SCOPED_TRACE((words[0] + ' ' + words[1] + ' ' + words[i]).toStdString());
            const CANdbSignal* signal = message->find_signal(expected.emplace_back(words[i].toStdString()));
            ASSERT_TRUE(signal);
            expect_value(*signal, payload, words[i + 1], std::strtod(words[i + 2], nullptr));
        }
        // The loop above finds signals that canmatrix sees and the model lacks. This one finds
        // those that is_present() reports beyond them, such as a multiplexed signal whose switch
        // has another value. The two sides list signals in different orders, hence the sorting.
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

/// A database with statements of every kind, attributes before and after their objects, and references to what is
/// not there.
std::string random_database(std::mt19937& random)
{
    // Gives 0 to count - 1, and count must not be 0. Each call takes one number from the
    // generator, so a draw that is added or left out changes all the text after it, and with it
    // the digest that the generated files are checked against.
    const auto pick = [&random](uint32_t count) { return random() % count; };
    const auto number = [&](uint32_t count) { return std::to_string(pick(count)); };
    std::string text = "VERSION \"" + number(9) + "\"\nNS_ :\n\tCM_\n\tBA_\nBS_:\nBU_: A B C\n";
    text += "BA_DEF_ BO_ \"Cycle\" INT 0 9999;\nBA_DEF_ SG_ \"Start\" FLOAT -1e3 1e3;\n"
            "BA_DEF_ \"Protocol\" STRING ;\nBA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\","
            "\"J1939PG\",\"StandardCAN_FD\";\nBA_DEF_ BU_ \"Role\" HEX 0 255;\nBA_DEF_ EV_ \"Kind\" STRING;\n"
            "BA_DEF_DEF_ \"Cycle\" 100;\nBA_DEF_DEF_ \"VFrameFormat\" \"StandardCAN\";\n";
    text += "VAL_TABLE_ Switch 1 \"On\" 0 \"Off\" ;\nEV_ Key: 0 [0|2] \"\" 1 7 DUMMY_NODE_VECTOR3 A;\n";
    const uint32_t messages = 3 + pick(30);
    for (uint32_t message = 0; message < messages; ++message) {
        // About a quarter of the messages get an extended identifier, marked by bit 31. These
        // differ in the lowest byte alone, the J1939 source address, so those of one database
        // share the parameter group 0xf000. The others get 0, 3, 6 and so on, which keeps
        // identifiers unique within one database.
        const std::string id = std::to_string(pick(4) == 0 ? 0x80000000 | (0x18f00000 + message) : message * 3);
        text += "BO_ " + id + " M" + std::to_string(message) + ": " + number(65) + " " + "ABC"[pick(3)] + "\n";
        const uint32_t signal_count = pick(9);
        for (uint32_t signal = 0; signal < signal_count; ++signal) {
            const char* multiplexing[] = {"", " M", " m0", " m1", " m2M"};
            // Start bits from 0 to 63 and lengths from 1 to 64 are drawn without regard to the
            // length of the message, which may be 0. Signals can thus overlap or reach beyond its
            // end, and a factor can be 0.0.
            text += " SG_ S" + std::to_string(signal) + multiplexing[pick(5)] + " : " + number(64) + "|" +
                    std::to_string(1 + pick(64)) + "@" + number(2) + "+-"[pick(2)] + " (0." + number(1000) + "," +
                    number(50) + ") [" + number(10) + "|" + number(1000) + "] \"u" + number(3) + "\" A,B\n";
        }
        text += "BA_ \"Cycle\" BO_ " + id + " " + number(1000) + ";\n";
        if (pick(3) == 0)
            text += "BA_ \"VFrameFormat\" BO_ " + id + " " + number(4) + ";\n";
        // This needs a loop of its own: a statement of another kind ends the signals of a message,
        // and a further SG_ line would then be a syntax error.
        for (uint32_t signal = 0; signal < signal_count; ++signal) {
            const std::string name = " S" + std::to_string(signal) + " ";
            if (pick(2))
                text += "BA_ \"Start\" SG_ " + id + name + number(100) + "." + number(10) + ";\n";
            // The third value is 0 to 8, so at times it repeats the 0 or 1 described just before.
            if (pick(2))
                text += "VAL_ " + id + name + "0 \"Off\" 1 \"On \\\"quoted\\\"\" " + number(9) + " \"x\";\n";
            if (pick(4) == 0)
                text += "CM_ SG_ " + id + name + "\"over\ntwo lines\";\n";
            if (pick(6) == 0)
                text += "SIG_VALTYPE_ " + id + name + ": " + number(3) + ";\n";
            // S0 is named as the multiplexor whether or not it is one, and even for S0 itself. The
            // range can also run backwards, as in "2-0".
            if (pick(6) == 0)
                text += "SG_MUL_VAL_ " + id + name + "S0 " + number(3) + "-" + number(9) + ";\n";
        }
        if (pick(5) == 0)
            text += "BO_TX_BU_ " + id + " : B,C;\n";
    }
    // Node D is not in the BU_ list, so in one of four databases the role is given to an unknown
    // node.
    text += "BA_ \"Protocol\" \"" + std::string(pick(2) ? "J1939" : "") + "\";\nBA_ \"Role\" BU_ " + "ABCD"[pick(4)] +
            " 3;\nBA_ \"Kind\" EV_ Key \"k\";\nCM_ \"Ünïcode\";\nVAL_ Key 0 \"off\" ;\nSGTYPE_ X : 8;\n";
    return text;
}

/// Whole, cut, with its lines shuffled, or with some bytes changed, dropped or added; some with CR LF line ends.
std::string variant_of(std::string text, std::mt19937& random)
{
    // The text must not be empty, because its size is a divisor below. A cut leaves 0 to size - 1
    // bytes, so the result can be empty.
    switch (random() % 4) {
    case 0: break;
    case 1: text.resize(random() % text.size()); break;
    case 2: {
        // Statements, each with the signals of its message and the rest of its strings
        std::vector<std::string> statements;
        for (const QByteArray& line : QByteArray::fromStdString(text).split('\n')) {
            // A line that starts with a capital letter opens a statement. Signal lines start with
            // a space and the second line of the generated comments with a small letter, so they
            // stay with the statement before them when the order changes. The cast to uchar is
            // needed because std::isupper() is undefined for negative values.
            if (statements.empty() || (!line.isEmpty() && std::isupper(uchar(line[0]))))
                statements.emplace_back();
            statements.back() += line.toStdString() + '\n';
        }
        std::shuffle(statements.begin(), statements.end(), random);
        text.clear();
        for (const std::string& statement : statements)
            text += statement;
        break;
    }
    default:
        // One to eight changes. Erasing can remove the whole text, and the check for an empty one
        // then ends the loop before the next remainder by its size.
        for (uint32_t change = 1 + random() % 8; change > 0 && !text.empty(); --change) {
            const size_t place = random() % text.size();
            // Characters with a meaning in the grammar, and three bytes that are not valid UTF-8
            // by themselves, which bring the choice of encoding into play.
            constexpr std::string_view bytes = " ;:\"\\\n0-.|@,(xM\x80\xe9\xff";
            const char byte = bytes[random() % bytes.size()];
            switch (random() % 3) {
            case 0: text[place] = byte; break;
            case 1: text.erase(place, 1 + random() % 20); break;
            default: text.insert(place, 1 + random() % 3, byte); break;
            }
        }
    }
    if (random() % 5 == 0)
        text = QByteArray::fromStdString(text).replace("\n", "\r\n").toStdString();
    return text;
}

/// Everything that a file makes: the errors and warnings, and the model as the writer puts it, with what the writer
/// derives rather than states.
std::string outcome_of(const LoadedFile& file)
{
    // The result becomes plain text, so that one digest can cover it. Nothing that changes from
    // run to run, such as an address, may enter it.
    std::string outcome = std::to_string(file.result) + "\n";
    for (const auto& remarks : {file.errors, file.warnings}) {
        for (const std::string& remark : remarks)
            outcome += remark + "\n";
    }
    // The writer's own warnings belong to the outcome too, so its sink must be set before
    // dbc::write() is called. The text comes back as a return value, and the file name is a mere
    // label here.
    RecordingSink writing;
    CANdbFileIoDbc io("outcome.dbc");
    io.set_log_sink(&writing);
    outcome += dbc::write(file.cluster, io);
    for (const std::string& remark : writing.warnings)
        outcome += remark + "\n";
    for (const auto& message : file.cluster.messages()) {
        outcome += std::to_string(message->key()) + " " + std::to_string(int(message->frame_kind)) +
                   std::to_string(message->can_fd) + std::to_string(message->pgn_key());
        for (const auto& signal : message->signal_list())
            outcome += " " + std::to_string(int(signal->conversion_kind())) + std::to_string(signal->start_bit);
        outcome += "\n";
    }
    // What the index finds: the place of the message of each name, and of the messages under each key
    const auto& messages = file.cluster.messages();
    // Turns a found message into its position in the list, since its address would differ between
    // runs. A null pointer, or a message that is not in the list, becomes "-".
    const auto place_of = [&messages](const CANdbMessage* message) {
        const auto found = std::ranges::find(messages, message, &std::unique_ptr<CANdbMessage>::get);
        return found == messages.end() ? std::string("-") : std::to_string(found - messages.begin());
    };
    // Files with repeated names or identifiers show here which message the index prefers. For a
    // name shared by messages 2 and 5, both lines start with the same position.
    for (const auto& message : messages) {
        outcome += place_of(file.cluster.find_message_by_name(message->name()));
        for (const uint32_t key : {message->key(), message->pgn_key()}) {
            outcome += " |";
            for (const CANdbMessage* found : file.cluster.messages_with_key(key))
                outcome += " " + place_of(found);
        }
        outcome += "\n";
    }
    return outcome;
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
    // value_text() returns a pointer, which is null for a value without a description, as 1 is
    // here.
    EXPECT_EQ(*engine.find_signal("Gear")->value_text(-1), "reverse");
    EXPECT_EQ(engine.find_signal("Gear")->value_text(1), nullptr);

    const CANdbMessage* request = cluster.find_message_by_name("Request_with_a_name_of_more_than_32_letters");
    ASSERT_TRUE(request);
    // The identifier is kept without bit 31, while keys carry CANDB_KEY_EXTENDED. In 0x18eefefe
    // the PDU format 0xee is below 0xf0, so the byte 0xfe after it is a destination address and
    // not part of the group, which is 0xee00.
    EXPECT_EQ(request->id, 0x18eefefeU);
    EXPECT_EQ(cluster.find_message_by_pgn(0xee00 | CANDB_KEY_EXTENDED), request);
    EXPECT_FALSE(cluster.find_message_by_name("Wide")->is_j1939());
    EXPECT_TRUE(cluster.find_message_by_name("Wide")->can_fd);
}

TEST(Dbc, FindsAMessageUnderItsLongNameAndItsParameterGroup)
{
    // Each with one reason alone to index the messages again once they are read: a long name on a plain frame, or a
    // parameter group without any long name.
    const std::string header = "BU_: A\nBA_DEF_ BO_ \"SystemMessageLongSymbol\" STRING ;\n"
                               "BA_DEF_ BO_ \"VFrameFormat\" ENUM \"StandardCAN\",\"ExtendedCAN\",\"J1939PG\";\n"
                               "BO_ 100 Short: 8 A\nBO_ 2364540158 Engine: 8 A\n";
    // `name` must lead to message 100 after loading, and `gone_name`, where it is not null, must
    // lead nowhere. `parameter_group` says whether the other message is expected to count as
    // J1939.
    struct Case {
        const char* statements;
        const char* name;
        const char* gone_name;
        bool parameter_group;
    };
    const Case cases[] = {
        {"BA_ \"SystemMessageLongSymbol\" BO_ 100 \"Short_with_a_name_of_more_than_32_letters\";\n",
         "Short_with_a_name_of_more_than_32_letters", "Short", false},
        {"BA_ \"VFrameFormat\" BO_ 2364540158 2;\n", "Short", nullptr, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.statements);
        const LoadedFile file("index.dbc", QByteArray::fromStdString(header + test.statements));
        ASSERT_THAT(file.errors, IsEmpty());
        const CANdbCluster& cluster = file.cluster;
        // 2364540158 is 0xcf004fe with bit 31 set. Its PDU format is 0xf0, so here the next byte
        // does belong to the group, which gives 0xf004.
        const CANdbMessage* engine = cluster.find_message(0xcf004feU | CANDB_KEY_EXTENDED);
        ASSERT_TRUE(engine);
        EXPECT_EQ(cluster.find_message_by_name(test.name), cluster.find_message(100));
        if (test.gone_name) {
            EXPECT_EQ(cluster.find_message_by_name(test.gone_name), nullptr);
        }
        // The attribute value 2 is a position in the ENUM list counted from 0, hence "J1939PG". In
        // the first case the attribute is not given, and the same identifier must not be found by
        // its group.
        EXPECT_EQ(engine->is_j1939(), test.parameter_group);
        EXPECT_EQ(cluster.find_message_by_pgn(0xf004 | CANDB_KEY_EXTENDED), test.parameter_group ? engine : nullptr);
    }
}

TEST(Dbc, RestoresTheLongNamesOfEachKindOfObjectAlone)
{
    // The objects of a kind are looked at only where some statement gave a long name of that kind, and a node's long
    // name reaches the messages and signals that name the node.
    const std::string header = "BU_: Dash\nBO_ 100 Msg: 8 Dash\n SG_ Sig : 0|8@1+ (1,0) [0|0] \"\" Dash\n";
    // Each row gives one statement and the names expected after it. The first row has none, and
    // the three others change one name each while the other two stay as they are.
    const struct {
        std::string statement;
        const char* node;
        const char* message;
        const char* signal;
    } cases[] = {
        {"", "Dash", "Msg", "Sig"},
        {R"(BA_ "SystemNodeLongSymbol" BU_ Dash "Dashboard_in_full";)", "Dashboard_in_full", "Msg", "Sig"},
        {R"(BA_ "SystemMessageLongSymbol" BO_ 100 "Message_in_full";)", "Dash", "Message_in_full", "Sig"},
        {R"(BA_ "SystemSignalLongSymbol" SG_ 100 Sig "Signal_in_full";)", "Dash", "Msg", "Signal_in_full"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.statement);
        const LoadedFile file("long.dbc", QByteArray::fromStdString(header + test.statement));
        ASSERT_THAT(file.errors, IsEmpty());
        const CANdbMessage& message = *file.cluster.messages().front();
        const CANdbSignal& signal = *message.signal_list().front();
        EXPECT_EQ(file.cluster.nodes.front().name, test.node);
        // The message and the signal name the node as sender and receiver. Had the long name
        // reached the node alone, these references would point to a node that no longer exists.
        EXPECT_THAT(message.transmitters, ElementsAre(test.node));
        EXPECT_THAT(signal.receivers, ElementsAre(test.node));
        EXPECT_EQ(message.name(), test.message);
        EXPECT_EQ(file.cluster.find_message_by_name(test.message), &message);
        EXPECT_EQ(signal.name(), test.signal);
        // The attributes that carry long names are used up by the renaming. If they stayed, the
        // model would hold each name twice.
        EXPECT_TRUE(message.attributes.empty() && signal.attributes.empty() &&
                    file.cluster.nodes.front().attributes.empty());
    }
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
    // Node A gets five statements but three attributes: "Rank" goes from 1 to 3 and "Zone" from
    // "front" to "rear". The seven nodes added in between must not make the reader lose track of
    // A.
    ASSERT_EQ(node.size(), 3U);
    EXPECT_EQ(node.at("Age"), CANdbAttributeValue(4.0));
    EXPECT_EQ(node.at("Rank"), CANdbAttributeValue(3.0));
    EXPECT_EQ(node.at("Zone"), CANdbAttributeValue("rear"));
    // The same attribute name on a message and on the whole database is a separate value, so
    // neither may overwrite the 3 of the node.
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
        // The copy is judged twice. Reading it again must give the same model, and canmatrix must
        // decode the copy as the model that was saved does. The second check finds mistakes that
        // the reader and the writer share.
        expect_same_model(LoadedFile(copy).cluster, file.cluster);
        expect_decoding_like_canmatrix(file.cluster, copy);
    }
}

TEST(Dbc, KeepsNamesAndTextsThatTheGrammarCannotHold)
{
    CANdbCluster cluster;
    CANdbMessage* message = cluster.add_message(std::make_unique<CANdbMessage>());
    // The name of the message is itself a keyword of the format.
    message->set_name("BO_");
    message->length = 8;
    // The names break the rules for identifiers with brackets, dots, a leading digit and letters
    // outside ASCII. "map[1]" and "map.1." would both become "map_1_" if each forbidden character
    // were replaced by an underscore, so the two must still be told apart after reading.
    for (const char* name : {"map[1]", "map.1.", "1st", "Größe"}) {
        CANdbSignal* signal = message->add_signal(std::make_unique<CANdbSignal>());
        signal->set_name(name);
        signal->bit_length = 8;
        signal->value_type = CANdbValueType::unsigned_int;
        signal->unit = "Ω";
        // A raw string: the text holds a backslash before a quote, a bare quote, a semicolon and a
        // backslash at its end. Written as it stands, that last one would escape the closing
        // quote.
        signal->comment = R"(a\b \"c"; d\)";
    }
    const test_support::TempDir folder;
    const QString path = folder.filePath("odd.dbc");
    ASSERT_EQ(CANdbFileIoDbc(path.toStdString()).save(cluster), 0);
    expect_same_model(LoadedFile(path).cluster, cluster);
}

TEST(Dbc, ReadsBothEncodingsAndTheHabitsOfHandEditedFiles)
{
    // The same two characters in Windows-1252 and in UTF-8. The byte 0xb0 cannot start a UTF-8
    // character, so the first form is not valid UTF-8, yet both must read as "°€".
    for (const QByteArray& unit : {QByteArray("\xb0\x80"), QByteArray("°€")}) {
        const LoadedFile file("loose.DBC", "BU_: A\r\n B\r\nSIG_GROUP_ 1 g 1 : s;\r\nSIG_GROUP_ 1 h 1 : s;\r\n"
                                           "BO_ 4096 4x4 : 8 A // no bit 31\r\n"
                                           " SG_ s : 0|8@1+ (+.5,0) [0|0] \"" +
                                               unit +
                                               "\" A B\r\n"
                                               " SG_ blob : 0|128@1+ (1,0) [0|0] \"\" A\r\n"
                                               "VAL_ 4096 s 1.0 \"one\"\r\nCM_ BO_ 7 \"gone\";\r\n");
        ASSERT_THAT(file.errors, IsEmpty());
        // The two SIG_GROUP_ statements give one warning, with the line of the first. The signal
        // that is too long and the comment on an unknown message are passed over without failing
        // the file.
        EXPECT_THAT(file.warnings,
                    ElementsAre("3: Statements of the kind 'SIG_GROUP_' are ignored",
                                "7: Signal 'blob' of 128 bits is ignored", "9: Message 7 is not defined"));
        EXPECT_EQ(file.cluster.nodes.size(), 2U);
        // 4096 needs more than the 11 bits of a standard identifier, so the message is taken as
        // extended although bit 31 is not set.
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
            // Odd signals are big-endian. For index 1 the byte covers bits 8 to 15, so its top bit
            // is 8 + 7, and motorola_lsb() derives from it and the length the start bit that the
            // model keeps.
            if (signal->motorola)
                signal->start_bit = uint32_t(motorola_lsb(signal->start_bit + 7, 8));
            signal->value_type = CANdbValueType::unsigned_int;
            signal->factor = 0.25 * (index + 1);
            signal->maximum = 63.75;
            signal->unit = index % 3 ? "km/h" : "kΩ";
            signal->receivers = {"Engine"};
            signal->comment = "Value " + std::to_string(index) + " of frame " + std::to_string(id) + ";\nsee \"notes\"";
            // For frame 0 both descriptions are for the value 0, and from frame 256 on the second
            // is for a value beyond the 8 bits of the signal. Both have to come back unchanged.
            signal->value_descriptions = {{0, "Idle"}, {int64_t(id), "Frame number " + std::to_string(id)}};
            signal->attributes.insert_or_assign(origin, "bench " + std::to_string(id % 5));
            signal->update_conversion_kind();
        }
    }
    const test_support::TempDir folder;
    const QString path = folder.filePath("large.dbc");
    ASSERT_EQ(CANdbFileIoDbc(path.toStdString()).save(cluster), 0);
    const QByteArray text = test_support::read_file(path);
    // Guards the purpose of the test: a smaller text might fit into what the reader holds at a
    // time.
    ASSERT_GT(text.size(), 500'000);
    // The second variant has a byte order mark and CR LF line ends, also inside the comments. It
    // is compared with the same model, so the mark must vanish and each CR LF in a string must
    // become a single line feed.
    for (const QByteArray& variant : {text, "\xef\xbb\xbf" + QByteArray(text).replace("\n", "\r\n")}) {
        const LoadedFile file("large.dbc", variant);
        ASSERT_THAT(file.errors, IsEmpty());
        EXPECT_THAT(file.warnings, IsEmpty());
        expect_same_model(file.cluster, cluster);
    }
}

TEST(Dbc, ReadsAFileCutAnywhereAsItsWholeText)
{
    // Statements and strings longer than the steps in which the reader gives back what it has passed, and attributes
    // that wait for their object while other statements come between.
    std::string text = "VERSION \"1\"\nBU_: A B\nBA_DEF_ BO_ \"Cycle\" INT 0 9999;\nBA_DEF_ \"Note\" STRING ;\n";
    // At least 150000 bytes, with line ends, escaped quotes and a letter of two bytes, so that a
    // cut or a step of the reader can fall inside an escape sequence or a character.
    const std::string long_text = [] {
        std::string line;
        for (int index = 0; line.size() < 150'000; ++index)
            line += index % 9 ? "Ωmega \\\"quoted\\\" " : "line\n";
        return line;
    }();
    text += "BO_ 1 Wide: 8 A\n";
    for (int index = 0; index < 2000; ++index)
        text += " SG_ S" + std::to_string(index) + " : 0|8@1+ (1,0) [0|0] \"\" B\n";
    text += "CM_ \"" + long_text + "\";\n";
    for (int id = 2; id < 300; ++id) {
        text += "BO_ " + std::to_string(id) + " M" + std::to_string(id) + ": 8 A\n SG_ V : 0|8@1+ (1,0) [0|0] \"\" B\n";
        text += "BA_ \"Cycle\" BO_ " + std::to_string(id) + " 10;\nBA_ \"Note\" BO_ " + std::to_string(id) + " \"" +
                long_text.substr(0, size_t(id) * 97 % 3000) + "\";\n";
        if (id % 100 == 0)
            text += "BU_: N" + std::to_string(id) + "\nCM_ BO_ " + std::to_string(id) + " \"" + long_text + "\";\n";
        // The second "Cycle" must replace the 10 given above. Between the two stands another
        // attribute, and for messages 100 and 200 also a new node and a long comment.
        text += "BA_ \"Cycle\" BO_ " + std::to_string(id) + " 20;\nVAL_ " + std::to_string(id) + " V 0 \"zero\" ;\n";
    }
    std::vector<size_t> cuts = {text.size()};
    // Places one byte before and one after each multiple of 65536. A cut beyond the end does no
    // harm, as substr() stops at the end of the text.
    for (size_t step = 65'536; step < text.size(); step += 65'536) {
        for (const size_t cut : {step - 1, step + 1})
            cuts.push_back(cut);
    }
    // About 17 further cuts spread evenly over the text, the first of which leaves a single byte.
    for (size_t cut = 1; cut < text.size(); cut += text.size() / 17)
        cuts.push_back(cut);

    for (const size_t cut : cuts) {
        SCOPED_TRACE(cut);
        const std::string part = text.substr(0, cut);
        const LoadedFile file("cut.dbc", QByteArray(part.data(), qsizetype(part.size())));
        RecordingSink whole;
        // The reference is parsed from the complete text in memory, while `file` goes through the
        // loading of a file. It is held by pointer so that it can be replaced after an error.
        auto cluster = std::make_unique<CANdbCluster>();
        CANdbFileIoDbc io("cut.dbc");
        io.set_log_sink(&whole);
        try {
            dbc::parse(part, *cluster, io);
        } catch (const TextScanner::Error& fault) {
            // Puts a syntax error into the form in which loading reports it. parse() may have
            // filled part of the cluster by then, and a failed load leaves no messages, so the
            // reference starts again from an empty one.
            whole.errors.push_back(std::to_string(fault.line) + ": " + fault.text.toStdString());
            cluster = std::make_unique<CANdbCluster>();
        }
        EXPECT_EQ(file.errors, whole.errors);
        EXPECT_EQ(file.warnings, whole.warnings);
        expect_same_model(file.cluster, *cluster);
    }
}

TEST(Dbc, ReadsGeneratedCutShuffledAndDamagedFilesAsItAlwaysHas)
{
    // The digest of what the reader made of these files before its storage and its steps were made faster: any change
    // in a model, a warning or an error shows here.
    std::mt19937 random(27);
    const QByteArray fixture = test_support::read_file(ZEL_TEST_DATA_DIR + "/vehicle.dbc");
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (int round = 0; round < 400; ++round) {
        // Every eighth round starts from the test database, which makes 50 of the 400. Rounds 1,
        // 26, 51 and so on get 40 more databases appended, so identifiers and names repeat within
        // one text.
        std::string base = round % 8 == 0 ? fixture.toStdString() : random_database(random);
        // Some larger than the steps in which the reader gives back what it has read
        for (int part = 0; round % 25 == 1 && part < 40; ++part)
            base += random_database(random);
        const std::string text = variant_of(base, random);
        const LoadedFile file("variant.dbc", QByteArray::fromStdString(text));
        digest.addData(QByteArray::fromStdString(outcome_of(file)));
    }
    // The digest also depends on the generator, on variant_of() with its std::shuffle(), on the
    // format of outcome_of() and on vehicle.dbc. After a change to one of these, a new value says
    // nothing about the reader.
    EXPECT_EQ(digest.result().toHex(), "f4cc2c71a891e7c4b320ce91a17ed573daf02b7d3b15db678d89db1391b603d1");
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
        {"BO_ 10000000000000000000 M: 8 A", "1: Number from 0 to 4294967295 expected, found 10000000000000000000"},
        {"BO_ -1 M: 8 A", "1: Number from 0 to 4294967295 expected, found -1"},
    };
    for (const auto& [text, error] : cases) {
        const LoadedFile file("bad.dbc", text);
        EXPECT_EQ(file.result, CANdbFileIo::syntax_error) << text;
        EXPECT_THAT(file.errors, ElementsAre(error));
        EXPECT_THAT(file.last_file_name, testing::EndsWith("/bad.dbc"));
        // Several of the texts define message M before the error, and it must not remain in the
        // cluster.
        EXPECT_THAT(file.cluster.messages(), IsEmpty());
    }
}

TEST(Dbc, ReadsADatabaseFromAPipe)
{
    // A writer sends the text once: the reader must not open the pipe, drop it and then wait for another writer.
    const test_support::TempDir folder;
    const std::string path = folder.filePath("pipe.dbc").toStdString();
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // If the reader closes the pipe too early, write() then fails and the EXPECT reports it. By
    // default the signal would end the whole test program.
    const auto former_handler = std::signal(SIGPIPE, SIG_IGN);
    // Opening a pipe for writing blocks until someone opens it for reading, so the writer needs a
    // thread of its own.
    std::thread writer([&path] {
        const int pipe = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        constexpr std::string_view text = "BU_: A\nBO_ 7 Piped: 8 A\n";
        EXPECT_EQ(::write(pipe, text.data(), text.size()), ssize_t(text.size()));
        ::close(pipe);
    });
    // Loading runs in another thread as well, so that a reader that hangs can be noticed after ten
    // seconds.
    auto loading =
        std::async(std::launch::async, [&path] { return std::make_unique<LoadedFile>(QString::fromStdString(path)); });
    if (loading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        // Opening and closing the pipe once more lets a reader that is blocked in open() go on and
        // find the end of the data. Otherwise get() below would wait forever. With O_NONBLOCK this
        // open fails at once if nobody is reading.
        ADD_FAILURE() << "the reader waits for a second writer";
        ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    }
    writer.join();
    const std::unique_ptr<LoadedFile> file = loading.get();
    // The former handler returns only after the writer has been joined and the loading is done, as
    // both use the pipe.
    std::signal(SIGPIPE, former_handler);
    EXPECT_EQ(file->result, CANdbFileIo::success);
    EXPECT_THAT(file->errors, IsEmpty());
    EXPECT_NE(file->cluster.find_message_by_name("Piped"), nullptr);
}

TEST(Dbc, ReportsFilesThatCannotBeReadOrWritten)
{
    const test_support::TempDir folder;
    // The second name belongs to a folder, which exists but cannot be read as a file.
    for (const char* unreadable : {"missing.dbc", "folder.dbc"}) {
        SCOPED_TRACE(unreadable);
        ASSERT_TRUE(QDir(folder.path()).mkpath("folder.dbc"));
        const LoadedFile file(folder.filePath(unreadable));
        EXPECT_EQ(file.result, CANdbFileIo::file_error);
        // The error concerns no line of the text, so it carries the number 0.
        EXPECT_THAT(file.errors, ElementsAre(testing::StartsWith("0: Unable to read the file: ")));
    }

    const LoadedFile source(ZEL_TEST_DATA_DIR + "/vehicle.dbc");
    RecordingSink sink;
    CANdbFileIoDbc writer(folder.write("full.dbc", "former").toStdString());
    writer.set_log_sink(&sink);
    {
        // The limit lets the save fail partway, because the database needs more than 100 bytes. It
        // is confined to this block, so that it is gone before the checks that follow.
        const test_support::FileSizeLimit limit(100);
        EXPECT_EQ(writer.save(source.cluster), CANdbFileIo::file_error);
    }
    EXPECT_EQ(sink.errors.size(), 1U);
    // A failed save must leave the former content in place, so the target may not be emptied or
    // overwritten before the new text is complete.
    EXPECT_EQ(folder.read("full.dbc"), "former");
}
