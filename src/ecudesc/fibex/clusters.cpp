// Channels with their frame triggerings, and the clusters that they belong to.

#include "ecudesc/fibex/names.h"
#include "ecudesc/fibex/project_reader.h"
#include "ecudesc/xml/bus_parameters.h"

namespace fibex {
namespace {

constexpr XmlBusParameter protocol_parameters[] = {
    {ph_protocol_list::protocol_version, "fx:PROTOCOL-VERSION"_tag},
};

constexpr XmlBusParameter flexray_parameters[] = {
    {ph_flexray_cluster::cold_start_attempts, "flexray:COLD-START-ATTEMPTS"_tag},
    {ph_flexray_cluster::action_point_offset, "flexray:ACTION-POINT-OFFSET"_tag},
    {ph_flexray_cluster::dynamic_slot_idle_phase, "flexray:DYNAMIC-SLOT-IDLE-PHASE"_tag},
    {ph_flexray_cluster::minislot, "flexray:MINISLOT"_tag},
    {ph_flexray_cluster::minislot_action_point_offset, "flexray:MINISLOT-ACTION-POINT-OFFSET"_tag},
    {ph_flexray_cluster::n_i_t, "flexray:N-I-T"_tag},
    {ph_flexray_cluster::sample_clock_period, "flexray:SAMPLE-CLOCK-PERIOD"_tag},
    {ph_flexray_cluster::static_slot, "flexray:STATIC-SLOT"_tag},
    {ph_flexray_cluster::symbol_window, "flexray:SYMBOL-WINDOW"_tag},
    {ph_flexray_cluster::t_s_s_transmitter, "flexray:T-S-S-TRANSMITTER"_tag},
    {ph_flexray_cluster::wake_up_symbol_rx_idle, "flexray:WAKE-UP-SYMBOL-RX-IDLE"_tag, "flexray:WAKE-UP"_tag},
    {ph_flexray_cluster::wake_up_symbol_rx_low, "flexray:WAKE-UP-SYMBOL-RX-LOW"_tag, "flexray:WAKE-UP"_tag},
    {ph_flexray_cluster::wake_up_symbol_rx_window, "flexray:WAKE-UP-SYMBOL-RX-WINDOW"_tag, "flexray:WAKE-UP"_tag},
    {ph_flexray_cluster::wake_up_symbol_tx_idle, "flexray:WAKE-UP-SYMBOL-TX-IDLE"_tag, "flexray:WAKE-UP"_tag},
    {ph_flexray_cluster::wake_up_symbol_tx_low, "flexray:WAKE-UP-SYMBOL-TX-LOW"_tag, "flexray:WAKE-UP"_tag},
    {ph_flexray_cluster::listen_noise, "flexray:LISTEN-NOISE"_tag},
    {ph_flexray_cluster::macro_per_cycle, "flexray:MACRO-PER-CYCLE"_tag},
    {ph_flexray_cluster::macrotick, "flexray:MACROTICK"_tag},
    {ph_flexray_cluster::max_initialization_error, "flexray:MAX-INITIALIZATION-ERROR"_tag},
    {ph_flexray_cluster::max_without_clock_correction_fatal, "flexray:MAX-WITHOUT-CLOCK-CORRECTION-FATAL"_tag},
    {ph_flexray_cluster::max_without_clock_correction_passive, "flexray:MAX-WITHOUT-CLOCK-CORRECTION-PASSIVE"_tag},
    {ph_flexray_cluster::network_management_vector_length, "flexray:NETWORK-MANAGEMENT-VECTOR-LENGTH"_tag},
    {ph_flexray_cluster::number_of_minislots, "flexray:NUMBER-OF-MINISLOTS"_tag},
    {ph_flexray_cluster::number_of_static_slots, "flexray:NUMBER-OF-STATIC-SLOTS"_tag},
    {ph_flexray_cluster::offset_correction_start, "flexray:OFFSET-CORRECTION-START"_tag},
    {ph_flexray_cluster::payload_length_static, "flexray:PAYLOAD-LENGTH-STATIC"_tag},
    {ph_flexray_cluster::sync_node_max, "flexray:SYNC-NODE-MAX"_tag},
    {ph_flexray_cluster::macro_initial_offset, "flexray:MACRO-INITIAL-OFFSET"_tag},
    {ph_flexray_cluster::cas_rx_low_max, "flexray:CAS-RX-LOW-MAX"_tag},
    {ph_flexray_cluster::cas_rx_low_min, "flexray:CAS-RX-LOW-MIN"_tag},
    {ph_flexray_cluster::bit, "flexray:BIT"_tag},
    {ph_flexray_cluster::cycle, "flexray:CYCLE"_tag},
    {ph_flexray_cluster::cluster_drift_damping, "flexray:CLUSTER-DRIFT-DAMPING"_tag},
};

} // namespace

PhRef<PhChannel> ProjectReader::read_channel(XmlNodeRef node) const
{
    const auto channel = new_identified<PhChannel>(node);
    const XmlNodeRef list = node.find_child("fx:FRAME-TRIGGERINGS"_tag);
    for (const XmlNodeRef entry : reader_.items(list, "fx:FRAME-TRIGGERING"_tag, "fx:FRAME_TRIGGERINGS"))
        read_frame_triggering(channel->frame_triggerings.append_new(), entry);
    return channel;
}

void ProjectReader::read_frame_triggering(PhFrameTriggering& triggering, XmlNodeRef node) const
{
    triggering.frame = found_or_placeholder(layer_.frames, node.find_child("fx:FRAME-REF"_tag));
    if (!triggering.frame)
        return;
    if (const XmlNodeRef identifier = node.find_child("fx:IDENTIFIER"_tag)) {
        triggering.identifier = int_property(identifier.find_child("fx:IDENTIFIER-VALUE"_tag));
        return;
    }
    const XmlNodeRef timing = node.find_child("fx:TIMINGS"_tag, "fx:ABSOLUTELY-SCHEDULED-TIMING"_tag);
    triggering.identifier = int_property(timing.find_child("fx:SLOT-ID"_tag));
    triggering.base_cycle = int_property(timing.find_child("fx:BASE-CYCLE"_tag));
    triggering.cycle_repetition = int_property(timing.find_child("fx:CYCLE-REPETITION"_tag));
}

PhRef<PhCluster> ProjectReader::read_cluster(XmlNodeRef node) const
{
    const auto cluster = new_identified<PhCluster>(node);
    cluster->speed = int_property(node.find_child("fx:SPEED"_tag));
    if (const XmlNodeRef order = node.find_child("fx:IS-HIGH-LOW-BIT-ORDER"_tag); bool_value(order).has_value())
        cluster->byte_order = byte_order_of(order);

    const PhString protocol = collect_text(node.find_child("fx:PROTOCOL"_tag));
    cluster->protocol_type = bus_type_of(protocol, PhBusType::ethernet, reader_);
    if (cluster->protocol_type == PhBusType::flexray)
        cluster->properties = read_bus_parameters(ph_flexray_cluster::list_name, node, flexray_parameters);
    else
        cluster->properties = read_bus_parameters(protocol, node, protocol_parameters);

    const XmlNodeRef references = node.find_child("fx:CHANNEL-REFS"_tag);
    for (const XmlNodeRef reference : reader_.items(references, "fx:CHANNEL-REF"_tag, "fx:CHANNEL-REFS")) {
        if (PhChannel* channel = found_or_logged(layer_.channels, reference, "CHANNEL-REF")) {
            channel->protocol_type = cluster->protocol_type;
            cluster->add_channel(channel);
        }
    }
    return cluster;
}

} // namespace fibex
