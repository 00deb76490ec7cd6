/*
 * Brings a measuring module from its settings to a running sequence and ends it again. start
 * repeats attempt, which builds the request, opens the service, queries the module, connects the
 * data socket and starts the sequence last. check turns an answer into log lines and a 0 or 1 that
 * decides whether the attempt goes on. service_ and data_ survive a failed start, so stop has to
 * follow in either case.
 */
#include "targets/msx_session.h"

#include "interfaces/signal_if.h"
#include "targets/targets_log.h"

#include <cstdarg>

namespace {

const char* type_text(uint32_t type)
{
    return type == 0 ? "VOLTAGE" : "CURRENT";
}

} // namespace

MsxSequenceRequest MsxSession::sequence_request(const DeviceChannels& channels, int sample_interval_us)
{
    MsxSequenceRequest request;
    request.gains.fill(2);
    for (std::size_t input = 0; input < channels.size(); ++input) {
        const DeviceChannel& channel = channels[input];
        if (!channel.active)
            continue;
        // channel_list is packed, while gains and polarities are indexed by input number. With
        // only inputs 2 and 5 active, channel_count is 2, channel_list begins with 2 and 5, and
        // their gains stand in gains[2] and gains[5].
        request.channel_list[request.channel_count++] = static_cast<uint32_t>(input);
        request.gains[input] = channel.modes[0] == 0 ? 1 : 2;
        request.polarities[input] = static_cast<uint32_t>(channel.modes[1]);
    }
    // A shorter interval is raised to the limit: 250 becomes 1000, while 2000 stays.
    request.delay_us = static_cast<uint32_t>(std::max(sample_interval_us, shortest_interval_us));
    return request;
}

int MsxSession::start(const DeviceChannels& channels, int sample_interval_us, const QString& address)
{
    const std::string host = address.toStdString();
    for (int attempts = 1;; ++attempts) {
        switch (attempt(channels, sample_interval_us, host)) {
        case Attempt::started: return 0;
        case Attempt::refused: return -1;
        case Attempt::running: break;
        }
        // The count is tested before the clean-up, so three attempts have two stops between them,
        // and the third leaves its service and socket for stop().
        if (attempts == start_attempts)
            return -1;
        log("Try to stop and restart.... \n");
        check(*service_, service_->stop_and_release_sequence(), "soap_call_MSXE301x__AnalogInputStopAndReleaseSequence",
              false);
        data_.close();
        service_.reset();
    }
}

MsxSession::Attempt MsxSession::attempt(const DeviceChannels& channels, int sample_interval_us,
                                        const std::string& address)
{
    const MsxSequenceRequest request = sequence_request(channels, sample_interval_us);
    for (uint32_t position = 0; position < request.channel_count; ++position)
        log("assign %u -> phys=%u\n", position, request.channel_list[position]);
    log("Number of Channels = %u\n", request.channel_count);

    service_ = std::make_unique<MsxService>();
    if (!service_->is_valid()) {
        log("Fail to initialize the SOAP connection\n");
        return Attempt::refused;
    }
    // The line names the endpoint without its scheme.
    const std::string endpoint = address + ":" + std::to_string(service_port);
    service_->set_endpoint(endpoint);
    log("SOAP IP Address: %s\n", endpoint.c_str());

    std::string module_type;
    const MsxService::Answer type_answer = service_->get_module_type(module_type);
    log("soap_call_MXCommon__GetModuleType () -> %d\n", type_answer.call);
    if (check(*service_, type_answer, "soap_call_MXCommon__GetModuleType", true) != 0)
        return Attempt::refused;
    log("Module Type: %s\n", module_type.c_str());

    std::array<uint32_t, 16> types{};
    if (check(*service_, service_->get_channel_types(types), "soap_call_MSXE301x__AnalogInputGetChannelType", false) !=
        0)
        return Attempt::refused;
    log("Channels type : \n");
    for (std::size_t i = 0; i < types.size(); ++i)
        log("  Channel %zu : %s, gain=%u, pol=%u, ci=%u\n", i, type_text(types[i]), request.gains[i],
            request.polarities[i], request.channel_list[i]);

    // Set before record_length() is called, which computes from it: 3 channels give 12 + 4 * 3 =
    // 24 bytes, the receive buffer asked for.
    channel_count_ = static_cast<int>(request.channel_count);
    const int created = create_socket(address, record_length());
    log("create_socket_result=%d, socket=%d\n", created, data_.is_open() ? int(data_.handle()) : -1);
    if (created != socket_made)
        return Attempt::refused;

    // Started only once the data connection stands, so that the module's first records have a
    // receiver.
    const MsxService::Answer started = service_->init_and_start_sequence(request);
    if (check(*service_, started, "soap_call_MSXE301x__AnalogInputInitAndStartSequence", false) == 0)
        return Attempt::started;
    // Only this one code is worth another try, and only if the call itself went through; a
    // transport failure leaves return_value at 0.
    return started.call == 0 && started.return_value == sequence_running ? Attempt::running : Attempt::refused;
}

int MsxSession::stop()
{
    // There is no service before the first start or after an earlier stop. A failed release is
    // logged but does not keep the rest from being let go.
    if (service_)
        check(*service_, service_->stop_and_release_sequence(), "soap_call_MSXE301x__AnalogInputStopAndReleaseSequence",
              false);
    data_.close();
    service_.reset();
    return 0;
}

int MsxSession::check(MsxService& service, const MsxService::Answer& answer, const char* name, bool quiet)
{
    if (answer.call == 0 && answer.return_value == 0) {
        if (!quiet)
            log("SOAP: '%s' OK\n", name);
        return 0;
    }
    log("'%s' SOAP error: %d, response error: %d\n", name, answer.call, answer.return_value);
    if (answer.call != 0) {
        // Read before any further call on the service, as the next one replaces the fault text.
        log("SOAP Error : %s\n", service.fault().c_str());
        return 1;
    }
    // The module's text is fetched for -1 whatever syserrno holds, and for -100 or lower only with
    // a non-zero syserrno: neither -100 with 0 nor -5 with 16 asks for it.
    if (answer.return_value == -1 || (answer.return_value <= sequence_running && answer.syserrno != 0)) {
        std::string text;
        if (service.strerror(answer.syserrno, text).call != 0)
            log("SOAP Error: %s\n", service.fault().c_str());
        else
            log("Error: %s\n", text.c_str());
    }
    return 1;
}

int MsxSession::create_socket(const std::string& host, int receive_buffer)
{
    const std::optional<uint32_t> address = platform::resolve_ipv4(host);
    if (!address)
        return host_unknown;
    // A refused buffer keeps its own code, while no_socket and failed both end as connect_failed.
    switch (data_.connect({*address, data_port}, data_connect_timeout_ms, platform::no_handle, receive_buffer)) {
    case platform::TcpConnection::Connect::connected: return socket_made;
    case platform::TcpConnection::Connect::buffer_refused: return buffer_refused;
    case platform::TcpConnection::Connect::no_socket:
    case platform::TcpConnection::Connect::failed: break;
    }
    return connect_failed;
}

// The module's own texts are part of the line, so the line is never a format itself.
void MsxSession::log(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    const QString line = QString::vasprintf(format, arguments);
    va_end(arguments);
    if (owner_)
        owner_->log_info_printf("%s", qUtf8Printable(line));
    else
        qCDebug(targets_log, "%s", qUtf8Printable(line));
}
