// ECU instances with their communication controllers and connectors.

#include "ecudesc/autosar/names.h"
#include "ecudesc/autosar/system_reader.h"
#include "ecudesc/xml/bus_parameters.h"

namespace autosar {
namespace {

// These elements are looked up directly below the controller element, in contrast to the CAN
// timing values, which are nested more deeply.
constexpr XmlBusParameter flexray_parameters[] = {
    {ph_flexray_controller::startup_sync, "KEY-SLOT-ID"_tag},
    {ph_flexray_controller::key_slot_id, "KEY-SLOT-ID"_tag},
    {ph_flexray_controller::startup_node, "START-UP-NODE"_tag},
    {ph_flexray_controller::max_dynamic_payload_length, "MAXIMUM-DYNAMIC-PAYLOAD-LENGTH"_tag},
    {ph_flexray_controller::cluster_drift_damping, "CLUSTER-DRIFT-DAMPING"_tag},
    {ph_flexray_controller::decoding_correction, "DECODING-CORRECTION"_tag},
    {ph_flexray_controller::listen_timeout, "LISTEN-TIMEOUT"_tag},
    {ph_flexray_controller::max_drift, "MAX-DRIFT"_tag},
    {ph_flexray_controller::extern_offset_correction, "EXTERN-OFFSET-CORRECTION"_tag},
    {ph_flexray_controller::extern_rate_correction, "EXTERN-RATE-CORRECTION"_tag},
    {ph_flexray_controller::latest_tx, "LATEST-TX"_tag},
    {ph_flexray_controller::micro_per_cycle, "MICRO-PER-CYCLE"_tag},
    {ph_flexray_controller::offset_correction_out, "OFFSET-CORRECTION-OUT"_tag},
    {ph_flexray_controller::rate_correction_out, "RATE-CORRECTION-OUT"_tag},
    {ph_flexray_controller::samples_per_microtick, "SAMPLES-PER-MICROTICK"_tag},
    {ph_flexray_controller::delay_compensation_a, "DELAY-COMPENSATION-A"_tag},
    {ph_flexray_controller::delay_compensation_b, "DELAY-COMPENSATION-B"_tag},
    {ph_flexray_controller::wake_up_pattern, "WAKE-UP-PATTERN"_tag},
    {ph_flexray_controller::allow_halt_due_to_clock, "ALLOW-HALT-DUE-TO-CLOCK"_tag},
    {ph_flexray_controller::allow_passive_to_active, "ALLOW-PASSIVE-TO-ACTIVE"_tag},
    {ph_flexray_controller::accepted_startup_range, "ACCEPTED-STARTUP-RANGE"_tag},
    {ph_flexray_controller::macro_initial_offset_a, "MACRO-INITIAL-OFFSET-A"_tag},
    {ph_flexray_controller::macro_initial_offset_b, "MACRO-INITIAL-OFFSET-B"_tag},
    {ph_flexray_controller::micro_initial_offset_a, "MICRO-INITIAL-OFFSET-A"_tag},
    {ph_flexray_controller::micro_initial_offset_b, "MICRO-INITIAL-OFFSET-B"_tag},
    {ph_flexray_controller::single_slot_enabled, "SINGLE-SLOT-ENABLED"_tag},
    {ph_flexray_controller::microtick, "MICROTICK-DURATION"_tag},
};

// Only what stands directly in the CAN controller element belongs here. Anything from the
// configuration requirements goes in the table below.
constexpr XmlBusParameter can_parameters[] = {
    {ph_can_controller::wake_up_by_controller_supported, "WAKE-UP-BY-CONTROLLER-SUPPORTED"_tag},
};

// Kept apart from can_parameters because these elements sit two levels down. Moving a row between
// the tables would make its lookup search the wrong node.
constexpr XmlBusParameter can_timing_requirements[] = {
    {ph_can_controller::max_number_of_time_quanta_per_bit, "MAX-NUMBER-OF-TIME-QUANTA-PER-BIT"_tag},
    {ph_can_controller::max_sample_point, "MAX-SAMPLE-POINT"_tag},
    {ph_can_controller::max_sync_jump_width, "MAX-SYNC-JUMP-WIDTH"_tag},
    {ph_can_controller::min_number_of_time_quanta_per_bit, "MIN-NUMBER-OF-TIME-QUANTA-PER-BIT"_tag},
    {ph_can_controller::min_sample_point, "MIN-SAMPLE-POINT"_tag},
    {ph_can_controller::min_sync_jump_width, "MIN-SYNC-JUMP-WIDTH"_tag},
};

// Fills one property list from two places, so users of the controller needn't know where in the
// file a value stood.
PhRef<PhPropertyList> read_can_parameters(XmlNodeRef controller)
{
    const auto list = read_bus_parameters(ph_can_controller::list_name, controller, can_parameters);
    // Found once and reused for each row below.
    const XmlNodeRef requirements =
        controller.find_child("CAN-CONTROLLER-ATTRIBUTES"_tag, "CAN-CONTROLLER-CONFIGURATION-REQUIREMENTS"_tag);
    for (const XmlBusParameter& source : can_timing_requirements)
        add_bus_parameter(*list, source.parameter, requirements.find_child(source.tag));
    return list;
}

// The layouts spell the FlexRay connector differently: FLEX-RAY in version 3 and FLEXRAY in
// version 4. A name from the wrong layout is refused, and read_ecu_instance then reports it as an
// invalid element instead of reading it.
bool is_connector(int tag, Layout layout)
{
    switch (tag) {
    case "CAN-COMMUNICATION-CONNECTOR"_tag: return true;
    case "COMMUNICATION-CONNECTOR"_tag:
    case "FLEX-RAY-COMMUNICATION-CONNECTOR"_tag: return layout == Layout::v3;
    case "FLEXRAY-COMMUNICATION-CONNECTOR"_tag: return layout == Layout::v4;
    default: return false;
    }
}

} // namespace

// Reads controllers first and connectors second. This order is required, because read_connector
// looks up its controller among those already attached to this ECU.
PhRef<PhEcu> SystemReader::read_ecu_instance(const Entry& entry) const
{
    const auto ecu = new_identified<PhEcu>(entry);
    for (const XmlNodeRef node : entry.node.find_child("COMM-CONTROLLERS"_tag)) {
        // Only these two kinds get through, and read_controller relies on that.
        if (node.tag() == "FLEXRAY-COMMUNICATION-CONTROLLER"_tag || node.tag() == "CAN-COMMUNICATION-CONTROLLER"_tag)
            ecu->controllers.append(read_controller({node, ecu->id()}));
        else
            reader_.invalid_element("COMM-CONTROLLERS", node);
    }
    // Connectors of both buses stand in one list and are all read the same way; only the accepted
    // names depend on the layout.
    for (const XmlNodeRef node : entry.node.find_child("CONNECTORS"_tag)) {
        if (is_connector(node.tag(), layout_))
            ecu->connectors.append(read_connector(*ecu, node));
        else
            reader_.invalid_element("CONNECTORS", node);
    }
    return ecu;
}

// Chooses the parameter table by element name. Whatever isn't FlexRay is treated as CAN, so a
// third kind of controller needs a branch here as well as in the caller's test.
PhRef<PhController> SystemReader::read_controller(const Entry& entry) const
{
    const auto controller = new_identified<PhController>(entry);
    if (entry.node.tag() == "FLEXRAY-COMMUNICATION-CONTROLLER"_tag)
        controller->properties = read_bus_parameters(ph_flexray_controller::list_name, entry.node, flexray_parameters);
    else
        controller->properties = read_can_parameters(entry.node);
    return controller;
}

// Ties together a channel, which belongs to the layer, and a controller, which belongs to the ECU.
// The ECU is passed as const, yet the controller found in it is changed.
PhRef<PhConnector> SystemReader::read_connector(const PhEcu& ecu, XmlNodeRef node) const
{
    const auto connector = ph_new<PhConnector>();
    // The id is the UUID attribute and not a path built from names, unlike that of ECUs and
    // controllers.
    connector->set_id(collect_text(node.attribute("UUID"_attribute)));
    // The channel is settled before the controller, because the controller receives a copy of this
    // link. A channel that isn't in the layer is represented by a placeholder.
    if (const XmlNodeRef reference = node.find_child("CHANNEL-REF"_tag))
        connector->channel = referenced_or_placeholder(layer_.channels, reference);

    if (const XmlNodeRef reference = node.find_child("COMM-CONTROLLER-REF"_tag)) {
        // The search covers this ECU's controllers only, and no placeholder is made. A reference
        // to another ECU's controller is therefore logged as not found.
        connector->controller = referenced(ecu.controllers, reference);
        // If several connectors name the same controller, the channel of the last one read stays.
        // A connector without a channel reference passes on its unset channel too.
        if (connector->controller)
            connector->controller->channel = connector->channel;
        else
            reader_.log("CONTROLLER '%s' not found\n", collect_text(reference).c_str());
    }
    // Returned even when the controller was not found, so the ECU keeps its link to the channel.
    return connector;
}

} // namespace autosar
