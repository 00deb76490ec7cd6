#include "ecudesc/autosar/system_reader.h"

#include "ecudesc/autosar/names.h"

#include <algorithm>

namespace autosar {
namespace {

/// The elements of one stage refer only to those of earlier stages. A release 3 I-signal may name a signal group.
const std::vector<int> reading_stages[] = {
    {"UNIT"_tag, "SW-BASE-TYPE"_tag},
    {"COMPU-METHOD"_tag},
    {"INTEGER-TYPE"_tag, "BOOLEAN-TYPE"_tag},
    {"SYSTEM-SIGNAL"_tag},
    {"SYSTEM-SIGNAL-GROUP"_tag},
    {"I-SIGNAL"_tag},
    {"I-SIGNAL-GROUP"_tag},
    {"SIGNAL-I-PDU"_tag, "I-SIGNAL-I-PDU"_tag, "NM-PDU"_tag, "N-PDU"_tag, "MULTIPLEXED-I-PDU"_tag, "SECURED-I-PDU"_tag},
    {"FRAME"_tag, "CAN-FRAME"_tag, "FLEXRAY-FRAME"_tag},
    {"CAN-CLUSTER"_tag, "FLEXRAY-CLUSTER"_tag},
    {"ECU-INSTANCE"_tag},
};

} // namespace

PhByteOrder byte_order_of(XmlNodeRef node)
{
    return collect_text(node) == "MOST-SIGNIFICANT-BYTE-LAST" ? PhByteOrder::little_endian : PhByteOrder::big_endian;
}

SystemReader::SystemReader(const XmlReader& reader, PhLayer& layer, Layout layout)
    : reader_(reader), layer_(layer), layout_(layout)
{
    languages_->add("UNDEF");
}

void SystemReader::read(const std::vector<Entry>& entries)
{
    for (const std::vector<int>& stage : reading_stages) {
        for (const Entry& entry : entries) {
            if (std::ranges::count(stage, entry.node.tag()) > 0)
                read_entry(entry);
        }
    }

    // These place any kind of PDU, even a triggering inside a cluster. A frame must know which PDUs are multiplexed.
    for (const auto& [pdu, node] : multiplexed_pdus_)
        read_multiplexed_parts(*pdu, node);
    for (const auto& [pdu, node] : secured_pdus_)
        read_payload(*pdu, node);
    for (const auto& [frame, node] : frames_)
        read_frame_contents(*frame, node);
}

void SystemReader::read_entry(const Entry& entry)
{
    switch (entry.node.tag()) {
    case "UNIT"_tag: return layer_.units.append(read_unit(entry));
    case "SW-BASE-TYPE"_tag: return layer_.codings.append(read_sw_base_type(entry));
    case "INTEGER-TYPE"_tag: return layer_.codings.append(read_integer_type(entry));
    case "BOOLEAN-TYPE"_tag: return layer_.codings.append(read_boolean_type(entry));
    case "COMPU-METHOD"_tag: return layer_.conversions.append(read_compu_method(entry));
    case "SYSTEM-SIGNAL"_tag:
        return layer_.signal_list.append(is_v3() ? read_system_signal_v3(entry) : new_identified<PhSignal>(entry));
    case "I-SIGNAL"_tag:
        return is_v3() ? layer_.isignals.append(read_isignal_v3(entry))
                       : layer_.signal_list.append(read_isignal(entry));
    case "SYSTEM-SIGNAL-GROUP"_tag: return layer_.structures.append(read_system_signal_group(entry));
    case "I-SIGNAL-GROUP"_tag: return layer_.structures.append(read_isignal_group(entry));
    case "SIGNAL-I-PDU"_tag: return layer_.structures.append(read_signal_ipdu_v3(entry));
    case "I-SIGNAL-I-PDU"_tag: return layer_.structures.append(read_isignal_ipdu(entry));
    case "NM-PDU"_tag: return layer_.structures.append(read_nm_pdu(entry));
    case "N-PDU"_tag: return layer_.structures.append(read_pdu_header(entry, PhStructureType::signal_pdu));
    case "MULTIPLEXED-I-PDU"_tag: return layer_.structures.append(read_multiplexed_ipdu(entry));
    case "SECURED-I-PDU"_tag: return layer_.structures.append(read_secured_ipdu(entry));
    case "FRAME"_tag:
    case "CAN-FRAME"_tag:
    case "FLEXRAY-FRAME"_tag: return layer_.frames.append(read_frame(entry));
    case "CAN-CLUSTER"_tag: return layer_.clusters.append(read_can_cluster(entry));
    case "FLEXRAY-CLUSTER"_tag: return layer_.clusters.append(read_flexray_cluster(entry));
    case "ECU-INSTANCE"_tag: return layer_.ecus.append(read_ecu_instance(entry));
    }
}

void SystemReader::read_identity(PhElement& element, const Entry& entry, LongName long_name) const
{
    element.set_name(short_name(entry.node));
    element.set_id(path_below(entry.path, element.name()));
    if (entry.node.tag() != "UNIT"_tag)
        read_desc(element, entry.node.find_child("DESC"_tag));

    const XmlNodeRef node = entry.node.find_child("LONG-NAME"_tag);
    if (long_name == LongName::by_language)
        read_longname(element, node);
    else
        element.set_long_name(collect_text(node));
}

void SystemReader::read_desc(PhElement& element, XmlNodeRef node) const
{
    read_texts(element, node, &PhElement::text_copy, &PhElement::set_description);
}

void SystemReader::read_longname(PhElement& element, XmlNodeRef node) const
{
    read_texts(element, node, &PhElement::text, &PhElement::set_long_name);
}

/// The first text of any language also serves as the text without a language.
void SystemReader::read_texts(PhElement& element, XmlNodeRef node, GetText get, SetText set) const
{
    for (const XmlNodeRef child : node) {
        if (child.tag() != "L-2"_tag && child.tag() != "L-4"_tag)
            continue;
        int language = 0;
        if (const PhString name = collect_text(child.attribute("L"_attribute)); !name.empty()) {
            element.set_string_table(languages_);
            language = languages_->add(name);
        }
        const PhString text = collect_text(child);
        if (language >= 0)
            (element.*set)(text, language);
        if ((element.*get)(0).empty())
            (element.*set)(text, 0);
    }
}

} // namespace autosar
