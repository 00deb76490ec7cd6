#pragma once

#include "ecudesc/model/layer.h"

#include <unordered_set>

class PhLogListener;

/// One run of `PhWorkspace::resolve`. It visits each shared element once, and follows chains without recursion.
class PhResolver {
public:
    explicit PhResolver(PhLogListener* listener) : listener_(listener) {}

    /// Resolves the layer's own lists, not its children.
    void resolve_layer(const PhLayer& layer);

private:
    void resolve_entity(PhEntity& entity);
    void resolve_coding_ref(PhRef<PhCoding>& coding);
    void resolve_coding(PhCoding& coding);
    void resolve_conversion(PhConversion& conversion);
    void resolve_structure(PhStructure* structure);
    void resolve_triggering(PhFrameTriggering& triggering);
    void resolve_service_interface(const PhServiceInterface& service_interface);

    /// These bind the element's own references and answer the structure that is to be resolved next, if any.
    PhStructure* bind_parameter(PhParameter& parameter);
    PhStructure* bind_datatype(PhDatatype& datatype);

    void bind_structure(PhRef<PhStructure>& structure);
    PhSignal* find_signal(const PhElement& placeholder) const;

    /// Replaces a placeholder that has not been reported with what `find` makes of it. If that is nothing, marks the
    /// placeholder and answers it for the report; else null.
    template <class Element, class Find>
    const PhElement* bind(PhRef<Element>& field, Find find);

    void report(const char* format, const PhString& key) const;
    void report_parameter(const PhElement& placeholder) const;
    bool is_first_visit(const PhElement& element) { return visited_.insert(&element).second; }

    PhLogListener* listener_;
    const PhLayer* scope_ = nullptr;
    std::unordered_set<const PhElement*> visited_;
};
