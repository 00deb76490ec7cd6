#pragma once

#include "base/timer_wheel.h"
#include "can/tp/transport_channel.h"
#include "interfaces/rt_job.h"

#include <map>

class CanPort;
class ScriptCall;
class ZelCanIf;
class ZelSignalIfCompiler;

/// The transport channels of a CAN interface's script: `canTpOpen`, `canTpSend`, `canTpClose` and `on CanTpMessage`.
/// They are used on the thread that runs the script, and last until the measurement stops.
class CanScriptTransport final : private ZelTransportHost {
    Q_DECLARE_TR_FUNCTIONS(CanScriptTransport)

public:
    static constexpr std::string_view hook_name = "CanTpMessage";

    CanScriptTransport(ZelCanIf& owner, CanPort& port) : owner_(owner), port_(port) {}

    // While compiling
    int add_definitions();
    int bind_hook(ZelSignalIfCompiler& compiler);

    /// Takes a received data frame, and runs the hook for the message that it completes.
    void put(const CanFrame& frame);
    /// For the end of a measurement, while the bus can still be written to.
    void close_all();

private:
    int open(std::string_view protocol_key, uint32_t tx_key, uint32_t rx_key);
    int send(ScriptCall& call);
    int close(int handle);

    void queue_job();
    void time_passed();
    void run_hook_for_received_messages();
    void arm_timer();

    TransportTime transport_time() const override;
    WriteResult write_frame(const CanFrame& frame) override;
    void message_received(int handle, std::vector<uint8_t> message) override;
    void transport_failed(int handle, const QString& reason) override;

    struct Received {
        int handle;
        std::vector<uint8_t> data;
    };

    ZelCanIf& owner_;
    CanPort& port_;
    uint32_t this_address_ = 0;
    std::map<int, ZelTransportChannel> channels_;
    /// The hook may open and close channels, so it runs only when none of them is at work.
    std::deque<Received> received_;

    ZelRtJob job_{[this] { time_passed(); }};
    ZelCallbackTimer timer_{[this] { queue_job(); }};
    TransportTime timer_deadline_ = no_deadline;
};
