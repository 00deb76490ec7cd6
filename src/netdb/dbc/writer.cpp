#include "netdb/dbc/writer.h"

#include "base/utf8.h"
#include "netdb/cluster.h"
#include "netdb/dbc/keywords.h"
#include "netdb/dbc/name_scope.h"
#include "netdb/file_io.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

namespace dbc {
namespace {

constexpr std::string_view new_symbols[] = {"CM_",          "BA_DEF_",    "BA_",          "VAL_",      "BA_DEF_DEF_",
                                            "ENVVAR_DATA_", "VAL_TABLE_", "SIG_VALTYPE_", "BO_TX_BU_", "SG_MUL_VAL_"};

/// Appends the pieces and a line end.
template <typename... Pieces>
void add_line(std::string& section, const Pieces&... pieces)
{
    ((section += pieces), ...);
    section += '\n';
}

/// The shortest text that reads back as the same value. Whole numbers get no exponent, which integer fields forbid.
std::string number(double value)
{
    constexpr double largest = std::numeric_limits<double>::max();
    value = std::isnan(value) ? 0 : std::clamp(value, -largest, largest);
    const bool is_whole = value == std::trunc(value) && std::abs(value) <= 0x1p64;
    std::array<char, 32> text;
    const auto format = is_whole ? std::chars_format::fixed : std::chars_format::general;
    return {text.begin(), std::to_chars(text.begin(), text.end(), value, format).ptr};
}

/// The reverse of `TextScanner::expect_string`.
std::string in_quotes(std::string_view text)
{
    std::string result = "\"";
    size_t backslashes = 0;
    for (const char c : text) {
        if (c == '"')
            result.append(backslashes + 1, '\\');
        backslashes = c == '\\' ? backslashes + 1 : 0;
        result += c;
    }
    return result.append(backslashes, '\\') + '"';
}

std::string value_text(const CANdbAttributeValue& value)
{
    const auto* text = std::get_if<std::string>(&value);
    return text ? in_quotes(*text) : number(std::get<double>(value));
}

template <typename Items, typename Format>
std::string comma_list(const Items& items, Format format)
{
    std::string list;
    for (const auto& item : items)
        list += (list.empty() ? "" : ",") + format(item);
    return list;
}

std::string limits(double minimum, double maximum)
{
    return '[' + number(minimum) + '|' + number(maximum) + ']';
}

std::string description_list(const std::vector<CANdbValueDescription>& entries)
{
    std::string list;
    for (const CANdbValueDescription& entry : entries)
        list += ' ' + std::to_string(entry.raw) + ' ' + in_quotes(entry.text);
    return list + " ;";
}

std::string multiplex_indicator(const CANdbSignal& signal)
{
    std::string indicator = signal.multiplex_value >= 0 ? 'm' + std::to_string(signal.multiplex_value) : "";
    if (signal.is_multiplexor)
        indicator += 'M';
    return indicator.empty() ? indicator : ' ' + indicator;
}

int64_t file_start_bit(const CANdbSignal& signal)
{
    return signal.motorola ? motorola_msb(signal.start_bit, signal.bit_length) : signal.start_bit;
}

bool can_be_written(const CANdbSignal& signal)
{
    return signal.bit_length > 0 && signal.bit_length <= CANdbSignal::max_bit_length && file_start_bit(signal) >= 0;
}

/// Walks the cluster once and files each statement under its section, since the format fixes their order.
class Writer {
    Q_DECLARE_TR_FUNCTIONS(DbcWriter)

public:
    Writer(const CANdbCluster& cluster, const CANdbFileIo& io) : cluster_(cluster), io_(io) {}

    std::string file();

private:
    using SignalNames = std::unordered_map<const CANdbSignal*, std::string>;

    std::string header();
    void message(const CANdbMessage& message);
    void signal(const CANdbSignal& signal, const std::string& id, const std::string& name);
    void extended_multiplexing(const CANdbSignal& signal, const std::string& id, const SignalNames& names);
    void env_var(const CANdbEnvVar& variable);
    void attribute_definition(const CANdbAttributeDefinition& definition);
    void annotations(const std::string& reference, const std::string& comment, const CANdbAttributes& attributes);
    void long_name(Object object, const std::string& reference, const std::string& name, const std::string& identifier);
    const std::string& node_identifier(const std::string& name);
    std::string node_list(std::span<const std::string> names);

    const CANdbCluster& cluster_;
    const CANdbFileIo& io_;
    NameScope node_scope_;
    NameScope message_scope_;
    NameScope env_var_scope_;
    std::unordered_map<std::string, std::string> node_identifiers_;
    std::set<Object> objects_with_long_names_;

    std::string messages_;
    std::string transmitters_;
    std::string env_vars_;
    std::string env_var_data_;
    std::string comments_;
    std::string definitions_;
    std::string defaults_;
    std::string attributes_;
    std::string descriptions_;
    std::string value_types_;
    std::string multiplexing_;
};

std::string Writer::file()
{
    annotations("", cluster_.comment, cluster_.attributes);
    std::string text = header();
    for (const auto& entry : cluster_.messages())
        message(*entry);
    for (const CANdbEnvVar& variable : cluster_.env_vars)
        env_var(variable);
    for (const CANdbAttributeDefinition& definition : cluster_.attribute_definitions)
        attribute_definition(definition);
    for (const Object object : objects_with_long_names_) {
        CANdbAttributeDefinition definition;
        definition.name = long_name_attributes[size_t(object)];
        definition.object = object;
        definition.default_value = std::string();
        attribute_definition(definition);
    }

    for (const std::string* section :
         {&messages_, &transmitters_, &env_vars_, &env_var_data_, &comments_, &definitions_, &defaults_, &attributes_,
          &descriptions_, &value_types_, &multiplexing_}) {
        if (!section->empty())
            add_line(text, *section);
    }
    return text;
}

std::string Writer::header()
{
    std::string text = "VERSION " + in_quotes(cluster_.version) + "\n\nNS_ :\n";
    for (const std::string_view symbol : new_symbols)
        add_line(text, '\t', symbol);

    text += "\nBS_:\n\nBU_:";
    for (const CANdbNode& node : cluster_.nodes) {
        const std::string& identifier = node_identifier(node.name);
        const std::string reference = "BU_ " + identifier + ' ';
        text += ' ' + identifier;
        annotations(reference, node.comment, node.attributes);
        long_name(Object::node, reference, node.name, identifier);
    }
    text += '\n';

    NameScope table_scope;
    for (const CANdbValueTable& table : cluster_.value_tables)
        add_line(text, "VAL_TABLE_ ", table_scope.identifier_for(table.name), description_list(table.entries));
    return text + '\n';
}

void Writer::message(const CANdbMessage& message)
{
    // Other tools refuse a standard identifier of more than 11 bits.
    const std::string id =
        std::to_string(message.key() > max_standard_id ? message.id | CANDB_KEY_EXTENDED : message.id);
    const std::string name = message_scope_.identifier_for(message.name());
    const std::span<const std::string> senders = message.transmitters;
    add_line(messages_, "BO_ ", id, ' ', name, ": ", std::to_string(message.length), ' ',
             node_list(senders.first(senders.empty() ? 0 : 1)));
    if (senders.size() > 1)
        add_line(transmitters_, "BO_TX_BU_ ", id, " : ", node_list(senders), ';');
    const std::string reference = "BO_ " + id + ' ';
    annotations(reference, message.comment, message.attributes);
    long_name(Object::message, reference, message.name(), name);

    NameScope scope;
    SignalNames names;
    for (const auto& entry : message.signal_list()) {
        if (can_be_written(*entry))
            signal(*entry, id, names[entry.get()] = scope.identifier_for(entry->name()));
        else
            io_.warning(0, tr("Signal '%1' has no valid position and is left out").arg(from_utf8(entry->name())));
    }
    for (const auto& entry : message.signal_list())
        extended_multiplexing(*entry, id, names);
    messages_ += '\n';
}

void Writer::signal(const CANdbSignal& signal, const std::string& id, const std::string& name)
{
    const bool is_signed = signal.value_type == CANdbValueType::signed_int || signal.is_real();
    add_line(messages_, " SG_ ", name, multiplex_indicator(signal), " : ", std::to_string(file_start_bit(signal)), '|',
             std::to_string(signal.bit_length), signal.motorola ? "@0" : "@1", is_signed ? "- (" : "+ (",
             number(signal.factor), ',', number(signal.offset), ") ", limits(signal.minimum, signal.maximum), ' ',
             in_quotes(signal.unit), ' ', node_list(signal.receivers));

    const std::string place = id + ' ' + name;
    annotations("SG_ " + place + ' ', signal.comment, signal.attributes);
    long_name(Object::signal, "SG_ " + place + ' ', signal.name(), name);
    if (!signal.value_descriptions.empty())
        add_line(descriptions_, "VAL_ ", place, description_list(signal.value_descriptions));
    if (signal.is_real()) {
        const uint32_t code = signal.value_type == CANdbValueType::float32 ? float32_code : float64_code;
        add_line(value_types_, "SIG_VALTYPE_ ", place, " : ", std::to_string(code), ';');
    }
}

void Writer::extended_multiplexing(const CANdbSignal& signal, const std::string& id, const SignalNames& names)
{
    if (!names.contains(&signal) || !names.contains(signal.extended_multiplexor))
        return;
    std::vector<CANdbMultiplexRange> ranges = signal.multiplex_ranges;
    if (ranges.empty())
        ranges.push_back({uint64_t(signal.multiplex_value), uint64_t(signal.multiplex_value)});
    const auto range_text = [](const CANdbMultiplexRange& range) {
        return ' ' + std::to_string(range.first) + '-' + std::to_string(range.last);
    };
    add_line(multiplexing_, "SG_MUL_VAL_ ", id, ' ', names.at(&signal), ' ', names.at(signal.extended_multiplexor),
             comma_list(ranges, range_text), ';');
}

void Writer::env_var(const CANdbEnvVar& variable)
{
    const std::string name = env_var_scope_.identifier_for(variable.name);
    const uint32_t access = variable.access | (variable.type == CANdbEnvVar::Type::text ? access_text_flag : 0);
    add_line(env_vars_, "EV_ ", name, ": ", std::to_string(int(variable.type)), ' ',
             limits(variable.minimum, variable.maximum), ' ', in_quotes(variable.unit), ' ',
             number(variable.initial_value), ' ', std::to_string(variable.id), ' ', access_prefix,
             QString::number(access, 16).toStdString(), ' ', node_list(variable.access_nodes), ';');
    if (variable.data_size)
        add_line(env_var_data_, "ENVVAR_DATA_ ", name, ": ", std::to_string(*variable.data_size), ';');
    if (!variable.value_descriptions.empty())
        add_line(descriptions_, "VAL_ ", name, description_list(variable.value_descriptions));
    const std::string reference = "EV_ " + name + ' ';
    annotations(reference, variable.comment, variable.attributes);
    long_name(Object::env_var, reference, variable.name, name);
}

void Writer::attribute_definition(const CANdbAttributeDefinition& definition)
{
    std::string range;
    if (definition.type == CANdbAttributeDefinition::Type::enumeration)
        range = comma_list(definition.labels, in_quotes);
    else if (definition.type != CANdbAttributeDefinition::Type::text)
        range = number(definition.minimum) + ' ' + number(definition.maximum);
    add_line(definitions_, "BA_DEF_ ", object_keywords[size_t(definition.object)], ' ', in_quotes(definition.name), ' ',
             type_keywords[size_t(definition.type)], ' ', range, ';');
    if (definition.default_value)
        add_line(defaults_, "BA_DEF_DEF_ ", in_quotes(definition.name), ' ', value_text(*definition.default_value),
                 ';');
}

void Writer::annotations(const std::string& reference, const std::string& comment, const CANdbAttributes& attributes)
{
    if (!comment.empty())
        add_line(comments_, "CM_ ", reference, in_quotes(comment), ';');
    for (const CANdbAttributes::Entry& entry : attributes)
        add_line(attributes_, "BA_ ", in_quotes(entry.name.text()), ' ', reference, value_text(entry.value()), ';');
}

void Writer::long_name(Object object, const std::string& reference, const std::string& name,
                       const std::string& identifier)
{
    if (name == identifier || name.empty())
        return;
    objects_with_long_names_.insert(object);
    add_line(attributes_, "BA_ ", in_quotes(long_name_attributes[size_t(object)]), ' ', reference, in_quotes(name),
             ';');
}

const std::string& Writer::node_identifier(const std::string& name)
{
    const auto [entry, is_new] = node_identifiers_.try_emplace(name);
    if (is_new)
        entry->second = node_scope_.identifier_for(name);
    return entry->second;
}

std::string Writer::node_list(std::span<const std::string> names)
{
    if (names.empty())
        return std::string(no_node);
    return comma_list(names, [this](const std::string& name) { return node_identifier(name); });
}

} // namespace

std::string write(const CANdbCluster& cluster, const CANdbFileIo& io)
{
    return Writer(cluster, io).file();
}

} // namespace dbc
