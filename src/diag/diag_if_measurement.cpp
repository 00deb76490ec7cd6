#include "diag/diag_if.h"

#include "can/can_if.h"
#include "diag/diag_frame_receiver.h"
#include "diag/diag_handlers.h"
#include "diag/diag_reader_log.h"
#include "diag/diag_setup_files.h"
#include "diag/diag_signal.h"
#include "interfaces/scripting/diag_seed_key_handler.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/signal_registrations.h"

#include <QLoggingCategory>
#include <QThread>

namespace {

Q_LOGGING_CATEGORY(diag_start_log, "zel.diag.measurement", QtWarningMsg)

constexpr uint32_t extended_bit = 0x80000000;
constexpr uint32_t can_data_length = 8;
constexpr int setup_block_kind = 1;
constexpr int start_block_kind = 2;
constexpr uint8_t start_block_byte = 0x22;

std::optional<uint32_t> property_value(const PhProperty* property)
{
    if (!property || !property->has_value())
        return std::nullopt;
    return uint32_t(property->to_int());
}

} // namespace

PhByteOrder ZelDiagIf::protocol_byte_order() const
{
    const PhProtocol* protocol = description_set_ ? description_set_->protocol.get() : nullptr;
    return protocol ? protocol->byte_order() : PhByteOrder::undefined;
}

void ZelDiagIf::bind_bus_interface()
{
    for (ZelSignalIf* interface : ZelSignalIf::interfaces()) {
        if (interface == this || interface->name() != channel_name_)
            continue;
        if (interface->type_name() == "CAN") {
            can_if_ = static_cast<ZelCanIf*>(interface);
            return;
        }
        if (interface->type_name() == "Udp") {
            udp_if_ = interface;
            return;
        }
    }
}

void ZelDiagIf::choose_protocol()
{
    if (!description_set_)
        set_description_set(std::make_unique<DiagDescriptionSet>());
    DiagDescriptionSet& set = *description_set_;
    if (set.group) {
        set.protocol.reset();
        set.transport.reset();
        for (PhProtocol* protocol : set.group->protocols) {
            if (!diag_is_measurement_protocol(protocol->protocol_type))
                continue;
            PhTransport* transport = nullptr;
            if (can_if_)
                transport = protocol->find_transport(PhTransportType::can);
            if (!transport && udp_if_)
                transport = protocol->find_transport(PhTransportType::udp);
            if (transport) {
                set.protocol = protocol;
                set.transport = transport;
                break;
            }
        }
    }
    if (!set.protocol && options_protocol_) {
        set.protocol = options_protocol_;
        // The options name a CAN transport for KWP, which no description file can.
        if (can_if_)
            set.transport = options_protocol_->find_transport(PhTransportType::can);
    }
}

void ZelDiagIf::subscribe(uint32_t identifier)
{
    if (!handler_ || frame_receivers_.contains(identifier))
        return;
    auto receiver = std::make_unique<DiagFrameReceiver>(ZelFrameKey{identifier, 0, 0, 0}, *handler_);
    if (udp_if_)
        accept_udp_sender(*receiver);
    ZelSignalIf* bus = can_if_ ? static_cast<ZelSignalIf*>(can_if_) : udp_if_;
    bus->add_frame_subscriber(receiver.get());
    frame_receivers_.emplace(identifier, std::move(receiver));
}

void ZelDiagIf::create_handler()
{
    const DiagDescriptionSet& set = *description_set_;
    const PhProtocol& protocol = *set.protocol;
    const PhTransport& transport = *set.transport;
    const std::optional<uint32_t> receive_id = property_value(transport.can_id_slave);
    const bool on_can = can_if_ && transport.transport_type == PhTransportType::can;
    const bool on_udp = udp_if_ && transport.transport_type == PhTransportType::udp;
    const PhByteOrder order = protocol.byte_order();

    switch (protocol.protocol_type) {
    case PhProtocolType::xcp: {
        auto xcp = std::make_unique<DiagXcpMaster>(*this);
        if (order != PhByteOrder::undefined)
            xcp->set_byte_order(order == PhByteOrder::big_endian ? 1 : 0);
        if (on_can) {
            xcp->set_transport_layer(XcpMaster::on_can, 0, 0);
        } else if (on_udp) {
            xcp->set_transport_layer(XcpMaster::on_udp, 2, 2);
        }
        handler_ = std::move(xcp);
        if (on_can && receive_id) {
            subscribe(*receive_id);
            log_info(tr("Using XCP on CAN"));
        } else if (on_udp) {
            subscribe(packet_frame_key[0]);
            log_info(tr("Using XCP on UDP"));
        }
        break;
    }
    case PhProtocolType::ccp: {
        auto ccp = std::make_unique<DiagCcpMaster>(*this);
        ccp->set_use_seed_key(use_seed_key_);
        if (const auto station = property_value(transport.station_address))
            ccp->set_station_address(*station);
        if (order != PhByteOrder::undefined)
            ccp->set_byte_order(order == PhByteOrder::big_endian ? 1 : 0);
        handler_ = std::move(ccp);
        if (on_can && receive_id)
            subscribe(*receive_id);
        break;
    }
    case PhProtocolType::kwp: {
        auto kwp = std::make_unique<DiagKwpMaster>(*this);
        kwp->set_use_seed_key(use_seed_key_);
        handler_ = std::move(kwp);
        if (on_can && receive_id)
            subscribe(*receive_id);
        break;
    }
    default: return;
    }
    handler_->set_log(reader_log_.get());
    handler_->set_seed_key_handler(script_host().seed_key_handler());
}

int ZelDiagIf::run_init_hooks()
{
    if (handler_)
        log_error(tr("Protocol-Handler already existing"));
    release_measurement();
    if (script_host().seed_key_handler()) {
        log_error(tr("Seed/Key-Handler already existing"));
        script_host().set_seed_key_handler(nullptr);
    }
    bind_bus_interface();
    choose_protocol();

    if (generate_output_files_ && script_for_gateway_)
        DiagSetupFiles(*this).write_address_table(*entity_refs_, atab_file_, dbc_file_);
    if (!dll_file_.isEmpty()) {
        auto seed_key = std::make_unique<DiagSeedKeyHandler>(this, dll_file_);
        seed_key->self_test();
        script_host().set_seed_key_handler(std::move(seed_key));
    }
    if (description_set_->protocol && description_set_->transport)
        create_handler();
    if (handler_)
        handler_->on_setup();
    return ZelSignalIf::run_init_hooks();
}

int ZelDiagIf::start_measurement()
{
    value_retries_ = 3;
    const DiagDescriptionSet* set = description_set_.get();
    if (!set || !set->workspace || !set->group) {
        log_error(tr("No working set available."));
        return -1;
    }
    if (!set->protocol) {
        log_error(tr("No protocol description available."));
        return -1;
    }
    if (!set->transport) {
        log_error(tr("No transport description available."));
        return -1;
    }
    const PhTransport& transport = *set->transport;
    const QString transport_name = QString::fromUtf8(transport.name().c_str());
    log_info(tr("Transport type=%1").arg(int(transport.transport_type)));
    ZelSignalIf* hardware = nullptr;
    if (transport.transport_type == PhTransportType::udp) {
        if (!udp_if_) {
            log_error(tr("Protocol '%1' requires an UDP interface.").arg(transport_name));
            return -1;
        }
        hardware = udp_if_;
    } else if (transport.transport_type == PhTransportType::can) {
        if (!can_if_) {
            log_error(tr("Protocol '%1' requires a CAN interface.").arg(transport_name));
            return -1;
        }
        hardware = can_if_;
    }
    if (!hardware || !handler_) {
        log_error(tr("Can't find or can't use hardware interface '%1'.").arg(channel_name_));
        return -1;
    }
    if (!hardware->is_active()) {
        log_error(tr("Can't use inactive hardware interface '%1'.").arg(hardware->display_name()));
        return -1;
    }
    const PhProtocol& protocol = *set->protocol;
    log_info(tr("Using CommParam '%1' (%2/%3/%4) on hardware interface '%5'.")
                 .arg(QString::fromUtf8(protocol.name().c_str()), ph_byte_order_text(protocol.byte_order()),
                      ph_protocol_type_text(protocol.protocol_type), ph_transport_type_text(transport.transport_type),
                      hardware->display_name()));
    ZelSignalIf::start_measurement();
    create_daq_lists();
    register_daq_signals();
    return 0;
}

void ZelDiagIf::create_daq_lists()
{
    PhProtocol& protocol = *description_set_->protocol;
    if (protocol.daq_lists().empty()) {
        log_warning(tr("No DAQ List"));
        log_warning(tr("Creating Default DAQ List"));
        for (const PhRaster* raster : protocol.rasters()) {
            PhDaqList& list = protocol.daq_lists().append_new();
            list.set_name(raster->name());
        }
    }
    const std::optional<uint32_t> receive_id = property_value(description_set_->transport->can_id_slave);
    for (const PhDaqList* element : protocol.daq_lists()) {
        log_info(tr("Processing DAQ entry ..."));
        const std::optional<uint32_t> channel = property_value(element->event_channel);
        const std::optional<uint32_t> can_id = property_value(element->can_id);
        auto list = std::make_unique<DaqList>(*handler_, channel.value_or(uint32_t(-1)));
        list->set_name(element->name().str());
        const QString channel_text = channel ? QString::number(*channel) : QString("N/A");
        if (udp_if_) {
            // A datagram carries no identifier: every DTO belongs to any list.
            list->set_dto_identifier(DaqList::any_identifier);
            log_info(tr("Create DAQ handler, channel_id=%1.").arg(channel_text));
        } else if (can_if_ && can_id) {
            list->set_dto_identifier(*can_id);
            log_info(tr("Create DAQ handler, channel_id=%1, can_id=%2").arg(channel_text).arg(*can_id));
            subscribe(*can_id);
        } else {
            if (receive_id)
                list->set_dto_identifier(*receive_id);
            log_info(tr("Create DAQ handler, channel_id=%1.").arg(channel_text));
        }
        if (const auto number = property_value(element->number)) {
            list->set_daq_number(int(*number));
            log_info(tr("Assigning DAQ-Number = %1").arg(*number));
        }
        handler_->add_daq_list(std::move(list));
    }
}

void ZelDiagIf::register_daq_signals()
{
    for (ZelSignalRegistration* registration : registrations().all()) {
        const auto* signal = dynamic_cast<const DiagSignal*>(registration->signal());
        if (!signal || !signal->is_defined() || signal->mode() != ZelSignalMode::event || !handler_)
            continue;
        const PhEntity* entity = signal->entity();
        const PhEntityRef* reference = signal->entity_ref();
        if (!entity || !DiagValueCodec::value_coding(*entity) || !entity->address)
            continue;
        const uint32_t channel = reference->raster ? property_value(reference->raster->channel).value_or(0) : 0;
        DaqList* list = handler_->find_daq_list(channel);
        if (!list) {
            list = handler_->find_daq_list(uint32_t(-1));
            if (list)
                list->set_event_channel(channel);
        }
        const QString refused = tr("Unable to register signal '%1', channel_id=%2.").arg(signal->name()).arg(channel);
        if (!list) {
            log_warning(refused);
            continue;
        }
        auto entry = std::make_unique<DiagDaqEntry>(*registration, *entity, protocol_byte_order(), channel,
                                                    uint32_t(entity->address->to_int()),
                                                    property_value(entity->address_extension).value_or(0));
        entry->set_name(entity->name().str());
        entry->set_element(const_cast<PhEntity*>(entity));
        list->add_entry(std::move(entry));
        log_info(tr("Signal '%1' registered, channel_id=%2.").arg(signal->name()).arg(channel));
    }
}

int ZelDiagIf::run_start_hooks()
{
    return open_communication();
}

int ZelDiagIf::open_communication()
{
    qCDebug(diag_start_log, "open_communication (thid=%p)", static_cast<void*>(QThread::currentThread()));
    if (!handler_)
        return ZelSignalIf::run_start_hooks();

    const PhTransport* transport = description_set_->transport;
    const uint32_t tx = transport ? property_value(transport->can_id_master).value_or(0) : 0;
    const uint32_t rx = transport ? property_value(transport->can_id_slave).value_or(0) : 0;
    generated_script_.reset();
    if (can_if_ && script_for_jovix_ && !atab_file_.isEmpty())
        generated_script_ = std::make_unique<DiagGeneratedScript>(tx, rx);
    if (can_if_ && setup_interface_) {
        log_info(tr("Setup Power-On Measurement (%1, %2)....").arg(tx).arg(rx));
        const std::array<uint8_t, 12> block{0x00,
                                            0x01,
                                            0x02,
                                            uint8_t(tx >> 24),
                                            uint8_t(tx >> 16),
                                            uint8_t(tx >> 8),
                                            uint8_t(tx),
                                            0x03,
                                            uint8_t(rx >> 24),
                                            uint8_t(rx >> 16),
                                            uint8_t(rx >> 8),
                                            uint8_t(rx)};
        can_if_->driver_send_block(setup_block_kind, block);
    }
    // A script may have loaded another library since the last connect and so deleted the one the handler knew.
    handler_->set_seed_key_handler(script_host().seed_key_handler());
    int result = map_master_result(handler_->connect());
    if (const std::string identification = handler_->ecu_identification(0); !identification.empty())
        log_info(tr("ECU Identification: '%1'").arg(QString::fromStdString(identification)));
    if (result == 0)
        result = map_master_result(handler_->setup_daq());
    if (!gen_suppl_file_.isEmpty())
        DiagSetupFiles(*this).write_supplementary_file(dto_lists(), gen_suppl_file_);
    if (can_if_ && setup_interface_)
        can_if_->driver_send_block(start_block_kind, std::array{start_block_byte});
    if (result == 0)
        result = ZelSignalIf::run_start_hooks();
    write_dto_files();
    return result;
}

std::vector<DiagDtoList> ZelDiagIf::dto_lists() const
{
    std::vector<DiagDtoList> lists;
    if (!handler_)
        return lists;
    uint32_t timestamp_size = 0;
    if (const auto* xcp = dynamic_cast<const XcpMaster*>(handler_.get()); xcp && xcp->timestamps_enabled())
        timestamp_size = xcp->timestamp_size();
    for (const auto& list : handler_->daq_lists()) {
        DiagDtoList& dto = lists.emplace_back(DiagDtoList{.daq_number = list->daq_number(),
                                                          .first_pid = list->first_pid(),
                                                          .dto_identifier = list->dto_identifier(),
                                                          .timestamp_size = timestamp_size});
        for (const auto& entry : list->entries()) {
            dto.entries.push_back({.size = entry->size(),
                                   .odt = entry->odt_number(),
                                   .offset = entry->offset(),
                                   .entity = static_cast<PhEntity*>(entry->element())});
        }
    }
    return lists;
}

void ZelDiagIf::write_dto_files()
{
    if (generate_output_files_ && (setup_interface_ || script_for_jovix_)) {
        DiagSetupFiles(*this).write_dto_database(dto_lists(), handler_->dto_header_size(), protocol_byte_order(),
                                                 dbc_file_);
    }
    if (generated_script_) {
        DiagSetupFiles(*this).save_text(atab_file_, generated_script_->text());
        generated_script_.reset();
    }
}

int ZelDiagIf::send_frame(std::span<const uint8_t> bytes)
{
    if (udp_if_)
        return send_datagram(bytes);
    const PhTransport* transport = description_set_ ? description_set_->transport.get() : nullptr;
    const std::optional<uint32_t> tx = transport ? property_value(transport->can_id_master) : std::nullopt;
    if (!can_if_ || !tx)
        return 0;
    CanFrame frame{.id = *tx & ~extended_bit, .flags = CANMSG_FLAG_TXACK};
    if (*tx & extended_bit)
        frame.flags |= CANMSG_FLAG_EXT_ID;
    std::array<uint8_t, can_data_length> data{};
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), can_data_length), data.begin());
    frame.set_payload(data);
    if (generated_script_ && script_for_jovix_)
        generated_script_->add_frame(data);
    return can_if_->send_message(frame);
}

int ZelDiagIf::run_stop_hooks()
{
    // The thread's last step: what `stop` cut short is over, and the script's stop hooks and the disconnect talk to
    // the ECU as usual.
    if (handler_ && is_stopping())
        handler_->resume_waits();
    ZelSignalIf::run_stop_hooks();
    if (handler_)
        handler_->disconnect();
    return 0;
}

int ZelDiagIf::stop()
{
    // A request in progress gives up at once, and so does any that the thread starts before it sees the stop; the
    // thread's stop hooks then disconnect.
    if (handler_)
        handler_->abort_wait();
    if (ZelSignalIf::stop() != 0)
        return -1;
    if (handler_)
        handler_->on_shutdown();
    release_measurement();
    return 0;
}

void ZelDiagIf::release_measurement()
{
    // Unsubscribing waits for a dispatch in progress; only then can the receivers and the handler go.
    for (auto& [identifier, receiver] : frame_receivers_) {
        if (can_if_)
            can_if_->remove_frame_subscriber(receiver.get());
        if (udp_if_)
            udp_if_->remove_frame_subscriber(receiver.get());
    }
    frame_receivers_.clear();
    handler_.reset();
    can_if_ = nullptr;
    udp_if_ = nullptr;
}
