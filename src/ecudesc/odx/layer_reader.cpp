#include "ecudesc/odx/layer_reader.h"

#include "ecudesc/odx/names.h"

namespace odx {

void read_identity(PhElement& element, XmlNodeRef node)
{
    element.set_name(collect_text(node.find_child("SHORT-NAME"_tag)));
    element.set_long_name(collect_text(node.find_child("LONG-NAME"_tag)));
    element.set_id(collect_text(node.attribute("ID"_attribute)));
}

PhString id_ref(XmlNodeRef reference)
{
    return collect_text(reference.attribute("ID-REF"_attribute));
}

// Each section refers to those before it.
void LayerReader::read_layer(XmlNodeRef node)
{
    read_data_dictionary(node.find_child("DIAG-DATA-DICTIONARY-SPEC"_tag));
    read_requests(node.find_child("REQUESTS"_tag));
    read_responses(node);
    read_diag_comms(node.find_child("DIAG-COMMS"_tag));
    read_comparam_refs(node.find_child("COMPARAM-REFS"_tag));
}

} // namespace odx
