#pragma once

#include "ecudesc/autosar/packages.h"
#include "ecudesc/model/layer.h"
#include "ecudesc/model/string_table.h"

#include <set>

namespace autosar {

/// The element of the list that the reference names, or null.
template <class Element>
Element* referenced(const PhList<Element>& list, XmlNodeRef reference)
{
    return list.find_by_id(collect_text(reference));
}

/// The same with a placeholder for a miss.
template <class Element>
PhRef<Element> referenced_or_placeholder(const PhList<Element>& list, XmlNodeRef reference)
{
    const PhString id = collect_text(reference);
    Element* found = list.find_by_id(id);
    return found ? PhRef(found) : ph_placeholder_by_id<Element>(id);
}

/// The order that a ...-BYTE-ORDER element states: big-endian unless it says otherwise.
PhByteOrder byte_order_of(XmlNodeRef node);

/// Fills the layer of one file from the elements of its packages.
class SystemReader {
public:
    SystemReader(const XmlReader& reader, PhLayer& layer, Layout layout);

    /// Reads kind by kind, each after those it refers to. Throws `LimitExceeded`.
    void read(const std::vector<Entry>& entries);

private:
    enum class LongName { run_together, by_language };
    using GetText = PhString (PhElement::*)(int) const;
    using SetText = void (PhElement::*)(PhString, int);

    /// An element whose members are read last, when everything that they may place exists.
    template <class Element>
    struct Unfinished {
        PhRef<Element> element;
        XmlNodeRef node;
    };

    void read_entry(const Entry& entry);

    /// Gives the element its short name, id, long name and description.
    void read_identity(PhElement& element, const Entry& entry, LongName long_name) const;
    void read_desc(PhElement& element, XmlNodeRef node) const;
    void read_longname(PhElement& element, XmlNodeRef node) const;
    void read_texts(PhElement& element, XmlNodeRef node, GetText get, SetText set) const;

    template <class Element>
    PhRef<Element> new_identified(const Entry& entry, LongName long_name) const
    {
        auto element = ph_new<Element>();
        read_identity(*element, entry, long_name);
        return element;
    }

    template <class Element>
    PhRef<Element> new_identified(const Entry& entry) const
    {
        return new_identified<Element>(entry, is_v3() ? LongName::run_together : LongName::by_language);
    }

    bool is_v3() const { return layout_ == Layout::v3; }

    // codings.cpp
    PhRef<PhUnit> read_unit(const Entry& entry) const;
    PhRef<PhCoding> read_sw_base_type(const Entry& entry) const;
    PhRef<PhCoding> read_integer_type(const Entry& entry) const;
    PhRef<PhCoding> read_boolean_type(const Entry& entry) const;
    PhRef<PhConversion> read_compu_method(const Entry& entry) const;

    // signals.cpp
    PhRef<PhSignal> read_system_signal_v3(const Entry& entry);
    PhRef<PhISignal> read_isignal_v3(const Entry& entry) const;
    PhRef<PhSignal> read_isignal(const Entry& entry);
    PhRef<PhStructure> read_system_signal_group(const Entry& entry) const;
    PhRef<PhStructure> read_isignal_group(const Entry& entry) const;
    PhRef<PhStructure> read_group(const Entry& entry, int list_tag, int reference_tag, const char* list_name) const;
    const PhCoding* find_type(XmlNodeRef reference);

    // pdus.cpp
    PhRef<PhStructure> read_signal_ipdu_v3(const Entry& entry) const;
    PhRef<PhStructure> read_isignal_ipdu(const Entry& entry) const;
    PhRef<PhStructure> read_nm_pdu(const Entry& entry) const;
    PhRef<PhStructure> read_multiplexed_ipdu(const Entry& entry);
    PhRef<PhStructure> read_secured_ipdu(const Entry& entry);
    PhRef<PhStructure> read_pdu_header(const Entry& entry, PhStructureType type) const;
    void read_signal_mappings(PhStructure& pdu, XmlNodeRef list, const char* list_name) const;
    PhRef<PhSignal> mapped_signal(const PhString& id) const;
    void read_multiplexed_parts(PhStructure& pdu, XmlNodeRef node) const;
    void read_dynamic_part(PhStructure& pdu, XmlNodeRef part) const;
    void read_payload(PhStructure& pdu, XmlNodeRef node) const;

    // frames.cpp
    PhRef<PhFrame> read_frame(const Entry& entry);
    void read_frame_contents(PhFrame& frame, XmlNodeRef node);
    void read_pdu_mapping(PhStructure& contents, XmlNodeRef mapping);
    void copy_signals(PhStructure& contents, const PhStructure& pdu, XmlNodeRef mapping);
    void read_flexray_frame_triggerings(PhChannel& channel, XmlNodeRef list) const;
    void read_can_frame_triggerings(PhChannel& channel, XmlNodeRef list) const;
    void read_pdu_triggerings(XmlNodeRef list, const PhString& channel_path);

    // clusters.cpp
    PhRef<PhCluster> read_flexray_cluster(const Entry& entry);
    PhRef<PhCluster> read_can_cluster(const Entry& entry);
    PhRef<PhCluster> read_cluster_header(const Entry& entry, XmlNodeRef parameters) const;
    void read_physical_channels(PhCluster& cluster, XmlNodeRef parameters, int channel_tag, PhBusType bus);

    // ecus.cpp
    PhRef<PhEcu> read_ecu_instance(const Entry& entry) const;
    PhRef<PhController> read_controller(const Entry& entry) const;
    PhRef<PhConnector> read_connector(const PhEcu& ecu, XmlNodeRef node) const;

    const XmlReader& reader_;
    PhLayer& layer_;
    Layout layout_;
    PhRef<PhStringTable> languages_ = ph_new<PhStringTable>();
    std::vector<Unfinished<PhStructure>> multiplexed_pdus_;
    std::vector<Unfinished<PhStructure>> secured_pdus_;
    std::vector<Unfinished<PhFrame>> frames_;
    std::set<std::string> missing_types_;
    int64_t copied_signal_count_ = 0;
};

} // namespace autosar
