#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct soap;

/// What the sequence start asks of the measuring module, beside the fixed values that it always sends.
struct MsxSequenceRequest {
    uint32_t channel_count = 0;
    std::array<uint32_t, 16> channel_list{};
    std::array<uint32_t, 16> gains{};
    std::array<uint32_t, 16> polarities{};
    uint32_t delay_us = 1000;
};

/// The operations of the measuring module's web service on one SOAP context: SOAP 1.1 over HTTP on a kept-alive
/// connection, five seconds for each send and receive and one for the connect. The module's namespaces are taken
/// with any beginning, as long as they end as its schemas do.
class MsxService {
public:
    /// What a call gave: the transport's result (0 when it went through) and the module's two codes.
    struct Answer {
        int call = 0;
        int return_value = 0;
        int syserrno = 0;
    };

    MsxService();
    ~MsxService();
    MsxService(const MsxService&) = delete;
    MsxService& operator=(const MsxService&) = delete;

    /// False when no context could be made; no call may be made then.
    bool is_valid() const { return context_ != nullptr; }
    /// "host:port"; requests go to its path "/".
    void set_endpoint(const std::string& host_and_port) { url_ = "http://" + host_and_port; }

    Answer get_module_type(std::string& text);
    /// The kind of each input: 0 voltage, 1 current.
    Answer get_channel_types(std::array<uint32_t, 16>& types);
    Answer init_and_start_sequence(const MsxSequenceRequest& request);
    Answer stop_and_release_sequence();
    Answer strerror(int errnum, std::string& text);

    /// The fault text of the last call that failed.
    const std::string& fault() const { return fault_; }

private:
    Answer finish(Answer answer);

    struct ContextDeleter {
        void operator()(soap* context) const;
    };

    std::unique_ptr<soap, ContextDeleter> context_;
    std::string url_;
    std::string fault_;
};
