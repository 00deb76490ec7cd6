#pragma once

#include "ecudesc/model/layer.h"
#include "ecudesc/xml/reader.h"

namespace odx {

/// Gives the element the node's SHORT-NAME, LONG-NAME and ID.
void read_identity(PhElement& element, XmlNodeRef node);

template <class Element>
PhRef<Element> new_identified(XmlNodeRef node)
{
    auto element = ph_new<Element>();
    read_identity(*element, node);
    return element;
}

/// The id that a reference element names; absent if the element or its attribute is.
PhString id_ref(XmlNodeRef reference);

/// Fills one layer, which must have its parent by then.
class LayerReader {
public:
    LayerReader(const XmlReader& reader, PhLayer& layer) : reader_(reader), layer_(layer) {}

    void read_layer(XmlNodeRef node);

private:
    // dictionary.cpp
    void read_data_dictionary(XmlNodeRef node);
    PhRef<PhUnit> read_unit(XmlNodeRef node) const;
    PhRef<PhCoding> read_dop(XmlNodeRef node) const;
    void set_base_type(PhCoding& coding, XmlNodeRef base_data_type) const;
    PhRef<PhConversion> read_compu_method(XmlNodeRef node) const;
    void read_compu_scale(PhConversion& conversion, XmlNodeRef node) const;
    void read_limits(PhCompuScale& scale, XmlNodeRef node) const;
    PhRef<PhStructure> read_structure(XmlNodeRef node) const;
    PhRef<PhStructure> read_mux(XmlNodeRef node) const;
    PhRef<PhStructure> read_table(XmlNodeRef node) const;
    PhRef<PhCompuScale> read_case(XmlNodeRef node) const;
    PhRef<PhCompuScale> read_table_row(XmlNodeRef node) const;
    void choose_structure(PhCompuScale& alternative, XmlNodeRef reference, const char* miss_format) const;

    // services.cpp
    void read_requests(XmlNodeRef node);
    void read_responses(XmlNodeRef layer_node);
    void read_diag_comms(XmlNodeRef node);
    PhRef<PhService> read_service(XmlNodeRef node) const;
    void add_response(PhService& service, XmlNodeRef reference, const char* list_name) const;
    void read_comparam_refs(XmlNodeRef node) const;

    // parameters.cpp
    PhRef<PhStructure> read_with_params(XmlNodeRef node) const;
    PhRef<PhParameter> read_param(XmlNodeRef node) const;
    void read_param_type(PhParameter& parameter, XmlNodeRef node) const;
    void find_dop(PhParameter& parameter, XmlNodeRef node) const;
    void read_semantic(PhParameter& parameter, XmlNodeRef attribute) const;

    const XmlReader& reader_;
    PhLayer& layer_;
};

} // namespace odx
