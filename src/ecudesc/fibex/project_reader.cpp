/*
 * Fills a layer from a parsed FIBEX document, one list at a time, and decides at the end whether
 * the result can be used. read_project hands every element of a list to the matching read method
 * and appends what it returns; those methods resolve references by searching the lists filled so
 * far, so the order of the calls matters. While frames and PDUs are read, counters in the reader
 * collect lost signal instances and the size of copied signal groups. report_losses turns them
 * into a warning or an error. The small functions for ids, names and byte order are shared by the
 * other readers.
 */
#include "ecudesc/fibex/project_reader.h"

#include "ecudesc/fibex/names.h"

namespace fibex {

PhString id_of(XmlNodeRef node)
{
    return collect_text(node.attribute("ID"_attribute));
}

PhString id_ref(XmlNodeRef reference)
{
    return collect_text(reference.attribute("ID-REF"_attribute));
}

void read_identity(PhElement& element, XmlNodeRef node)
{
    // Short name and id are set even if the file has none, while long name and description are
    // touched only if their element exists.
    element.set_name(collect_text(node.find_child("ho:SHORT-NAME"_tag)));
    element.set_id(id_of(node));
    if (const XmlNodeRef long_name = node.find_child("ho:LONG-NAME"_tag))
        element.set_long_name(collect_text(long_name));
    if (const XmlNodeRef description = node.find_child("ho:DESC"_tag))
        element.set_description(collect_text(description));
}

PhByteOrder byte_order_of(XmlNodeRef is_high_low)
{
    return bool_value(is_high_low).value_or(true) ? PhByteOrder::big_endian : PhByteOrder::little_endian;
}

// Each list is read after those that it refers to, whatever their order in the file.
bool ProjectReader::read_project(XmlNodeRef document)
{
    const XmlNodeRef processing = document.find_child("fx:PROCESSING-INFORMATION"_tag);
    const XmlNodeRef requirements = document.find_child("fx:REQUIREMENTS"_tag);
    const XmlNodeRef elements = document.find_child("fx:ELEMENTS"_tag);
    // Takes the read method as a member pointer of any type, since some of them are const and
    // others change the counters. Each element is appended before the next is read, so later
    // elements of a list can find earlier ones.
    const auto read_list = [this](auto& list, auto read_item, XmlNodeRef container, int tag, const char* name) {
        for (const XmlNodeRef node : reader_.items(container, tag, name))
            list.append((this->*read_item)(node));
    };

    read_list(layer_.units, &ProjectReader::read_unit, processing.find_child("ho:UNIT-SPEC"_tag, "ho:UNITS"_tag),
              "ho:UNIT"_tag, "UNITS");
    read_list(layer_.codings, &ProjectReader::read_coding, processing.find_child("fx:CODINGS"_tag), "fx:CODING"_tag,
              "fx:CODINGS");
    read_list(layer_.signal_list, &ProjectReader::read_signal, elements.find_child("fx:SIGNALS"_tag), "fx:SIGNAL"_tag,
              "fx:SIGNALS");
    // Signal groups share the structures list with the PDUs. They need the signals above and must
    // be there before the frames, which copy their members.
    read_list(layer_.structures, &ProjectReader::read_signal_group, requirements.find_child("fx:SIGNAL-GROUPS"_tag),
              "fx:SIGNAL-GROUP"_tag, "fx:SIGNAL-GROUPS");
    read_list(layer_.datatypes, &ProjectReader::read_datatype, elements.find_child("fx:DATATYPES"_tag),
              "fx:DATATYPE"_tag, "fx:DATATYPES");
    read_list(layer_.structures, &ProjectReader::read_pdu, elements.find_child("fx:PDUS"_tag), "fx:PDU"_tag, "fx:PDUS");
    read_list(layer_.frames, &ProjectReader::read_frame, elements.find_child("fx:FRAMES"_tag), "fx:FRAME"_tag,
              "fx:FRAMES");
    read_list(layer_.functions, &ProjectReader::read_function, elements.find_child("fx:FUNCTIONS"_tag),
              "fx:FUNCTION"_tag, "fx:FUNCTIONS");
    read_list(layer_.channels, &ProjectReader::read_channel, elements.find_child("fx:CHANNELS"_tag), "fx:CHANNEL"_tag,
              "fx:CHANNELS");
    read_list(layer_.clusters, &ProjectReader::read_cluster, elements.find_child("fx:CLUSTERS"_tag), "fx:CLUSTER"_tag,
              "fx:CLUSTERS");
    read_list(layer_.service_interfaces, &ProjectReader::read_service_interface,
              elements.find_child("fx:SERVICE-INTERFACES"_tag), "fx:SERVICE-INTERFACE"_tag, "fx:SERVICE-INTERFACES");
    // ECUs come last, as they look up functions, channels and service interfaces.
    read_list(layer_.ecus, &ProjectReader::read_ecu, elements.find_child("fx:ECUS"_tag), "fx:ECU"_tag, "fx:ECUS");
    return report_losses();
}

// Used both to stop copying and for the final verdict, so the two can't disagree. Exactly
// 1,000,000 members still pass. The counters only grow, so once this is true it stays true for the
// reader's lifetime.
bool ProjectReader::groups_are_too_large() const
{
    return group_member_count_ > most_group_members || group_id_size_ > most_group_id_size;
}

// Lost instances give a warning and don't change the result; only oversized groups make it false,
// because copying was then cut short.
bool ProjectReader::report_losses() const
{
    const char* file_name = reader_.file_name().c_str();
    if (lost_instance_count_ > 0) {
        reader_.listener().warning("File '%s': %d signal instance(s) name no known signal and are left out.\n",
                                   file_name, lost_instance_count_);
    }
    if (!groups_are_too_large())
        return true;
    reader_.listener().error("File '%s' places too many signals through signal groups.\n", file_name);
    return false;
}

} // namespace fibex
