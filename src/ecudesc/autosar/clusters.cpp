// Clusters and their physical channels.

#include "ecudesc/autosar/names.h"
#include "ecudesc/autosar/system_reader.h"
#include "ecudesc/xml/bus_parameters.h"

namespace autosar {
namespace {

// Fallback parameters for a cluster of any protocol. The bus-specific tables replace the list made
// from these when the protocol matches.
constexpr XmlBusParameter protocol_parameters[] = {
    {ph_protocol_list::protocol_version, "PROTOCOL-VERSION"_tag},
};

// Each entry pairs a parameter of the model with the element that holds it, looked up below the
// node that carries the cluster's parameters.
constexpr XmlBusParameter can_parameters[] = {
    {ph_can_cluster::speed, "SPEED"_tag},
};

// The names on the two sides often differ, as with n_i_t and NETWORK-IDLE-TIME, so a new row needs
// both the model's constant and the exact element name.
constexpr XmlBusParameter flexray_parameters[] = {
    {ph_flexray_cluster::cold_start_attempts, "COLD-START-ATTEMPTS"_tag},
    {ph_flexray_cluster::action_point_offset, "ACTION-POINT-OFFSET"_tag},
    {ph_flexray_cluster::dynamic_slot_idle_phase, "DYNAMIC-SLOT-IDLE-PHASE"_tag},
    {ph_flexray_cluster::minislot, "MINISLOT-DURATION"_tag},
    {ph_flexray_cluster::minislot_action_point_offset, "MINISLOT-ACTION-POINT-OFFSET"_tag},
    {ph_flexray_cluster::n_i_t, "NETWORK-IDLE-TIME"_tag},
    {ph_flexray_cluster::sample_clock_period, "SAMPLE-CLOCK-PERIOD"_tag},
    {ph_flexray_cluster::static_slot, "STATIC-SLOT-DURATION"_tag},
    {ph_flexray_cluster::symbol_window, "SYMBOL-WINDOW"_tag},
    {ph_flexray_cluster::t_s_s_transmitter, "TRANSMISSION-START-SEQUENCE-DURATION"_tag},
    {ph_flexray_cluster::wake_up_symbol_rx_idle, "WAKE-UP-SYMBOL-RX-IDLE"_tag},
    {ph_flexray_cluster::wake_up_symbol_rx_low, "WAKE-UP-SYMBOL-RX-LOW"_tag},
    {ph_flexray_cluster::wake_up_symbol_rx_window, "WAKE-UP-SYMBOL-RX-WINDOW"_tag},
    {ph_flexray_cluster::wake_up_symbol_tx_idle, "WAKE-UP-SYMBOL-TX-IDLE"_tag},
    {ph_flexray_cluster::wake_up_symbol_tx_low, "WAKE-UP-SYMBOL-TX-LOW"_tag},
    {ph_flexray_cluster::listen_noise, "LISTEN-NOISE"_tag},
    {ph_flexray_cluster::macro_per_cycle, "MACRO-PER-CYCLE"_tag},
    {ph_flexray_cluster::macrotick, "MACROTICK-DURATION"_tag},
    {ph_flexray_cluster::max_initialization_error, "MAX-INITIALISATION-ERROR"_tag},
    {ph_flexray_cluster::max_without_clock_correction_fatal, "MAX-WITHOUT-CLOCK-CORRECTION-FATAL"_tag},
    {ph_flexray_cluster::max_without_clock_correction_passive, "MAX-WITHOUT-CLOCK-CORRECTION-PASSIVE"_tag},
    {ph_flexray_cluster::network_management_vector_length, "NETWORK-MANAGEMENT-VECTOR-LENGTH"_tag},
    {ph_flexray_cluster::number_of_minislots, "NUMBER-OF-MINISLOTS"_tag},
    {ph_flexray_cluster::number_of_static_slots, "NUMBER-OF-STATIC-SLOTS"_tag},
    {ph_flexray_cluster::offset_correction_start, "OFFSET-CORRECTION-START"_tag},
    {ph_flexray_cluster::payload_length_static, "PAYLOAD-LENGTH-STATIC"_tag},
    {ph_flexray_cluster::sync_node_max, "SYNC-NODE-MAX"_tag},
    {ph_flexray_cluster::cas_rx_low_max, "CAS-RX-LOW-MAX"_tag},
    {ph_flexray_cluster::cas_rx_low_min, "CAS-RX-LOW-MIN"_tag},
    {ph_flexray_cluster::bit, "BIT"_tag},
    {ph_flexray_cluster::cycle, "CYCLE"_tag},
    {ph_flexray_cluster::cluster_drift_damping, "CLUSTER-DRIFT-DAMPING"_tag},
    {ph_flexray_cluster::wakeup_rx_idle, "WAKEUP-RX-IDLE"_tag},
    {ph_flexray_cluster::wakeup_rx_low, "WAKEUP-RX-LOW"_tag},
    {ph_flexray_cluster::wakeup_rx_window, "WAKEUP-RX-WINDOW"_tag},
    {ph_flexray_cluster::wakeup_tx_idle, "WAKEUP-TX-IDLE"_tag},
    {ph_flexray_cluster::wakeup_tx_active, "WAKEUP-TX-ACTIVE"_tag},
    {ph_flexray_cluster::sync_frame_id_count_max, "SYNC-FRAME-ID-COUNT-MAX"_tag},
};

} // namespace

// Shares its steps with read_can_cluster: find the node that holds the parameters, read the common
// header from it, refine the properties, then read the channels.
PhRef<PhCluster> SystemReader::read_flexray_cluster(const Entry& entry)
{
    // Version 3 files keep the parameters directly in the cluster element. Other layouts put them
    // two levels down, in a conditional inside the variants. What follows works on this node, so
    // the difference is settled here once.
    const XmlNodeRef parameters =
        is_v3() ? entry.node : entry.node.find_child("FLEXRAY-CLUSTER-VARIANTS"_tag, "FLEXRAY-CLUSTER-CONDITIONAL"_tag);
    const auto cluster = read_cluster_header(entry, parameters);
    // The element name alone doesn't decide this: the type comes from the protocol name in the
    // file. If that names another bus, the list with the protocol version made by
    // read_cluster_header stays. On a match the whole list is replaced, not extended.
    if (cluster->protocol_type == PhBusType::flexray)
        cluster->properties = read_bus_parameters(ph_flexray_cluster::list_name, parameters, flexray_parameters);
    // Channels are read whatever the protocol name said, and the bus is passed explicitly for that
    // reason.
    read_physical_channels(*cluster, parameters, "FLEXRAY-PHYSICAL-CHANNEL"_tag, PhBusType::flexray);
    return cluster;
}

// Has the same two layouts as FlexRay, but here the channel element is named differently in each
// of them too.
PhRef<PhCluster> SystemReader::read_can_cluster(const Entry& entry)
{
    const XmlNodeRef parameters =
        is_v3() ? entry.node : entry.node.find_child("CAN-CLUSTER-VARIANTS"_tag, "CAN-CLUSTER-CONDITIONAL"_tag);
    const auto cluster = read_cluster_header(entry, parameters);
    // Comes after the header, which sets both the protocol type tested here and the list that is
    // replaced.
    if (cluster->protocol_type == PhBusType::can)
        cluster->properties = read_bus_parameters(ph_can_cluster::list_name, parameters, can_parameters);
    // Version 3 uses the general name for CAN channels, while FlexRay channels have one name in
    // both layouts.
    const int channel_tag = is_v3() ? "PHYSICAL-CHANNEL"_tag : "CAN-PHYSICAL-CHANNEL"_tag;
    read_physical_channels(*cluster, parameters, channel_tag, PhBusType::can);
    return cluster;
}

// Identity comes from the entry, but the values come from the separate parameters node, because
// outside version 3 these are different elements.
PhRef<PhCluster> SystemReader::read_cluster_header(const Entry& entry, XmlNodeRef parameters) const
{
    const auto cluster = new_identified<PhCluster>(entry);
    // The speed is kept on the cluster itself as well as in the CAN property list, so it is there
    // whichever list the cluster ends up with.
    cluster->speed = int_property(parameters.find_child("SPEED"_tag));
    const PhString protocol = collect_text(parameters.find_child("PROTOCOL-NAME"_tag));
    cluster->protocol_type = bus_type_of(protocol, PhBusType::flexray, reader_);
    // The protocol name from the file is used as the list name here; the bus-specific lists have
    // fixed names of their own.
    cluster->properties = read_bus_parameters(protocol, parameters, protocol_parameters);
    return cluster;
}

// Builds each channel completely before it is published to the layer and the cluster.
void SystemReader::read_physical_channels(PhCluster& cluster, XmlNodeRef parameters, int channel_tag, PhBusType bus)
{
    const XmlNodeRef list = parameters.find_child("PHYSICAL-CHANNELS"_tag);
    for (const XmlNodeRef node : reader_.items(list, channel_tag, "PHYSICAL-CHANNELS")) {
        // The cluster's path is passed as the parent, so the cluster must have its id before its
        // channels are read. The channel's id in turn is the base for the PDU triggerings below.
        const auto channel = new_identified<PhChannel>({node, cluster.id()});
        // Taken from the element being read, so it can differ from the cluster's protocol type
        // when the protocol name in the file says otherwise.
        channel->protocol_type = bus;

        // The double S is the real element name in version 3 files.
        const XmlNodeRef triggerings = node.find_child(is_v3() ? "FRAME-TRIGGERINGSS"_tag : "FRAME-TRIGGERINGS"_tag);
        if (bus == PhBusType::flexray)
            read_flexray_frame_triggerings(*channel, triggerings);
        else
            read_can_frame_triggerings(*channel, triggerings);
        // Wrapper structures for PDU triggerings are made only outside version 3. Their ids are
        // built below the channel's id, which is why it is passed on.
        if (!is_v3())
            read_pdu_triggerings(node.find_child("PDU-TRIGGERINGS"_tag), channel->id());

        // Both lists receive the same channel object: the layer's list is the one that references
        // from connectors are looked up in, and the cluster's list records ownership by bus.
        layer_.channels.append(channel);
        cluster.add_channel(channel);
    }
}

} // namespace autosar
