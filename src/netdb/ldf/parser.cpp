/*
 * Reads LDF text by recursive descent and collects its sections in a description. The outer loop
 * takes one statement at a time: a table gives the rule for a section name, and that rule runs
 * once for each entry up to the closing brace. Names are stored with the line that uses them where
 * a later step may have to report them, and no rule checks that they are defined. Syntax errors
 * leave the parse as exceptions, while odd but readable input gives a warning and the parse goes
 * on.
 */
#include "netdb/ldf/parser.h"

#include "base/utf8.h"
#include "netdb/db_signal.h"
#include "netdb/file_io.h"
#include "netdb/text_scanner.h"

#include <algorithm>
#include <cmath>

namespace ldf {
namespace {

/// Known statements that say nothing about the frames on the bus.
constexpr std::string_view needless_statements[] = {
    "LIN_language_version", "LDF_file_revision", "Channel_name",     "LIN_sig_byte_order_little_endian",
    "Signal_groups",        "Dynamic_frames",    "Node_composition", "composite"};

// Good for one call of file(), which moves the result out. The scanner is a private base, so the
// rules use its token functions directly.
class Parser : private TextScanner {
    Q_DECLARE_TR_FUNCTIONS(LdfParser)

public:
    Parser(std::string_view text, const CANdbFileIo& io) : TextScanner(text), io_(io) {}

    Description file();

private:
    using Rule = void (Parser::*)();

    static Rule entry_rule_for(std::string_view section);
    void statement();
    void speed();
    void node_entry();
    void node_attributes();
    void node_attribute(Slave& slave);
    void diagnostic_address();
    void signal();
    uint64_t initial_value();
    void frame();
    void sporadic_frame();
    void event_triggered_frame();
    void schedule_table();
    Slot slot();
    void encoding();
    void encoding_value(Encoding& target);
    void representation();

    Reference reference();
    std::vector<Reference> reference_list();
    std::string version();
    double milliseconds();
    uint32_t frame_id();
    // The limit given to the scanner is what makes the narrowing cast lossless, here and in
    // word().
    uint8_t byte() { return uint8_t(expect_unsigned(UINT8_MAX)); }
    uint16_t word() { return uint16_t(expect_unsigned(UINT16_MAX)); }
    void skip_statement();

    const CANdbFileIo& io_;
    Description result_;
};

// file: "LIN_description_file" ";" { statement }
Description Parser::file()
{
    expect_word("LIN_description_file");
    expect(';');
    while (!at_end())
        statement();
    return std::move(result_);
}

Parser::Rule Parser::entry_rule_for(std::string_view section)
{
    // Diagnostic signals and frames share the rules of the ordinary ones and so land in the same
    // containers.
    static constexpr std::pair<std::string_view, Rule> rules[] = {
        {"Nodes", &Parser::node_entry},
        {"Node_attributes", &Parser::node_attributes},
        {"Diagnostic_addresses", &Parser::diagnostic_address},
        {"Signals", &Parser::signal},
        {"Diagnostic_signals", &Parser::signal},
        {"Frames", &Parser::frame},
        {"Diagnostic_frames", &Parser::frame},
        {"Sporadic_frames", &Parser::sporadic_frame},
        {"Event_triggered_frames", &Parser::event_triggered_frame},
        {"Schedule_tables", &Parser::schedule_table},
        {"Signal_encoding_types", &Parser::encoding},
        {"Signal_representation", &Parser::representation},
    };
    const auto found = std::ranges::find(rules, section, &std::pair<std::string_view, Rule>::first);
    // A null rule tells statement() that the name opens no section with entries.
    return found == std::end(rules) ? nullptr : found->second;
}

// statement: section_name "{" { entry } "}" | name "=" value ";"
void Parser::statement()
{
    const std::string name = expect_name();
    if (const Rule entry = entry_rule_for(name)) {
        expect('{');
        // Each rule must take at least one token or throw, or this loop would not end.
        while (!accept('}'))
            (this->*entry)();
        // The semicolon after a section is optional.
        accept(';');
    } else if (name == "LIN_protocol_version") {
        result_.network.protocol_version = version();
    } else if (name == "LIN_speed") {
        speed();
    } else {
        // Listed statements are passed over silently, others with a warning; both are skipped the
        // same way.
        if (std::ranges::find(needless_statements, name) == std::end(needless_statements))
            io_.warning(line(), tr("'%1' is ignored").arg(from_utf8(name)));
        skip_statement();
    }
}

// Passes over everything up to a semicolon, or up to the end of a block in braces.
void Parser::skip_statement()
{
    for (int depth = 0;;) {
        // At depth 0 a closing brace belongs to the block around the statement. It is reported as
        // a missing semicolon and not taken, so the skip cannot run out of its block.
        if (at_end() || (depth == 0 && at('}')))
            fail_expecting(depth == 0 ? "';'" : "'}'");
        if (accept('{')) {
            ++depth;
        } else if (accept('}')) {
            // The brace that closes the outermost block ends the statement. In "{ a { b; } }" the
            // depth goes 1, 2, 1, 0, and the inner semicolon is skipped like other tokens.
            if (--depth == 0)
                return;
        } else if (depth == 0 && accept(';')) {
            return;
        } else {
            skip_token();
        }
    }
}

// version: "=" ( string | number ) ";"
std::string Parser::version()
{
    expect('=');
    // A bare number gets one decimal, so 2 becomes "2.0" and 2.1 stays "2.1", in the same form as
    // a quoted version.
    std::string text = at('"') ? expect_string() : QString::number(expect_real(), 'f', 1).toStdString();
    expect(';');
    return text;
}

// speed: "LIN_speed" "=" number "kbps" ";"
void Parser::speed()
{
    constexpr double max_kbps = 1000;
    expect('=');
    const double kbps = expect_real();
    // Checked before the conversion to an unsigned number, which could not hold a negative speed.
    if (kbps <= 0 || kbps > max_kbps)
        fail(tr("Invalid speed"));
    // Rounded, because a product just below a whole number would otherwise lose one bit per
    // second: 19.2 gives 19200.
    result_.network.bitrate = uint32_t(std::lround(kbps * 1000));
    expect_word("kbps");
    expect(';');
}

// milliseconds: number "ms"
double Parser::milliseconds()
{
    constexpr double one_day = 86'400'000;
    const double time = expect_real();
    if (time < 0 || time > one_day)
        fail(tr("Invalid time"));
    expect_word("ms");
    return time;
}

// node_entry: "Master" ":" name "," milliseconds "," milliseconds { "," tolerance } ";" | "Slaves" ":" reference_list
void Parser::node_entry()
{
    if (accept_word("Slaves")) {
        expect(':');
        // A master without slaves is allowed. It is handled here because reference_list() insists
        // on a name.
        if (accept(';'))
            return;
        for (Reference& slave : reference_list())
            result_.slave_names.push_back(std::move(slave.name));
        return;
    }
    expect_word("Master");
    expect(':');
    result_.network.master = expect_name();
    expect(',');
    result_.network.time_base_ms = milliseconds();
    expect(',');
    result_.network.jitter_ms = milliseconds();
    // The tolerance is not kept. skip_statement() takes the semicolon as well, hence the two
    // branches.
    if (accept(','))
        skip_statement();
    else
        expect(';');
}

// node_attributes: name "{" { node_attribute } "}"
void Parser::node_attributes()
{
    // Finds or creates the entry, which this section shares with the diagnostic addresses,
    // whichever comes first.
    Slave& slave = result_.slaves[expect_name()];
    expect('{');
    while (!accept('}'))
        node_attribute(slave);
    // Waits for the end of the block, since the attributes may come in any order. Address 0 counts
    // as not given.
    if (slave.properties.initial_nad == 0)
        slave.properties.initial_nad = slave.properties.configured_nad;
}

// node_attribute: name "=" value { "," value } ";" | "configurable_frames" "{" { name [ "=" message_id ] ";" } "}"
void Parser::node_attribute(Slave& slave)
{
    const std::string name = expect_name();
    if (name == "LIN_protocol") {
        slave.properties.protocol_version = version();
    } else if (name == "configured_NAD" || name == "initial_NAD") {
        expect('=');
        (name == "initial_NAD" ? slave.properties.initial_nad : slave.properties.configured_nad) = byte();
        // Takes the semicolon together with whatever stands before it.
        skip_statement();
    } else if (name == "product_id") {
        expect('=');
        slave.properties.supplier_id = word();
        expect(',');
        slave.properties.function_id = word();
        // Further values after the supplier and the function are passed over.
        skip_statement();
    } else if (name == "configurable_frames") {
        expect('{');
        while (!accept('}')) {
            // Braces guarantee evaluation from left to right, so the name is read before the
            // equals sign. Without a message identifier the entry holds 0.
            slave.frames.push_back({reference(), accept('=') ? word() : uint16_t{0}});
            expect(';');
        }
    } else {
        skip_statement();
    }
}

// diagnostic_address: name ":" byte ";"
void Parser::diagnostic_address()
{
    CANdbLinSlave& slave = result_.slaves[expect_name()].properties;
    expect(':');
    // The one address serves as both the initial and the configured one.
    slave.initial_nad = slave.configured_nad = byte();
    expect(';');
}

// signal: name ":" bit_length "," initial_value [ "," publisher { "," subscriber } ] ";"
void Parser::signal()
{
    // A name that is defined again reuses its entry: the later length and value replace the
    // earlier ones, and the subscribers add up.
    Signal& target = result_.signal_definitions[expect_name()];
    expect(':');
    target.bit_length = expect_unsigned(CANdbSignal::max_bit_length);
    if (target.bit_length == 0)
        fail(tr("A signal needs at least one bit"));
    expect(',');
    target.initial_value = initial_value();
    // The publisher is read but not kept; a message takes its transmitter from the frame.
    if (accept(','))
        expect_name();
    while (accept(','))
        target.subscribers.push_back(expect_name());
    expect(';');
}

// initial_value: integer | "{" byte { "," byte } "}"
uint64_t Parser::initial_value()
{
    // A negative number wraps around here and gets its sign back when the builder casts it to
    // int64_t.
    if (!accept('{'))
        return uint64_t(expect_integer());
    uint64_t value = 0;
    uint32_t count = 0;
    do {
        // The first byte is the lowest: { 0x12, 0x34 } gives 0x3412. The loop ends after eight
        // bytes, so the shift stays at 56 or less and a ninth byte fails at the closing brace.
        value |= uint64_t{byte()} << (8 * count++);
    } while (count < max_frame_length && accept(','));
    expect('}');
    return value;
}

uint32_t Parser::frame_id()
{
    // An identifier from 64 to 255 is kept as it stands, with a warning; a larger one is a syntax
    // error.
    const uint32_t id = byte();
    if (id > LIN_MAX_ID)
        io_.warning(line(), tr("Frame identifier %1 has more than six bits").arg(id));
    return id;
}

// frame: name ":" id [ "," publisher [ "," length ] ] "{" { signal_name "," start_bit ";" } "}"
void Parser::frame()
{
    // The reference stays valid because no other frame is added before this rule ends.
    Frame& target = result_.frames.emplace_back();
    target.name = expect_name();
    expect(':');
    target.id = frame_id();
    if (accept(','))
        target.publisher = expect_name();
    // A length can only follow a publisher. If it is missing, the field stays empty and the
    // builder derives the length from the identifier.
    if (accept(','))
        target.length = expect_unsigned(max_frame_length);
    expect('{');
    while (!accept('}')) {
        Reference name = reference();
        expect(',');
        // The last bit of eight bytes is 63, the highest start allowed. Whether the whole signal
        // fits shows only when the builder knows its length.
        target.contents.push_back({std::move(name), expect_unsigned(max_frame_length * 8 - 1)});
        expect(';');
    }
}

// sporadic_frame: name ":" reference_list
void Parser::sporadic_frame()
{
    FrameGroup& group = result_.frame_groups.emplace_back();
    group.name = expect_name();
    expect(':');
    group.frames = reference_list();
}

// event_triggered_frame: name ":" [ table_name "," ] id "," reference_list
void Parser::event_triggered_frame()
{
    FrameGroup& group = result_.frame_groups.emplace_back();
    group.name = expect_name();
    expect(':');
    // The first token decides: a number is already the identifier, anything else must be the name
    // of the collision table.
    if (!at_number()) {
        group.collision_table = expect_name();
        expect(',');
    }
    group.id = frame_id();
    expect(',');
    group.frames = reference_list();
}

// schedule_table: name "{" { slot } "}"
void Parser::schedule_table()
{
    ScheduleTable& table = result_.schedule_tables.emplace_back();
    table.name = expect_name();
    expect('{');
    while (!accept('}'))
        table.entries.push_back(slot());
}

// slot: name [ "{" argument { "," argument } "}" ] "delay" milliseconds ";"
Slot Parser::slot()
{
    Slot entry;
    entry.subject = reference();
    // The brace alone makes a command; its name is checked when the schedule is resolved.
    entry.is_command = accept('{');
    if (entry.is_command) {
        do {
            // Names come first: after one number, the rest must be numbers too. "{ Node, 1, 2 }"
            // gives one name and two numbers, while "{ 1, Node }" fails at the name.
            if (at_number() || !entry.numbers.empty())
                entry.numbers.push_back(word());
            else
                entry.names.push_back(expect_name());
        } while (accept(','));
        expect('}');
    }
    expect_word("delay");
    entry.delay_ms = milliseconds();
    expect(';');
    return entry;
}

// encoding: name "{" { encoding_value ";" } "}"
void Parser::encoding()
{
    Encoding& target = result_.encodings[expect_name()];
    expect('{');
    while (!accept('}')) {
        encoding_value(target);
        expect(';');
    }
}

// encoding_value: "logical_value" "," raw [ "," string ] | "bcd_value" | "ascii_value"
//               | "physical_value" "," minimum "," maximum "," factor "," offset [ "," string ]
void Parser::encoding_value(Encoding& target)
{
    if (accept_word("logical_value")) {
        expect(',');
        const int64_t raw = expect_integer();
        // A value without a text has nothing to describe and is dropped.
        if (accept(','))
            target.descriptions.push_back({raw, expect_string()});
    } else if (accept_word("physical_value")) {
        PhysicalRange& range = target.ranges.emplace_back();
        // The order of the pointers is the order of the numbers in the text.
        for (double* field : {&range.raw_minimum, &range.raw_maximum, &range.factor, &range.offset}) {
            expect(',');
            *field = expect_real();
        }
        // The unit stays empty if it is left out.
        if (accept(','))
            range.unit = expect_string();
    } else if (!accept_word("bcd_value") && !accept_word("ascii_value")) {
        fail_expecting(tr("Kind of value"));
    }
}

// representation: encoding_name ":" reference_list
void Parser::representation()
{
    const Reference encoding_name = reference();
    expect(':');
    // Each signal has one encoding, so a later line for the same signal replaces the earlier one.
    // The stored line is that of the encoding's name, for the warning if it is undefined.
    for (const Reference& user : reference_list())
        result_.encoding_of_signal[user.name] = encoding_name;
}

Reference Parser::reference()
{
    std::string name = expect_name();
    return {std::move(name), line()};
}

// reference_list: name { "," name } ";"
std::vector<Reference> Parser::reference_list()
{
    // Never returned empty, as a name is read before a comma is looked for. The builder and the
    // schedule rely on this when they take the front of a group's frames.
    std::vector<Reference> list;
    do {
        list.push_back(reference());
    } while (accept(','));
    expect(';');
    return list;
}

} // namespace

Description parse(std::string_view text, const CANdbFileIo& io)
{
    return Parser(text, io).file();
}

} // namespace ldf
