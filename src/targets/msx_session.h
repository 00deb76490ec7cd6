#pragma once

#include "platform/ip_socket.h"
#include "targets/channel_settings.h"
#include "targets/msx_service.h"

#include <QString>

#include <memory>

class ZelSignalIf;

/// One run of a measuring module: the web service on port 5555 configures and starts an acquisition sequence, and
/// the module streams a record a sample on a TCP connection to its port 8989.
///
/// Each input's first mode is its range (0 for 10 V, 1 for 5 V), the second its polarity (0 unipolar, 1 bipolar).
class MsxSession {
public:
    static constexpr uint16_t service_port = 5555;
    static constexpr uint16_t data_port = 8989;
    static constexpr int data_connect_timeout_ms = 5000;
    static constexpr int shortest_interval_us = 1000;
    /// Starts of the sequence while the module answers that one still runs.
    static constexpr int start_attempts = 3;
    static constexpr int sequence_running = -100;
    static constexpr int record_head_length = 12;

    enum CreateSocketResult { socket_made = 0, host_unknown = -175, connect_failed = -177, buffer_refused = -178 };

    /// `owner` takes the log lines; without one they go to the debug output.
    explicit MsxSession(const ZelSignalIf* owner) : owner_(owner) {}

    /// Configures and starts the sequence; 0 when the module runs it, else -1. What was made stays until `stop`.
    int start(const DeviceChannels& channels, int sample_interval_us, const QString& address);
    /// Ends the sequence and lets go of the data connection and the service.
    int stop();

    int channel_count() const { return channel_count_; }
    int record_length() const { return record_head_length + 4 * channel_count_; }
    platform::TcpConnection& data_socket() { return data_; }

    /// 0 when the call went through and the module did what was asked, else 1, with the lines that say why.
    int check(MsxService& service, const MsxService::Answer& answer, const char* name, bool quiet);

    /// The request of a sequence start for these inputs and this interval.
    static MsxSequenceRequest sequence_request(const DeviceChannels& channels, int sample_interval_us);

private:
    enum class Attempt { started, refused, running };

    Attempt attempt(const DeviceChannels& channels, int sample_interval_us, const std::string& address);
    int create_socket(const std::string& host, int receive_buffer);
    void log(const char* format, ...) const Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);

    const ZelSignalIf* owner_;
    std::unique_ptr<MsxService> service_;
    platform::TcpConnection data_;
    int channel_count_ = 0;
};
