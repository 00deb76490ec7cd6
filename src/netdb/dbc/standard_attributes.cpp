#include "netdb/dbc/standard_attributes.h"

#include "netdb/cluster.h"
#include "netdb/dbc/keywords.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

namespace dbc {
namespace {

/// Reads one attribute as text: an object's own value or else the default, and of an enumeration the label.
class TextAttribute {
public:
    TextAttribute(const CANdbCluster& cluster, std::string_view name) : name_(name)
    {
        const auto found = std::ranges::find(cluster.attribute_definitions, name, &CANdbAttributeDefinition::name);
        if (found != cluster.attribute_definitions.end())
            definition_ = &*found;
    }

    std::string_view of(const CANdbAttributes& attributes) const
    {
        if (const CANdbAttributes::Entry* own = attributes.find(name_)) {
            if (const QByteArray* text = own->text())
                return {text->constData(), std::size_t(text->size())};
            return label(*own->number());
        }
        if (!definition_ || !definition_->default_value)
            return {};
        if (const auto* text = std::get_if<std::string>(&*definition_->default_value))
            return *text;
        return label(std::get<double>(*definition_->default_value));
    }

private:
    std::string_view label(double index) const
    {
        if (!definition_ || index < 0 || index >= double(definition_->labels.size()))
            return {};
        return definition_->labels[size_t(index)];
    }

    std::string_view name_;
    const CANdbAttributeDefinition* definition_ = nullptr;
};

/// True when a message became one of parameter groups, which the index holds under more keys.
bool mark_frame_formats(CANdbCluster& cluster)
{
    bool parameter_groups = false;
    constexpr uint32_t max_classic_length = 8;
    const std::string_view protocol = TextAttribute(cluster, "ProtocolType").of(cluster.attributes);
    const bool is_iso11783 = protocol == "ISO11783" || protocol == "NMEA2000";
    const bool uses_parameter_groups = is_iso11783 || protocol == "J1939";

    const TextAttribute frame_format(cluster, "VFrameFormat");
    for (const auto& message : cluster.messages()) {
        const std::string_view format = frame_format.of(message->attributes);
        if (message->extended && (format.empty() ? uses_parameter_groups : format.starts_with("J1939"))) {
            message->frame_kind = is_iso11783 ? CANdbFrameKind::iso11783 : CANdbFrameKind::j1939;
            parameter_groups = true;
        }
        message->can_fd = format.ends_with("_FD") || (!message->is_j1939() && message->length > max_classic_length);
    }
    return parameter_groups;
}

/// Removes the long name from the attributes and returns it; nothing when there is none or it is empty.
std::optional<std::string> take_long_name(CANdbAttributes& attributes, Object object)
{
    if (attributes.empty())
        return std::nullopt;
    const auto value = attributes.take(long_name_attributes[size_t(object)]);
    if (!value)
        return std::nullopt;
    const auto* text = std::get_if<std::string>(&*value);
    if (!text || text->empty())
        return std::nullopt;
    return *text;
}

/// True when a message was renamed.
bool restore_long_names(CANdbCluster& cluster, const LongNameKinds& long_names)
{
    bool renamed = false;
    std::unordered_map<std::string, std::string> node_names;
    for (CANdbNode& node : cluster.nodes) {
        std::optional<std::string> name = take_long_name(node.attributes, Object::node);
        if (name && *name != node.name) {
            std::string short_name = std::exchange(node.name, *name);
            node_names[std::move(short_name)] = std::move(*name);
        }
    }
    const auto rename_nodes = [&node_names](std::vector<std::string>& names) {
        if (node_names.empty())
            return;
        for (std::string& name : names) {
            if (const auto found = node_names.find(name); found != node_names.end())
                name = found->second;
        }
    };

    // Most files name their messages and signals in full, and a large one has tens of thousands of them to pass over.
    const bool messages_change = long_names[size_t(Object::message)] || !node_names.empty();
    const bool signals_change = long_names[size_t(Object::signal)] || !node_names.empty();
    for (const auto& message : cluster.messages()) {
        if (!messages_change && !signals_change)
            break;
        if (std::optional<std::string> name = take_long_name(message->attributes, Object::message)) {
            message->set_name(std::move(*name));
            renamed = true;
        }
        rename_nodes(message->transmitters);
        if (!signals_change)
            continue;
        for (const auto& signal : message->signal_list()) {
            if (std::optional<std::string> name = take_long_name(signal->attributes, Object::signal))
                signal->set_name(std::move(*name));
            rename_nodes(signal->receivers);
        }
    }
    for (CANdbEnvVar& variable : cluster.env_vars) {
        if (std::optional<std::string> name = take_long_name(variable.attributes, Object::env_var))
            variable.name = std::move(*name);
        rename_nodes(variable.access_nodes);
    }
    std::erase_if(cluster.attribute_definitions, [](const CANdbAttributeDefinition& definition) {
        return definition.name == long_name_attributes[size_t(definition.object)];
    });
    return renamed;
}

} // namespace

void apply_standard_attributes(CANdbCluster& cluster, const LongNameKinds& long_names)
{
    // The messages were indexed as they were added: only a new name or frame kind calls for it again.
    const bool renamed = restore_long_names(cluster, long_names);
    if (mark_frame_formats(cluster) || renamed)
        cluster.rebuild_index();
}

} // namespace dbc
