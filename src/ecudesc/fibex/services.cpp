// Functions with their ports, and service interfaces.

#include "ecudesc/fibex/names.h"
#include "ecudesc/fibex/project_reader.h"

namespace fibex {
namespace {

PhRef<PhProperty> method_identifier_of(XmlNodeRef owner)
{
    return int_property(owner.find_child("service:METHOD-IDENTIFIER"_tag));
}

} // namespace

PhRef<PhFunction> ProjectReader::read_function(XmlNodeRef node) const
{
    const auto function = new_identified<PhFunction>(node);
    const XmlNodeRef inputs = node.find_child("fx:INPUT-PORTS"_tag);
    for (const XmlNodeRef port : reader_.items(inputs, "fx:INPUT-PORT"_tag, "fx:INPUT_PORTS"))
        function->input_signals.append(find_signal(port));
    const XmlNodeRef outputs = node.find_child("fx:OUTPUT-PORTS"_tag);
    for (const XmlNodeRef port : reader_.items(outputs, "fx:OUTPUT-PORT"_tag, "fx:OUTPUT_PORTS"))
        function->output_signals.append(find_signal(port));
    return function;
}

PhRef<PhServiceInterface> ProjectReader::read_service_interface(XmlNodeRef node) const
{
    const auto service = new_identified<PhServiceInterface>(node);
    service->service_identifier = int_property(node.find_child("fx:SERVICE-IDENTIFIER"_tag));

    const XmlNodeRef methods = node.find_child("service:METHODS"_tag);
    for (const XmlNodeRef entry : reader_.items(methods, "service:METHOD"_tag, "service:METHODS")) {
        const auto method = new_identified<PhServiceMethod>(entry);
        method->method_identifier = method_identifier_of(entry);
        method->input_parameters = read_input_parameters(entry);
        service->methods.append(method);
    }

    const XmlNodeRef events = node.find_child("service:EVENTS"_tag);
    for (const XmlNodeRef entry : reader_.items(events, "service:EVENT"_tag, "service:EVENTS")) {
        const auto event = new_identified<PhServiceEvent>(entry);
        event->event_identifier = method_identifier_of(entry);
        event->input_parameters = read_input_parameters(entry);
        service->events.append(event);
    }

    const XmlNodeRef fields = node.find_child("service:FIELDS"_tag);
    for (const XmlNodeRef entry : reader_.items(fields, "service:FIELD"_tag, "service:FIELDS"))
        service->fields.append(read_field(entry));
    return service;
}

PhRef<PhStructure> ProjectReader::read_input_parameters(XmlNodeRef owner) const
{
    const XmlNodeRef list = owner.find_child("service:INPUT-PARAMETERS"_tag);
    if (!list)
        return {};
    const auto structure = ph_new<PhStructure>();
    for (const XmlNodeRef entry : reader_.items(list, "service:INPUT-PARAMETER"_tag, "service:INPUT-PARAMETERS"))
        structure->parameters.append(read_member(entry, "service:POSITION"_tag));
    return structure;
}

PhRef<PhServiceField> ProjectReader::read_field(XmlNodeRef node) const
{
    const auto field = new_identified<PhServiceField>(node);
    if (node.find_child("fx:DATATYPE-REF"_tag)) {
        field->data = ph_new<PhParameter>();
        read_type_use(*field->data, node);
    }
    field->notification_identifier =
        int_property(node.find_child("service:NOTIFIER"_tag, "service:NOTIFICATION-IDENTIFIER"_tag));
    field->getter_identifier = method_identifier_of(node.find_child("service:GETTER"_tag));
    field->setter_identifier = method_identifier_of(node.find_child("service:SETTER"_tag));
    return field;
}

} // namespace fibex
