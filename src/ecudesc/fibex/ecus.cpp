// ECUs with their controllers, and the connectors that tie those to channels.

#include "ecudesc/fibex/names.h"
#include "ecudesc/fibex/project_reader.h"
#include "ecudesc/xml/bus_parameters.h"

namespace fibex {
namespace {

// Read only for controllers whose xsi:type names the FlexRay type. Each row ties one property of
// the model to the element that holds its value; the first row alone gives two tags.
constexpr XmlBusParameter flexray_parameters[] = {
    {ph_flexray_controller::startup_sync, "flexray:STARTUP-SYNC"_tag, "flexray:KEY-SLOT-USAGE"_tag},
    {ph_flexray_controller::max_dynamic_payload_length, "flexray:MAX-DYNAMIC-PAYLOAD-LENGTH"_tag},
    {ph_flexray_controller::cluster_drift_damping, "flexray:CLUSTER-DRIFT-DAMPING"_tag},
    {ph_flexray_controller::decoding_correction, "flexray:DECODING-CORRECTION"_tag},
    {ph_flexray_controller::listen_timeout, "flexray:LISTEN-TIMEOUT"_tag},
    {ph_flexray_controller::max_drift, "flexray:MAX-DRIFT"_tag},
    {ph_flexray_controller::extern_offset_correction, "flexray:EXTERN-OFFSET-CORRECTION"_tag},
    {ph_flexray_controller::extern_rate_correction, "flexray:EXTERN-RATE-CORRECTION"_tag},
    {ph_flexray_controller::latest_tx, "flexray:LATEST-TX"_tag},
    {ph_flexray_controller::micro_per_cycle, "flexray:MICRO-PER-CYCLE"_tag},
    {ph_flexray_controller::offset_correction_out, "flexray:OFFSET-CORRECTION-OUT"_tag},
    {ph_flexray_controller::rate_correction_out, "flexray:RATE-CORRECTION-OUT"_tag},
    {ph_flexray_controller::samples_per_microtick, "flexray:SAMPLES-PER-MICROTICK"_tag},
    {ph_flexray_controller::delay_compensation_a, "flexray:DELAY-COMPENSATION-A"_tag},
    {ph_flexray_controller::delay_compensation_b, "flexray:DELAY-COMPENSATION-B"_tag},
    {ph_flexray_controller::wake_up_pattern, "flexray:WAKE-UP-PATTERN"_tag},
    {ph_flexray_controller::allow_halt_due_to_clock, "flexray:ALLOW-HALT-DUE-TO-CLOCK"_tag},
    {ph_flexray_controller::allow_passive_to_active, "flexray:ALLOW-PASSIVE-TO-ACTIVE"_tag},
    {ph_flexray_controller::accepted_startup_range, "flexray:ACCEPTED-STARTUP-RANGE"_tag},
    {ph_flexray_controller::macro_initial_offset_a, "flexray:MACRO-INITIAL-OFFSET-A"_tag},
    {ph_flexray_controller::macro_initial_offset_b, "flexray:MACRO-INITIAL-OFFSET-B"_tag},
    {ph_flexray_controller::micro_initial_offset_a, "flexray:MICRO-INITIAL-OFFSET-A"_tag},
    {ph_flexray_controller::micro_initial_offset_b, "flexray:MICRO-INITIAL-OFFSET-B"_tag},
    {ph_flexray_controller::single_slot_enabled, "flexray:SINGLE-SLOT-ENABLED"_tag},
    {ph_flexray_controller::microtick, "flexray:MICROTICK"_tag},
};

// Builds the property list that marks a LIN controller as master or slave and holds its two timing
// values. The caller has already found the LIN-MASTER element, so the node is present here.
PhRef<PhPropertyList> read_lin_master(XmlNodeRef node)
{
    const auto list = ph_new<PhPropertyList>();
    list->set_name(ph_lin_master::list_name);
    // A missing IS-MASTER-ECU attribute counts as false. The property is set either way, so a list
    // made here states the role even when the file doesn't.
    const bool is_master_ecu = bool_value(node.attribute("IS-MASTER-ECU"_attribute)).value_or(false);
    list->set_int(ph_lin_master::is_master_ecu.key, is_master_ecu);
    add_bus_parameter(*list, ph_lin_master::time_base, node.find_child("lin:TIME-BASE"_tag));
    add_bus_parameter(*list, ph_lin_master::jitter, node.find_child("lin:JITTER"_tag));
    return list;
}

// Chooses the bus by what the element holds: a LIN-MASTER child decides first, and the xsi:type
// attribute is looked at only without one. A controller that matches neither keeps its identity
// but gets no properties from here.
PhRef<PhController> read_controller(XmlNodeRef node)
{
    const auto controller = new_identified<PhController>(node);
    // The type is compared as plain text, prefix included, so a file that binds the FlexRay
    // namespace to another prefix doesn't match and its controller gets no bus parameters.
    if (const XmlNodeRef master = node.find_child("lin:LIN-MASTER"_tag))
        controller->properties = read_lin_master(master);
    else if (node.attribute("xsi:type"_attribute).text() == "flexray:CONTROLLER-TYPE")
        controller->properties = read_bus_parameters(ph_flexray_controller::list_name, node, flexray_parameters);
    return controller;
}

// An explicit port number wins over the dynamic flag. With PORT-NUMBER 30490 the result is 30490
// even if DYNAMICALLY-ASSIGNED is true; with the flag alone it is the dynamic_port marker; with
// neither it is null, which keeps "no port given" apart from both.
PhRef<PhProperty> read_port(XmlNodeRef node)
{
    if (const XmlNodeRef number = node.find_child("it:PORT-NUMBER"_tag))
        return int_property(number);
    if (bool_value(node.find_child("it:DYNAMICALLY-ASSIGNED"_tag)).value_or(false))
        return ph_int(PhApplicationEndpoint::dynamic_port);
    return {};
}

} // namespace

// Relies on read_project having filled the functions, channels and service interfaces of the
// layer, since the references below are looked up there as the ECU is read.
PhRef<PhEcu> ProjectReader::read_ecu(XmlNodeRef node) const
{
    const auto ecu = new_identified<PhEcu>(node);
    const XmlNodeRef functions = node.find_child("fx:FUNCTION-REFS"_tag);
    for (const XmlNodeRef reference : reader_.items(functions, "fx:FUNCTION-REF"_tag, "fx:FUNCTION_REFS"))
        ecu->functions.append(layer_.find_function_by_id(id_ref(reference)));

    // Controllers have to be read before the connectors: read_connector gets this half-built ECU
    // and searches its controllers for the one that CONTROLLER-REF names.
    const XmlNodeRef controllers = node.find_child("fx:CONTROLLERS"_tag);
    for (const XmlNodeRef controller : reader_.items(controllers, "fx:CONTROLLER"_tag, "fx:CONTROLLERS"))
        ecu->controllers.append(read_controller(controller));

    const XmlNodeRef connectors = node.find_child("fx:CONNECTORS"_tag);
    for (const XmlNodeRef connector : reader_.items(connectors, "fx:CONNECTOR"_tag, "fx:CONNECTORS"))
        ecu->connectors.append(read_connector(*ecu, connector));
    return ecu;
}

/// Also gives the connector's channel to its controller.
PhRef<PhConnector> ProjectReader::read_connector(const PhEcu& ecu, XmlNodeRef node) const
{
    const auto connector = ph_new<PhConnector>();
    connector->set_id(id_of(node));
    // Both lookups give null for a missing or an unknown reference, but only an unknown one is
    // logged. The connector is kept in either case.
    connector->channel = found_or_logged(layer_.channels, node.find_child("fx:CHANNEL-REF"_tag), "CHANNEL");
    connector->controller = found_or_logged(ecu.controllers, node.find_child("fx:CONTROLLER-REF"_tag), "CONTROLLER");
    // The ECU is const here, yet its controllers are reached through references and can be
    // changed. If several connectors name the same controller, the channel of the last one read
    // stays.
    if (connector->controller)
        connector->controller->channel = connector->channel;

    // Network endpoints come first because each application endpoint below looks up its own among
    // those already in this connector.
    const XmlNodeRef network = node.find_child("it:NETWORK-ENDPOINTS"_tag);
    for (const XmlNodeRef entry : reader_.items(network, "it:NETWORK-ENDPOINT"_tag, "NETWORK-ENDPOINTS"))
        connector->network_endpoints.append(read_network_endpoint(entry));

    const XmlNodeRef application = node.find_child("it:APPLICATION-ENDPOINTS"_tag);
    for (const XmlNodeRef entry : reader_.items(application, "it:APPLICATION-ENDPOINT"_tag, "APPLICATION-ENDPOINTS"))
        connector->application_endpoints.append(read_application_endpoint(*connector, entry));
    return connector;
}

// Keeps the addresses in file order. An endpoint without any is still returned, so that
// application endpoints can refer to it by id.
PhRef<PhNetworkEndpoint> ProjectReader::read_network_endpoint(XmlNodeRef node) const
{
    const auto endpoint = ph_new<PhNetworkEndpoint>();
    endpoint->set_id(id_of(node));
    const XmlNodeRef list = node.find_child("it:NETWORK-ENDPOINT-ADDRESSES"_tag);
    for (const XmlNodeRef entry :
         reader_.items(list, "it:NETWORK-ENDPOINT-ADDRESS"_tag, "NETWORK-ENDPOINTS-ADDRESSES")) {
        // Only entries with an IPV4 element yield an address; others are passed over without a log
        // line.
        if (const XmlNodeRef ipv4 = entry.find_child("it:IPV4"_tag))
            endpoint->addresses.append(read_ipv4_address(ipv4));
    }
    return endpoint;
}

// IPV4-ADDRESS-SOURCE decides what is kept. FIXED stores the address and the netmask, while DHCPV4
// stores the type alone, even if the file also gives an address.
PhRef<PhEndpointAddress> ProjectReader::read_ipv4_address(XmlNodeRef node) const
{
    const PhString address = collect_text(node.find_child("it:IP-ADDRESS"_tag));
    const PhString netmask = collect_text(node.find_child("it:NETWORKMASK"_tag));
    const PhString source = collect_text(node.find_child("it:IPV4-ADDRESS-SOURCE"_tag));
    // Logged before the source is examined, so the log also shows texts that the result drops.
    reader_.log("process endpoint address/IPv4, addr=%s nmask=%s src=%s\n", address.c_str(), netmask.c_str(),
                source.c_str());

    const auto result = ph_new<PhEndpointAddress>();
    if (source == "FIXED") {
        result->address_type = PhAddressType::fixed;
        result->address = address;
        result->netmask = netmask;
    } else if (source == "DHCPV4") {
        result->address_type = PhAddressType::dhcp_v4;
    }
    // Any other source, an absent one included, ends here with a result whose fields are
    // untouched. It is not null, and the caller appends it like the rest.
    return result;
}

// The connector must already hold its network endpoints, because NETWORK-ENDPOINT-REF is resolved
// within this connector and not across the ECU or the layer.
PhRef<PhApplicationEndpoint> ProjectReader::read_application_endpoint(const PhConnector& connector,
                                                                      XmlNodeRef node) const
{
    const auto endpoint = ph_new<PhApplicationEndpoint>();
    endpoint->set_id(id_of(node));
    const XmlNodeRef transport = node.find_child("it:IT-TRANSPORT-PROTOCOL-CONFIGURATION"_tag);
    // UDP and TCP are read independently, so an endpoint can have both ports, one or none. The
    // lookups run without a check for the transport element, which relies on find_child accepting
    // an absent node.
    endpoint->udp_port = read_port(transport.find_child("it:UDP-TP"_tag, "it:UDP-PORT"_tag));
    endpoint->tcp_port = read_port(transport.find_child("it:TCP-TP"_tag, "it:TCP-PORT"_tag));
    endpoint->network_endpoint = found_or_logged(connector.network_endpoints,
                                                 node.find_child("it:NETWORK-ENDPOINT-REF"_tag), "NETWORK-ENDPOINT");

    const XmlNodeRef list = node.find_child("it:PROVIDED-SERVICE-INSTANCES"_tag);
    for (const XmlNodeRef entry : reader_.items(list, "it:PROVIDED-SERVICE-INSTANCE"_tag, "PROVIDED-SERVICE-INSTANCES"))
        endpoint->service_instances.append(read_service_instance(entry));
    return endpoint;
}

// Service interfaces are read before the ECUs, so a null result of this lookup means that the
// layer has none with that id.
PhRef<PhServiceInstance> ProjectReader::read_service_instance(XmlNodeRef node) const
{
    const auto instance = ph_new<PhServiceInstance>();
    instance->set_id(id_of(node));
    const PhString interface_id = id_ref(node.find_child("service:SERVICE-INTERFACE-REF"_tag));
    instance->service_interface = layer_.find_service_interface_by_id(interface_id);
    // Unlike found_or_logged, this also logs when the reference element itself is missing. The
    // instance is kept without an interface.
    if (!instance->service_interface)
        reader_.log("SERVICE-INTERFACE '%s' not found\n", interface_id.c_str());
    instance->instance_identifier = int_property(node.find_child("it:INSTANCE-IDENTIFIER"_tag));
    return instance;
}

} // namespace fibex
