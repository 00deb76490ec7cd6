#include "can/tp/script_transport.h"

#include "base/byte_order.h"
#include "base/utf8.h"
#include "can/can_if.h"
#include "can/can_port.h"
#include "can/providers/hw_channel.h"
#include "interfaces/scripting/native_arguments.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/scripting/signal_if_compiler.h"
#include "script/machine/script_call.h"

namespace {

constexpr std::string_view declarations = R"(
struct CanTpMessage { int handle; int length; byte data[4096]; };
CanTpMessage this_tp_message;

int canTpOpen (char key[], int tx_id, int rx_id);
int canTpSend (int handle, byte data[], int length);
int canTpClose (int handle);
)";

constexpr std::size_t length_offset = 4;
constexpr std::size_t data_offset = 8;
constexpr uint32_t hook_address = 0;
constexpr std::size_t most_channels = 256;

} // namespace

int CanScriptTransport::add_definitions()
{
    const auto open_channel = [this](ScriptCall& call) {
        call.return_int(open(call.text(0), uint32_t(call.get_int(1)), uint32_t(call.get_int(2))));
    };
    ZelScriptRuntime& runtime = owner_.script_host().runtime();
    const int result = runtime.add_definitions(
        declarations, {
                          {"canTpOpen", open_channel},
                          {"canTpSend", [this](ScriptCall& call) { call.return_int(send(call)); }},
                          {"canTpClose", [this](ScriptCall& call) { call.return_int(close(call.get_int(0))); }},
                      });
    this_address_ = runtime.address_of("this_tp_message").value_or(0);
    return result;
}

int CanScriptTransport::bind_hook(ZelSignalIfCompiler& compiler)
{
    if (owner_.script_host().find_script_trigger(hook_address, script_trigger_kind::record))
        return compiler.refuse(tr("There is an 'on CanTpMessage' hook already"));
    compiler.add_hook(script_trigger_kind::record, hook_name, hook_address);
    return compiler.define_this("this_tp_message") ? 0 : -1;
}

int CanScriptTransport::open(std::string_view protocol_key, uint32_t tx_key, uint32_t rx_key)
{
    if (owner_.is_lin() || channels_.size() >= most_channels) {
        owner_.log_error(owner_.is_lin() ? tr("Transport protocols need a CAN interface.")
                                         : tr("Too many transport channels are open."));
        return -1;
    }
    int handle = 1;
    while (channels_.contains(handle))
        ++handle;
    ZelTransportHost& host = *this;
    if (!channels_.try_emplace(handle, host, handle).first->second.open(from_utf8(protocol_key), tx_key, rx_key)) {
        channels_.erase(handle);
        return -1;
    }
    return handle;
}

int CanScriptTransport::send(ScriptCall& call)
{
    const auto channel = channels_.find(call.get_int(0));
    const auto message = array_argument(call, 1, call.get_int(2));
    if (channel == channels_.end() || !message || !channel->second.send(*message))
        return -1;
    arm_timer();
    return 0;
}

int CanScriptTransport::close(int handle)
{
    const auto channel = channels_.find(handle);
    if (channel == channels_.end())
        return -1;
    channel->second.close();
    channels_.erase(channel);
    std::erase_if(received_, [handle](const Received& message) { return message.handle == handle; });
    return 0;
}

void CanScriptTransport::close_all()
{
    while (!channels_.empty())
        close(channels_.begin()->first);
    if (std::exchange(timer_deadline_, no_deadline) != no_deadline)
        owner_.timer_wheel()->cancel_timer(timer_);
    owner_.remove_rt_job(job_);
}

void CanScriptTransport::put(const CanFrame& frame)
{
    if (channels_.empty())
        return;
    for (auto& [handle, channel] : channels_)
        channel.put(frame);
    run_hook_for_received_messages();
    arm_timer();
}

void CanScriptTransport::queue_job()
{
    owner_.queue_rt_job(job_);
}

void CanScriptTransport::time_passed()
{
    timer_deadline_ = no_deadline;
    owner_.timer_wheel()->cancel_timer(timer_);
    for (auto& [handle, channel] : channels_)
        channel.time_passed();
    arm_timer();
}

void CanScriptTransport::arm_timer()
{
    TransportTime earliest = no_deadline;
    for (const auto& [handle, channel] : channels_)
        earliest = std::min(earliest, channel.deadline());
    // A timer that fires too early is simply armed again, which spares moving it with every frame.
    ZelTimerWheel* wheel = owner_.timer_wheel();
    if (earliest >= timer_deadline_ || !wheel)
        return;
    timer_deadline_ = earliest;
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(earliest - transport_time());
    wheel->cancel_timer(timer_);
    wheel->add_timer(timer_, uint32_t(std::max<int64_t>(delay.count(), 0)));
}

void CanScriptTransport::run_hook_for_received_messages()
{
    ScriptHost& script = owner_.script_host();
    while (!received_.empty()) {
        std::array<uint8_t, data_offset + transport_buffer_size> record{};
        const Received& message = received_.front();
        store_le<int32_t>(record.data(), message.handle);
        store_le<int32_t>(&record[length_offset], int32_t(message.data.size()));
        std::ranges::copy(message.data, record.begin() + data_offset);
        received_.pop_front();

        const std::scoped_lock lock(script.mutex());
        if (const ScriptTrigger* hook = script.find_script_trigger(hook_address, script_trigger_kind::record))
            script.run_with(hook->function(), this_address_, record);
    }
}

TransportTime CanScriptTransport::transport_time() const
{
    return TransportTime(can_time_now_us());
}

ZelTransportHost::WriteResult CanScriptTransport::write_frame(const CanFrame& frame)
{
    switch (port_.offer(frame)) {
    case CanHwStatus::Success: return WriteResult::written;
    case CanHwStatus::ErrorTxQueueFull: return WriteResult::try_again;
    default: return WriteResult::refused;
    }
}

void CanScriptTransport::message_received(int handle, std::vector<uint8_t> message)
{
    received_.push_back({handle, std::move(message)});
}

void CanScriptTransport::transport_failed(int handle, const QString& reason)
{
    owner_.log_error(tr("Transport channel %1: %2").arg(handle).arg(reason));
}
