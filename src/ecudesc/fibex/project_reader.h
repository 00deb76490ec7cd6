#pragma once

#include "ecudesc/model/layer.h"
#include "ecudesc/xml/reader.h"

namespace fibex {

/// The node's ID attribute, and the id that a reference element names. Absent if the element or the attribute is.
PhString id_of(XmlNodeRef node);
PhString id_ref(XmlNodeRef reference);

/// Gives the element the node's short name, long name, description and id.
void read_identity(PhElement& element, XmlNodeRef node);

template <class Element>
PhRef<Element> new_identified(XmlNodeRef node)
{
    auto element = ph_new<Element>();
    read_identity(*element, node);
    return element;
}

/// The element of the list that the reference names, or else a placeholder for it. Null without a reference.
template <class Element>
PhRef<Element> found_or_placeholder(const PhList<Element>& list, XmlNodeRef reference)
{
    if (!reference)
        return {};
    const PhString id = id_ref(reference);
    Element* found = list.find_by_id(id);
    return found ? PhRef(found) : ph_placeholder_by_id<Element>(id);
}

/// The order that an IS-HIGH-LOW-... element states: big-endian unless it is false.
PhByteOrder byte_order_of(XmlNodeRef is_high_low);

/// Fills the layer of one file.
class ProjectReader {
public:
    ProjectReader(const XmlReader& reader, PhLayer& layer) : reader_(reader), layer_(layer) {}

    /// False, after an error message, if the file is too much to be read whole.
    bool read_project(XmlNodeRef document);

private:
    /// Each instance of a signal group is a copy, so that a small file could ask for more than memory holds.
    static constexpr int64_t most_group_members = 1'000'000;
    static constexpr std::size_t most_group_id_size = 100'000'000;

    bool groups_are_too_large() const;
    bool report_losses() const;

    // codings.cpp
    PhRef<PhUnit> read_unit(XmlNodeRef node) const;
    PhRef<PhCoding> read_coding(XmlNodeRef node) const;
    void read_coded_type(PhCoding& coding, XmlNodeRef node) const;
    void read_compu_method(PhCoding& coding, XmlNodeRef node) const;
    PhRef<PhDatatype> read_datatype(XmlNodeRef node) const;
    void read_type_use(PhParameter& parameter, XmlNodeRef owner) const;
    PhRef<PhParameter> read_member(XmlNodeRef node, int position_tag) const;

    // frames.cpp
    PhRef<PhSignal> read_signal(XmlNodeRef node) const;
    PhRef<PhSignalGeneration> read_generation(XmlNodeRef node) const;
    PhRef<PhStructure> read_signal_group(XmlNodeRef node) const;
    PhRef<PhStructure> read_pdu(XmlNodeRef node);
    void read_dynamic_part(PhStructure& pdu, XmlNodeRef node) const;
    PhRef<PhParameter> fill_segment(const PhParameter& segment, XmlNodeRef instance) const;
    PhRef<PhFrame> read_frame(XmlNodeRef node);
    void read_frame_type(PhFrame& frame, XmlNodeRef node) const;
    std::vector<XmlNodeRef> signal_instances(XmlNodeRef owner) const;
    PhRef<PhParameter> read_signal_instance(XmlNodeRef node);
    void read_group_instance(PhStructure& contents, XmlNodeRef node);
    PhRef<PhParameter> read_pdu_instance(XmlNodeRef node) const;
    PhSignal* find_signal(XmlNodeRef owner) const;

    // services.cpp
    PhRef<PhFunction> read_function(XmlNodeRef node) const;
    PhRef<PhServiceInterface> read_service_interface(XmlNodeRef node) const;
    PhRef<PhStructure> read_input_parameters(XmlNodeRef owner) const;
    PhRef<PhServiceField> read_field(XmlNodeRef node) const;

    // clusters.cpp
    PhRef<PhChannel> read_channel(XmlNodeRef node) const;
    void read_frame_triggering(PhFrameTriggering& triggering, XmlNodeRef node) const;
    PhRef<PhCluster> read_cluster(XmlNodeRef node) const;

    // ecus.cpp
    PhRef<PhEcu> read_ecu(XmlNodeRef node) const;
    PhRef<PhConnector> read_connector(const PhEcu& ecu, XmlNodeRef node) const;
    PhRef<PhNetworkEndpoint> read_network_endpoint(XmlNodeRef node) const;
    PhRef<PhEndpointAddress> read_ipv4_address(XmlNodeRef node) const;
    PhRef<PhApplicationEndpoint> read_application_endpoint(const PhConnector& connector, XmlNodeRef node) const;
    PhRef<PhServiceInstance> read_service_instance(XmlNodeRef node) const;

    /// The element of the list that the reference names; a miss is logged. Null without a reference.
    template <class Element>
    Element* found_or_logged(const PhList<Element>& list, XmlNodeRef reference, const char* kind_name) const
    {
        const PhString id = id_ref(reference);
        Element* found = list.find_by_id(id);
        if (reference && !found)
            reader_.log("%s '%s' not found\n", kind_name, id.c_str());
        return found;
    }

    const XmlReader& reader_;
    PhLayer& layer_;
    int64_t group_member_count_ = 0;
    std::size_t group_id_size_ = 0; ///< of the ids of those members
    int lost_instance_count_ = 0;   ///< signal instances whose signal is unknown
};

} // namespace fibex
