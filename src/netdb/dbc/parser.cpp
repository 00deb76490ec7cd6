#include "netdb/dbc/parser.h"

#include "base/utf8.h"
#include "netdb/cluster.h"
#include "netdb/dbc/keywords.h"
#include "netdb/dbc/standard_attributes.h"
#include "netdb/file_io.h"
#include "netdb/text_scanner.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>
#include <optional>
#include <ranges>
#include <set>

namespace dbc {
namespace {

/// Editors park the signals that belong to no message in a message with this identifier.
constexpr uint32_t unused_signals_id = 0xc0000000;
constexpr uint32_t max_start_bit = 0xfffff;
/// The bytes of text read between two reports of what was consumed: a dozen statements or so.
constexpr std::ptrdiff_t consumed_report_step = 1024;
/// About what a message takes of a file with its signals, their attributes and their value descriptions.
constexpr std::size_t file_bytes_per_message = 2048;

template <typename Item>
Item* find_named(std::vector<Item>& items, std::string_view name)
{
    const auto found = std::ranges::find(items, name, &Item::name);
    return found == items.end() ? nullptr : &*found;
}

/// The comment and the attributes of the object that a statement names; both null when there is no such object.
struct Annotations {
    std::string* comment = nullptr;
    CANdbAttributes* attributes = nullptr;

    template <typename Item>
    explicit Annotations(Item* item)
    {
        if (item) {
            comment = &item->comment;
            attributes = &item->attributes;
        }
    }
};

class Parser : private TextScanner {
    Q_DECLARE_TR_FUNCTIONS(DbcParser)

public:
    using Rule = void (Parser::*)();

    Parser(std::string_view text, CANdbCluster& cluster, const CANdbFileIo& io)
        : TextScanner(text), cluster_(cluster), io_(io)
    {
        messages_by_file_id_.reserve(text.size() / file_bytes_per_message);
        cluster_.reserve_messages(text.size() / file_bytes_per_message);
    }

    static Rule rule_for(std::string_view keyword);
    void file();
    /// The kinds of object for which a statement gave an attribute of the name that holds a long name.
    LongNameKinds long_name_kinds() const
    {
        LongNameKinds kinds{};
        for (size_t object = 0; object < kinds.size(); ++object)
            kinds[object] = attribute_names_.contains(long_name_attributes[object]);
        return kinds;
    }

private:
    void unknown_statement();
    void version();
    void new_symbols();
    void bit_timing();
    void nodes();
    void value_table();
    void message();
    std::unique_ptr<CANdbSignal> signal();
    void stray_signal() { fail(tr("Signal outside a message")); }
    void multiplex_indicator(CANdbSignal& target);
    void transmitters();
    void env_var();
    void env_var_data();
    void comment();
    void attribute_definition();
    void attribute_default();
    void attribute();
    void add_pending_attributes();
    void value_descriptions();
    void signal_value_type();
    void extended_multiplexing();

    bool at_next_statement() const { return at_line_start() && (at_end() || is_keyword(peek_word())); }
    void end_statement();
    void limits(double& minimum, double& maximum);
    void node_list(std::vector<std::string>& names);
    std::vector<CANdbValueDescription> description_list();
    CANdbAttributeValue attribute_value();
    Object object_keyword();
    Annotations object_reference();
    CANdbMessage* message_reference();
    CANdbSignal* signal_reference(const CANdbMessage* owner);
    CANdbSignal* find_signal(const CANdbMessage& owner, std::string_view name);
    template <typename Item>
    Item* reference_to(std::vector<Item>& items, std::string_view name);
    void warn(const QString& text) const { io_.warning(line(), text); }
    CANdbAttributeName attribute_name(std::string_view name);

    struct NameHash : std::hash<std::string_view> {
        using is_transparent = void;
    };

    CANdbCluster& cluster_;
    const CANdbFileIo& io_;
    std::unordered_map<uint32_t, CANdbMessage*> messages_by_file_id_;
    /// The entry that a statement referred to last; entries stay where they are as others are added.
    const std::pair<const uint32_t, CANdbMessage*>* last_reference_ = nullptr;
    std::set<std::string> unknown_keywords_;
    std::unordered_map<std::string, CANdbAttributeName, NameHash, std::equal_to<>> attribute_names_;
    std::array<std::optional<CANdbAttributeName>, 64> recent_attribute_names_;
    /// The attributes that statements in a row give one object, added together with one allocation.
    CANdbAttributes* pending_target_ = nullptr;
    std::vector<std::pair<CANdbAttributeName, CANdbAttributes::StoredValue>> pending_attributes_;
    /// The signal referred to last, from where the search for the next one begins.
    const CANdbMessage* last_owner_ = nullptr;
    size_t last_signal_index_ = 0;
    /// The raw values and texts of one description list, which point into the text or into `unescaped_descriptions_`.
    std::vector<std::pair<int64_t, std::string_view>> descriptions_;
    std::deque<std::string> unescaped_descriptions_;
    /// The names of one node list, which point into the text.
    std::vector<std::string_view> node_names_;
    /// The signals of one message, which it takes together once they are read.
    std::vector<std::unique_ptr<CANdbSignal>> signals_;
    std::string string_buffer_;
};

Parser::Rule Parser::rule_for(std::string_view keyword)
{
    // The most frequent first: a file is mostly attributes, signals and value descriptions.
    static constexpr std::pair<std::string_view, Rule> rules[] = {
        {"BA_", &Parser::attribute},
        {"SG_", &Parser::stray_signal},
        {"VAL_", &Parser::value_descriptions},
        {"BO_", &Parser::message},
        {"CM_", &Parser::comment},
        {"VAL_TABLE_", &Parser::value_table},
        {"BA_DEF_", &Parser::attribute_definition},
        {"BA_DEF_DEF_", &Parser::attribute_default},
        {"BO_TX_BU_", &Parser::transmitters},
        {"SIG_VALTYPE_", &Parser::signal_value_type},
        {"SG_MUL_VAL_", &Parser::extended_multiplexing},
        {"EV_", &Parser::env_var},
        {"ENVVAR_DATA_", &Parser::env_var_data},
        {"BU_", &Parser::nodes},
        {"VERSION", &Parser::version},
        {"NS_", &Parser::new_symbols},
        {"BS_", &Parser::bit_timing},
    };
    // Every keyword but one ends in an underscore, which few other words do.
    if (!keyword.ends_with('_') && keyword != "VERSION")
        return nullptr;
    const auto found = std::ranges::find(rules, keyword, &std::pair<std::string_view, Rule>::first);
    return found == std::end(rules) ? nullptr : found->second;
}

// file: statement { statement }
void Parser::file()
{
    const char* reported = position();
    do {
        // Nothing refers into the statements before this one. Saying so after each few of them is often enough for the
        // text's pages to go and the heap's to come in large steps.
        if (position() - reported >= consumed_report_step) {
            reported = position();
            io_.text_consumed(reported);
        }
        const std::string_view keyword = peek_word();
        const Rule rule = rule_for(keyword);
        // Another statement might add an object and so move those that attributes wait for.
        if (rule != &Parser::attribute)
            add_pending_attributes();
        if (rule) {
            skip_word(keyword);
            (this->*rule)();
        } else if (!accept(';')) {
            unknown_statement();
        }
    } while (!at_end());
    add_pending_attributes();
}

// Any other word in capitals begins a statement that runs to its semicolon.
void Parser::unknown_statement()
{
    const std::string_view word = peek_word();
    if (word.empty() || word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") != std::string_view::npos)
        fail_expecting(tr("Keyword"));
    skip_token();
    if (unknown_keywords_.emplace(word).second)
        warn(tr("Statements of the kind '%1' are ignored").arg(from_utf8(word)));
    while (!at_next_statement() && !accept(';'))
        skip_token();
}

// Hand-edited files often lack a semicolon; that does no harm where the next line begins a statement.
void Parser::end_statement()
{
    if (!accept(';') && (at_end() || !at_next_statement()))
        expect(';');
}

// version: "VERSION" string
void Parser::version()
{
    cluster_.version = expect_string();
}

// new_symbols: "NS_" ":" { keyword }, on the same line or each alone on its own
void Parser::new_symbols()
{
    expect(':');
    while (!peek_word().empty()) {
        TextScanner ahead = *this;
        ahead.skip_token();
        if (ahead.at(':') || (at_line_start() && !ahead.at_line_start()))
            break;
        skip_token();
    }
}

// bit_timing: "BS_" ":" [ integer ":" integer "," integer ]; the format has given it up
void Parser::bit_timing()
{
    expect(':');
    while (!at_line_start())
        skip_token();
}

// nodes: "BU_" ":" { name }
void Parser::nodes()
{
    expect(':');
    // The list may go on over several lines. Keywords, the unknown ones too, end in an underscore.
    while (!at_next_statement() && !(at_line_start() && peek_word().ends_with('_')) && !accept(';')) {
        if (std::string name = expect_name(); name != no_node)
            cluster_.nodes.emplace_back().name = std::move(name);
        accept(',');
    }
}

// value_table: "VAL_TABLE_" name description_list
void Parser::value_table()
{
    std::string name = expect_name();
    cluster_.value_tables.push_back({std::move(name), description_list()});
}

// description_list: { integer string } ";"
std::vector<CANdbValueDescription> Parser::description_list()
{
    descriptions_.clear();
    unescaped_descriptions_.clear();
    while (at_number()) {
        const int64_t raw = expect_integer();
        std::string_view text = expect_string(string_buffer_);
        // A text with an escaped quote is in the buffer, which the next one takes.
        if (text.data() == string_buffer_.data())
            text = unescaped_descriptions_.emplace_back(text);
        descriptions_.emplace_back(raw, text);
    }
    end_statement();
    // Each text is copied once, into a list of just the length it needs.
    std::vector<CANdbValueDescription> list;
    list.reserve(descriptions_.size());
    for (const auto& [raw, text] : descriptions_)
        list.push_back({raw, std::string(text)});
    return list;
}

// message: "BO_" id name ":" length [ node ] { "SG_" signal }
void Parser::message()
{
    auto parsed = std::make_unique<CANdbMessage>();
    const uint32_t file_id = expect_unsigned();
    parsed->id = file_id & extended_id_mask;
    parsed->extended = file_id > max_standard_id;
    parsed->set_name(expect_name());
    expect(':');
    parsed->length = expect_unsigned();
    if (parsed->length > CANDB_MAX_MESSAGE_LENGTH) {
        parsed->length = CANDB_MAX_MESSAGE_LENGTH;
        warn(tr("Message '%1' is cut to %2 bytes").arg(from_utf8(parsed->name())).arg(parsed->length));
    }
    node_list(parsed->transmitters);
    if (!messages_by_file_id_.try_emplace(file_id, file_id == unused_signals_id ? nullptr : parsed.get()).second)
        warn(tr("Message '%1' has the identifier of an earlier message").arg(from_utf8(parsed->name())));

    signals_.clear();
    while (accept_word("SG_")) {
        if (std::unique_ptr<CANdbSignal> parsed_signal = signal())
            signals_.push_back(std::move(parsed_signal));
    }
    parsed->reserve_signals(signals_.size());
    for (std::unique_ptr<CANdbSignal>& parsed_signal : signals_)
        parsed->add_signal(std::move(parsed_signal));
    if (file_id != unused_signals_id)
        cluster_.add_message(std::move(parsed));
}

// signal: name [ multiplex_indicator ] ":" start "|" length "@" ( "0" | "1" ) ( "+" | "-" )
//         "(" factor "," offset ")" limits unit node_list
std::unique_ptr<CANdbSignal> Parser::signal()
{
    auto parsed = std::make_unique<CANdbSignal>();
    parsed->set_name(expect_name());
    if (!at(':'))
        multiplex_indicator(*parsed);
    expect(':');
    parsed->start_bit = expect_unsigned(max_start_bit);
    expect('|');
    parsed->bit_length = expect_unsigned();
    expect('@');
    parsed->motorola = expect_unsigned(1) == 0;
    const bool is_signed = accept('-');
    if (!is_signed)
        expect('+');
    parsed->value_type = is_signed ? CANdbValueType::signed_int : CANdbValueType::unsigned_int;
    expect('(');
    parsed->factor = expect_real();
    expect(',');
    parsed->offset = expect_real();
    expect(')');
    limits(parsed->minimum, parsed->maximum);
    parsed->unit = expect_string(string_buffer_);
    node_list(parsed->receivers);

    if (parsed->bit_length == 0 || parsed->bit_length > CANdbSignal::max_bit_length) {
        warn(tr("Signal '%1' of %2 bits is ignored").arg(from_utf8(parsed->name())).arg(parsed->bit_length));
        return nullptr;
    }
    if (parsed->motorola)
        parsed->start_bit = uint32_t(motorola_lsb(parsed->start_bit, parsed->bit_length));
    parsed->update_conversion_kind();
    return parsed;
}

// multiplex_indicator: "M" | "m" digits [ "M" ], as one word
void Parser::multiplex_indicator(CANdbSignal& target)
{
    std::string_view word = peek_word();
    target.is_multiplexor = word.ends_with('M') || word == "m";
    if (target.is_multiplexor)
        word.remove_suffix(1);
    if (word.starts_with('m')) {
        const auto [end, status] = std::from_chars(word.begin() + 1, word.end(), target.multiplex_value);
        if (status != std::errc() || end != word.end())
            fail_expecting(tr("Multiplex value"));
    } else if (!word.empty() || !target.is_multiplexor) {
        fail_expecting("':'");
    }
    skip_token();
}

// limits: "[" minimum "|" maximum "]"
void Parser::limits(double& minimum, double& maximum)
{
    expect('[');
    minimum = expect_real();
    expect('|');
    maximum = expect_real();
    expect(']');
}

// node_list: { name [ "," ] }, to the end of the line unless a comma continues it
void Parser::node_list(std::vector<std::string>& names)
{
    // Gathered first, so that the list grows once
    node_names_.clear();
    bool continued = false;
    while (!at(';') && (continued || !at_line_start()) && !at_next_statement()) {
        const std::string_view name = expect_name_view();
        if (name != no_node && std::ranges::find(names, name) == names.end() &&
            std::ranges::find(node_names_, name) == node_names_.end())
            node_names_.push_back(name);
        continued = accept(',');
    }
    names.reserve(names.size() + node_names_.size());
    names.insert(names.end(), node_names_.begin(), node_names_.end());
}

// transmitters: "BO_TX_BU_" id ":" node_list ";"
void Parser::transmitters()
{
    CANdbMessage* target = message_reference();
    expect(':');
    std::vector<std::string> ignored;
    node_list(target ? target->transmitters : ignored);
    end_statement();
}

// env_var: "EV_" name ":" type limits unit initial_value id access node_list ";"
void Parser::env_var()
{
    CANdbEnvVar& variable = cluster_.env_vars.emplace_back();
    variable.name = expect_name();
    expect(':');
    variable.type = CANdbEnvVar::Type(expect_unsigned(uint32_t(CANdbEnvVar::Type::text)));
    limits(variable.minimum, variable.maximum);
    variable.unit = expect_string();
    variable.initial_value = expect_real();
    variable.id = expect_unsigned();

    const std::string_view access = peek_word();
    if (!access.starts_with(access_prefix))
        fail_expecting(tr("Access type"));
    uint32_t flags = 0;
    std::from_chars(access.begin() + access_prefix.size(), access.end(), flags, 16);
    skip_token();
    variable.access = flags & ~access_text_flag;
    if (flags & access_text_flag)
        variable.type = CANdbEnvVar::Type::text;
    node_list(variable.access_nodes);
    end_statement();
}

// env_var_data: "ENVVAR_DATA_" name ":" size ";"
void Parser::env_var_data()
{
    CANdbEnvVar* variable = reference_to(cluster_.env_vars, expect_name_view());
    expect(':');
    const uint32_t size = expect_unsigned();
    if (variable)
        variable->data_size = size;
    end_statement();
}

// comment: "CM_" object_reference string ";"
void Parser::comment()
{
    const Annotations target = object_reference();
    const std::string_view text = expect_string(string_buffer_);
    if (target.comment)
        *target.comment = text;
    end_statement();
}

// attribute_definition: "BA_DEF_" object_keyword string
//                       ( ( "INT" | "HEX" | "FLOAT" ) minimum maximum | "STRING" | "ENUM" { string [ "," ] } ) ";"
void Parser::attribute_definition()
{
    CANdbAttributeDefinition& definition = cluster_.attribute_definitions.emplace_back();
    definition.object = object_keyword();
    definition.name = expect_string();
    const auto type = std::ranges::find(type_keywords, peek_word());
    if (type == type_keywords.end())
        fail_expecting(tr("Attribute type"));
    skip_token();
    definition.type = CANdbAttributeDefinition::Type(type - type_keywords.begin());

    if (definition.type == CANdbAttributeDefinition::Type::enumeration) {
        while (at('"')) {
            definition.labels.push_back(expect_string());
            accept(',');
        }
    } else if (definition.type != CANdbAttributeDefinition::Type::text && at_number()) {
        definition.minimum = expect_real();
        definition.maximum = expect_real();
    }
    end_statement();
}

// attribute_default: "BA_DEF_DEF_" string attribute_value ";"
void Parser::attribute_default()
{
    const std::string_view name = expect_string(string_buffer_);
    CANdbAttributeValue value = attribute_value();
    // It may belong to a definition of a kind that was passed over.
    if (CANdbAttributeDefinition* definition = find_named(cluster_.attribute_definitions, name))
        definition->default_value = std::move(value);
    end_statement();
}

// attribute: "BA_" string object_reference attribute_value ";"
void Parser::attribute()
{
    const std::string_view name = expect_string(string_buffer_);
    // A name from the buffer is interned before the buffer serves again.
    CANdbAttributeName interned = attribute_name(name);
    const Annotations target = object_reference();
    CANdbAttributes::StoredValue value;
    if (at('"')) {
        const std::string_view text = expect_string(string_buffer_);
        value = QByteArray(text.data(), qsizetype(text.size()));
    } else {
        value = expect_real();
    }
    end_statement();
    if (!target.attributes)
        return;
    if (target.attributes != pending_target_)
        add_pending_attributes();
    pending_target_ = target.attributes;
    pending_attributes_.emplace_back(std::move(interned), std::move(value));
}

void Parser::add_pending_attributes()
{
    if (pending_target_)
        pending_target_->insert_or_assign_all(pending_attributes_);
    pending_target_ = nullptr;
    pending_attributes_.clear();
}

/// Thousands of objects have attributes of a few names, which a small cache in front of the map mostly tells apart by
/// their length and a few of their characters.
CANdbAttributeName Parser::attribute_name(std::string_view name)
{
    const auto character = [name](size_t index) { return index < name.size() ? size_t(uint8_t(name[index])) : 0; };
    const size_t slot =
        (name.size() * 131 + character(3) * 31 + character(name.size() / 2) * 7 + character(name.size() - 1)) %
        recent_attribute_names_.size();
    std::optional<CANdbAttributeName>& recent = recent_attribute_names_[slot];
    if (recent && recent->text() == name)
        return *recent;
    auto known = attribute_names_.find(name);
    if (known == attribute_names_.end())
        known = attribute_names_.emplace(std::string(name), CANdbAttributeName(name)).first;
    recent = known->second;
    return known->second;
}

// attribute_value: string | number
CANdbAttributeValue Parser::attribute_value()
{
    if (at('"'))
        return expect_string();
    return expect_real();
}

// value_descriptions: "VAL_" ( id signal_name | env_var_name ) description_list
void Parser::value_descriptions()
{
    std::vector<CANdbValueDescription>* target = nullptr;
    if (!at_number()) {
        if (CANdbEnvVar* variable = reference_to(cluster_.env_vars, expect_name_view()))
            target = &variable->value_descriptions;
    } else if (CANdbSignal* described = signal_reference(message_reference())) {
        target = &described->value_descriptions;
    }
    std::vector<CANdbValueDescription> entries = description_list();
    if (target)
        *target = std::move(entries);
}

// signal_value_type: "SIG_VALTYPE_" id signal_name [ ":" ] code ";"
void Parser::signal_value_type()
{
    CANdbSignal* target = signal_reference(message_reference());
    accept(':');
    const uint32_t code = expect_unsigned();
    if (target && code != 0) {
        if (code == float32_code && target->bit_length == 32)
            target->value_type = CANdbValueType::float32;
        else if (code == float64_code && target->bit_length == 64)
            target->value_type = CANdbValueType::float64;
        else
            warn(tr("Value type %1 does not fit the length of signal '%2'").arg(code).arg(from_utf8(target->name())));
        target->update_conversion_kind();
    }
    end_statement();
}

// extended_multiplexing: "SG_MUL_VAL_" id signal_name multiplexor_name { first "-" last [ "," ] } ";"
void Parser::extended_multiplexing()
{
    const CANdbMessage* owner = message_reference();
    CANdbSignal* target = signal_reference(owner);
    const CANdbSignal* multiplexor = signal_reference(owner);
    std::vector<CANdbMultiplexRange> ranges;
    while (at_number()) {
        const auto first = uint64_t(expect_integer());
        expect('-');
        ranges.push_back({first, uint64_t(expect_integer())});
        accept(',');
    }
    if (target && multiplexor) {
        target->extended_multiplexor = multiplexor;
        target->multiplex_ranges.insert(target->multiplex_ranges.end(), ranges.begin(), ranges.end());
    }
    end_statement();
}

// object_keyword: [ "BU_" | "BO_" | "SG_" | "EV_" ]
Object Parser::object_keyword()
{
    // Most statements that take one name an object, and each keyword is two letters and an underscore.
    static_assert(std::ranges::all_of(object_keywords | std::views::drop(1), [](std::string_view keyword) {
        return keyword.size() == 3 && keyword[2] == '_';
    }));
    const std::string_view word = peek(3);
    if (word.size() != 3 || word[2] != '_' || !word_ends_after(3))
        return Object::cluster;
    for (const Object object : {Object::node, Object::message, Object::signal, Object::env_var}) {
        const std::string_view keyword = object_keywords[size_t(object)];
        if (word[0] == keyword[0] && word[1] == keyword[1]) {
            skip_word(word);
            return object;
        }
    }
    return Object::cluster;
}

// object_reference: [ "BU_" name | "BO_" id | "SG_" id name | "EV_" name ]
Annotations Parser::object_reference()
{
    switch (object_keyword()) {
    case Object::node: return Annotations(reference_to(cluster_.nodes, expect_name_view()));
    case Object::message: return Annotations(message_reference());
    case Object::signal: return Annotations(signal_reference(message_reference()));
    case Object::env_var: return Annotations(reference_to(cluster_.env_vars, expect_name_view()));
    case Object::cluster: break;
    }
    return Annotations(&cluster_);
}

// Statements about a message and its signals mostly come one after the other.
CANdbMessage* Parser::message_reference()
{
    const uint32_t file_id = expect_unsigned();
    if (last_reference_ && file_id == last_reference_->first)
        return last_reference_->second;
    if (const auto found = messages_by_file_id_.find(file_id); found != messages_by_file_id_.end()) {
        last_reference_ = &*found;
        return found->second;
    }
    warn(tr("Message %1 is not defined").arg(file_id));
    return nullptr;
}

CANdbSignal* Parser::signal_reference(const CANdbMessage* owner)
{
    const std::string_view name = expect_name_view();
    CANdbSignal* found = owner ? find_signal(*owner, name) : nullptr;
    if (owner && !found)
        warn(tr("Message '%1' has no signal '%2'").arg(from_utf8(owner->name()), from_utf8(name)));
    return found;
}

// The statements about signals mostly name one signal several times, then the next one of its message.
CANdbSignal* Parser::find_signal(const CANdbMessage& owner, std::string_view name)
{
    const auto& list = owner.signal_list();
    const size_t start = &owner == last_owner_ ? last_signal_index_ : 0;
    for (size_t step = 0; step < list.size(); ++step) {
        const size_t index = (start + step) % list.size();
        if (list[index]->name() == name) {
            last_owner_ = &owner;
            last_signal_index_ = index;
            return list[index].get();
        }
    }
    return nullptr;
}

template <typename Item>
Item* Parser::reference_to(std::vector<Item>& items, std::string_view name)
{
    Item* found = find_named(items, name);
    if (!found)
        warn(tr("'%1' is not defined").arg(from_utf8(name)));
    return found;
}

} // namespace

bool is_keyword(std::string_view word)
{
    return Parser::rule_for(word) != nullptr;
}

void parse(std::string_view text, CANdbCluster& cluster, const CANdbFileIo& io)
{
    Parser parser(text, cluster, io);
    parser.file();
    apply_standard_attributes(cluster, parser.long_name_kinds());
}

} // namespace dbc
