#pragma once

// Vehicle networks: frames on the channels of clusters, the ECUs connected to them, and their services.

#include "ecudesc/model/structure.h"

class PhCluster;

enum class PhBusType { unknown, can, lin, most, flexray, ethernet };

enum class PhFrameType {
    undefined,
    nm,
    diag_state,
    diag_request,
    diag_response,
    tpl,
    xcp_pre_configured,
    xcp_runtime_configured,
    service,
    other,
    application,
};

class PhFrame : public PhElementOf<PhKind::frame> {
public:
    PhFrameType frame_type = PhFrameType::undefined;
    PhRef<PhStructure> structure;
};

/// The place of a frame on a channel.
class PhFrameTriggering : public PhElementOf<PhKind::frame_triggering> {
public:
    static constexpr uint32_t extended_id_flag = 0x80000000;

    PhRef<PhFrame> frame;
    PhRef<PhProperty> identifier; ///< a CAN identifier, perhaps with `extended_id_flag`, or a FlexRay slot
    PhRef<PhProperty> base_cycle;
    PhRef<PhProperty> cycle_repetition;
};

class PhChannel : public PhElementOf<PhKind::channel> {
public:
    /// The cluster that added the channel last, as long as it lives.
    PhCluster* cluster() const { return cluster_; }

    PhBusType protocol_type = PhBusType::unknown;
    PhList<PhFrameTriggering> frame_triggerings;

private:
    friend class PhCluster;

    PhCluster* cluster_ = nullptr;
};

class PhCluster : public PhElementOf<PhKind::cluster> {
public:
    ~PhCluster() override;

    const PhList<PhChannel>& channels() const { return channels_; }
    void add_channel(PhChannel* channel); ///< null is ignored

    PhByteOrder byte_order = PhByteOrder::undefined;
    PhBusType protocol_type = PhBusType::unknown;
    PhRef<PhPropertyList> properties;
    PhRef<PhProperty> speed; ///< bits per second

private:
    PhList<PhChannel> channels_;
};

/// An event or a method of a service interface has an identifier and may have parameters.
class PhServiceEvent : public PhElementOf<PhKind::service_event> {
public:
    PhRef<PhProperty> event_identifier;
    PhRef<PhStructure> input_parameters;
};

class PhServiceMethod : public PhElementOf<PhKind::service_method> {
public:
    PhRef<PhProperty> method_identifier;
    PhRef<PhStructure> input_parameters;
};

class PhServiceField : public PhElementOf<PhKind::service_field> {
public:
    PhRef<PhProperty> notification_identifier;
    PhRef<PhProperty> getter_identifier;
    PhRef<PhProperty> setter_identifier;
    PhRef<PhParameter> data;
};

class PhServiceInterface : public PhElementOf<PhKind::service_interface> {
public:
    PhRef<PhProperty> service_identifier;
    PhList<PhServiceEvent> events;
    PhList<PhServiceMethod> methods;
    PhList<PhServiceField> fields;
};

class PhServiceInstance : public PhElementOf<PhKind::service_instance> {
public:
    PhRef<PhServiceInterface> service_interface;
    PhRef<PhProperty> instance_identifier;
};

enum class PhAddressType { other, fixed, dhcp_v4 };

class PhEndpointAddress : public PhElementOf<PhKind::endpoint_address> {
public:
    PhAddressType address_type = PhAddressType::other;
    PhString address;
    PhString netmask;
};

class PhNetworkEndpoint : public PhElementOf<PhKind::network_endpoint> {
public:
    PhList<PhEndpointAddress> addresses;
};

class PhApplicationEndpoint : public PhElementOf<PhKind::application_endpoint> {
public:
    static constexpr int dynamic_port = -1;

    PhRef<PhProperty> udp_port;
    PhRef<PhProperty> tcp_port;
    PhRef<PhNetworkEndpoint> network_endpoint;
    PhList<PhServiceInstance> service_instances;
};

class PhController : public PhElementOf<PhKind::controller> {
public:
    PhRef<PhChannel> channel; ///< of the connector that names the controller
    PhRef<PhPropertyList> properties;
};

class PhConnector : public PhElementOf<PhKind::connector> {
public:
    PhRef<PhChannel> channel;
    PhRef<PhController> controller;
    PhList<PhNetworkEndpoint> network_endpoints;
    PhList<PhApplicationEndpoint> application_endpoints;
};

class PhFunction : public PhElementOf<PhKind::function> {
public:
    PhList<PhSignal> input_signals;
    PhList<PhSignal> output_signals;
};

class PhEcu : public PhElementOf<PhKind::ecu> {
public:
    PhList<PhFunction> functions;
    PhList<PhConnector> connectors;
    PhList<PhController> controllers;
};
