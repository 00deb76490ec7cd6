#include "ecudesc/model/resolver.h"

#include "ecudesc/model/log_listener.h"

#include <algorithm>
#include <vector>

namespace {

template <class Element>
using LookUp = Element* (PhLayer::*)(std::string_view) const;

/// Finds a placeholder's element by its name; by its id if it has no name and there is a look-up for that.
template <class Element>
auto by_name(const PhLayer* scope, LookUp<Element> named, LookUp<Element> with_id = nullptr)
{
    return [=](const PhElement& placeholder) {
        if (placeholder.name().empty() && with_id)
            return (scope->*with_id)(placeholder.id());
        return (scope->*named)(placeholder.name());
    };
}

} // namespace

template <class Element, class Find>
const PhElement* PhResolver::bind(PhRef<Element>& field, Find find)
{
    if (!field || !field->is_unresolved() || field->is_marked())
        return nullptr;
    if (Element* found = find(*field); found && found != field.get()) {
        field = found;
        return nullptr;
    }
    field->set_marked();
    return field.get();
}

void PhResolver::resolve_layer(const PhLayer& layer)
{
    scope_ = &layer;
    for (PhEntity* entity : layer.entities)
        resolve_entity(*entity);
    for (PhStructure* structure : layer.structures)
        resolve_structure(structure);
    for (const PhFrame* frame : layer.frames)
        resolve_structure(frame->structure);
    for (PhConversion* conversion : layer.conversions)
        resolve_conversion(*conversion);
    for (PhCoding* coding : layer.codings)
        resolve_coding(*coding);
    for (PhSignal* signal : layer.signal_list)
        resolve_coding_ref(signal->coding);
    for (PhRecordLayout* record_layout : layer.record_layouts)
        resolve_coding_ref(record_layout->coding);
    for (const PhChannel* channel : layer.channels) {
        for (PhFrameTriggering* triggering : channel->frame_triggerings)
            resolve_triggering(*triggering);
    }
    for (PhDatatype* datatype : layer.datatypes)
        resolve_structure(bind_datatype(*datatype));
    for (const PhServiceInterface* service_interface : layer.service_interfaces)
        resolve_service_interface(*service_interface);
}

void PhResolver::resolve_entity(PhEntity& entity)
{
    resolve_coding_ref(entity.coding);
    if (const PhElement* missing = bind(entity.record_layout, by_name(scope_, &PhLayer::find_record_layout)))
        report("RecordLayout '%s' unresolved.\n", missing->name());
}

void PhResolver::resolve_coding_ref(PhRef<PhCoding>& coding)
{
    if (const PhElement* missing = bind(coding, by_name(scope_, &PhLayer::find_coding)))
        report("Type '%s' unresolved.\n", missing->name());
    else if (coding)
        resolve_coding(*coding);
}

void PhResolver::resolve_coding(PhCoding& coding)
{
    const auto find = by_name(scope_, &PhLayer::find_conversion, &PhLayer::find_conversion_by_id);
    if (const PhElement* missing = bind(coding.conversion, find)) {
        report("Conversion '%s' unresolved.\n", missing->name());
    } else if (coding.conversion) {
        resolve_conversion(*coding.conversion);
        if (!coding.unit)
            coding.unit = coding.conversion->unit;
    }
}

void PhResolver::resolve_conversion(PhConversion& conversion)
{
    std::vector<PhConversion*> chain;
    for (PhConversion* link = &conversion; link && is_first_visit(*link); link = link->table) {
        chain.push_back(link);
        if (const PhElement* missing = bind(link->table, by_name(scope_, &PhLayer::find_conversion)))
            report("Conversion '%s' unresolved.\n", missing->name());
    }
    for (; !chain.empty(); chain.pop_back()) {
        if (const PhElement* missing = bind(chain.back()->unit, by_name(scope_, &PhLayer::find_unit)))
            report("Unit '%s' unresolved.\n", missing->name());
    }
}

void PhResolver::resolve_structure(PhStructure* structure)
{
    std::vector<PhParameter*> waiting;
    const auto push_members = [&](const PhStructure* owner) {
        if (!owner || !is_first_visit(*owner))
            return;
        const auto first = std::ssize(waiting);
        waiting.insert(waiting.end(), owner->parameters.begin(), owner->parameters.end());
        for (const PhCompuScale* alternative : owner->alternatives) {
            if (alternative->parameter)
                waiting.push_back(alternative->parameter);
        }
        std::reverse(waiting.begin() + first, waiting.end());
    };

    push_members(structure);
    while (!waiting.empty()) {
        PhParameter* parameter = waiting.back();
        waiting.pop_back();
        push_members(bind_parameter(*parameter));
    }
}

PhStructure* PhResolver::bind_parameter(PhParameter& parameter)
{
    if (const PhElement* missing = bind(parameter.signal, [&](const PhElement& key) { return find_signal(key); }))
        report_parameter(*missing);
    bind_structure(parameter.structure);

    const auto find_datatype = [&](const PhElement& key) { return scope_->find_datatype_by_id(key.id()); };
    if (const PhElement* missing = bind(parameter.datatype, find_datatype))
        report("Datatype '%s' unresolved.\n", missing->name());
    return parameter.datatype ? bind_datatype(*parameter.datatype) : nullptr;
}

PhStructure* PhResolver::bind_datatype(PhDatatype& datatype)
{
    resolve_coding_ref(datatype.coding);
    bind_structure(datatype.members);
    return datatype.members;
}

void PhResolver::bind_structure(PhRef<PhStructure>& structure)
{
    const auto find = by_name(scope_, &PhLayer::find_structure, &PhLayer::find_structure_by_id);
    if (const PhElement* missing = bind(structure, find))
        report_parameter(*missing);
}

PhSignal* PhResolver::find_signal(const PhElement& placeholder) const
{
    const PhString& id = placeholder.id();
    if (PhSignal* signal = id.empty() ? scope_->find_signal(placeholder.name()) : scope_->find_signal_by_id(id))
        return signal;
    const PhISignal* instance = id.empty() ? scope_->find_isignal(placeholder.name()) : scope_->find_isignal_by_id(id);
    return instance ? instance->signal.get() : nullptr;
}

void PhResolver::resolve_triggering(PhFrameTriggering& triggering)
{
    const auto find = by_name(scope_, &PhLayer::find_frame, &PhLayer::find_frame_by_id);
    if (const PhElement* missing = bind(triggering.frame, find))
        report("Frame, Id='%s' unresolved.\n", missing->id());
}

void PhResolver::resolve_service_interface(const PhServiceInterface& service_interface)
{
    for (const PhServiceMethod* method : service_interface.methods)
        resolve_structure(method->input_parameters);
    for (const PhServiceEvent* event : service_interface.events)
        resolve_structure(event->input_parameters);
}

void PhResolver::report(const char* format, const PhString& key) const
{
    if (listener_)
        listener_->warning(format, key.c_str());
}

void PhResolver::report_parameter(const PhElement& placeholder) const
{
    if (!placeholder.id().empty())
        report("Parameter, Id='%s' unresolved.\n", placeholder.id());
    if (!placeholder.name().empty())
        report("Parameter, Name='%s' unresolved.\n", placeholder.name());
}
