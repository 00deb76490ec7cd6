/*
 * Fills a layer with its requests, responses and services. Requests and responses are structures
 * built by read_with_params; a service then points to them by the ids in its REQUEST-REF and its
 * two response lists. The look-ups go through layer_, so read_requests and read_responses have to
 * run before read_diag_comms, or references to this layer's own entries are logged as not found. A
 * failed look-up does not drop the service.
 */
#include "ecudesc/odx/layer_reader.h"
#include "ecudesc/odx/names.h"

namespace odx {
namespace {

struct ResponseSection {
    const char* name;
    int list_tag;
    int item_tag;
    PhResponseType type;
};

// NEG-RESPONSES and GLOBAL-NEG-RESPONSES both give the negative type, so response_type does not
// tell them apart afterwards.
constexpr ResponseSection response_sections[] = {
    {"POS-RESPONSES", "POS-RESPONSES"_tag, "POS-RESPONSE"_tag, PhResponseType::positive},
    {"NEG-RESPONSES", "NEG-RESPONSES"_tag, "NEG-RESPONSE"_tag, PhResponseType::negative},
    {"GLOBAL-NEG-RESPONSES", "GLOBAL-NEG-RESPONSES"_tag, "GLOBAL-NEG-RESPONSE"_tag, PhResponseType::negative},
};

} // namespace

void LayerReader::read_requests(XmlNodeRef node)
{
    for (const XmlNodeRef request : reader_.items(node, "REQUEST"_tag, "REQUESTS"))
        layer_.requests.append(read_with_params(request));
}

void LayerReader::read_responses(XmlNodeRef layer_node)
{
    for (const ResponseSection& section : response_sections) {
        const XmlNodeRef list = layer_node.find_child(section.list_tag);
        for (const XmlNodeRef node : reader_.items(list, section.item_tag, section.name)) {
            const auto response = read_with_params(node);
            // read_with_params also serves requests and does not know the section, so the type is
            // set here.
            response->response_type = section.type;
            layer_.responses.append(response);
        }
    }
}

void LayerReader::read_diag_comms(XmlNodeRef node)
{
    // SINGLE-ECU-JOB and DIAG-COMM-REF are passed over without a message. Every other tag but
    // DIAG-SERVICE goes to invalid_element, including 0 for a text and -1 for an unknown name.
    for (const XmlNodeRef child : node) {
        if (child.tag() == "DIAG-SERVICE"_tag)
            layer_.services.append(read_service(child));
        else if (child.tag() != "SINGLE-ECU-JOB"_tag && child.tag() != "DIAG-COMM-REF"_tag)
            reader_.invalid_element("DIAG-COMMS", child);
    }
}

PhRef<PhService> LayerReader::read_service(XmlNodeRef node) const
{
    const auto service = new_identified<PhService>(node);
    const PhString request_id = id_ref(node.find_child("REQUEST-REF"_tag));
    // Stays null if no request has the id. The service is returned all the same, so code that uses
    // its request must allow for null.
    service->request = layer_.find_request_by_id(request_id);
    if (!service->request) {
        reader_.log("Warning: <ID-REF> '%s' not found in <REQUEST-REF> '%s'.\n", request_id.c_str(),
                    service->name().c_str());
    }

    // Positive responses are appended before negative ones, whatever the order of the two lists in
    // the file.
    const XmlNodeRef positive = node.find_child("POS-RESPONSE-REFS"_tag);
    for (const XmlNodeRef reference : reader_.items(positive, "POS-RESPONSE-REF"_tag, "POS-RESPONSE-REFS"))
        add_response(*service, reference, "POS-REQUEST-REFS");
    const XmlNodeRef negative = node.find_child("NEG-RESPONSE-REFS"_tag);
    for (const XmlNodeRef reference : reader_.items(negative, "NEG-RESPONSE-REF"_tag, "NEG-RESPONSE-REFS"))
        add_response(*service, reference, "NEG-REQUEST-REFS");
    return service;
}

void LayerReader::add_response(PhService& service, XmlNodeRef reference, const char* list_name) const
{
    const PhString id = id_ref(reference);
    if (PhStructure* response = layer_.find_response_by_id(id))
        service.responses.append(response);
    else
        reader_.log("Warning: <ID-REF> '%s' not found in <%s> '%s'.\n", id.c_str(), list_name, service.name().c_str());
}

void LayerReader::read_comparam_refs(XmlNodeRef node) const
{
    for (const XmlNodeRef reference : reader_.items(node, "COMPARAM-REF"_tag, "COMPARAM-REFS"))
        reader_.log("COMPARAM-REF: '%s'\n", collect_text(reference.find_child("SHORT-NAME"_tag)).c_str());
}

} // namespace odx
