/*
 * Moves single values between the ECU's memory and signals or scripts by way of the protocol
 * handler. For signals, prepare_transfer checks the registration and yields address, codec and a
 * piece of the shared transfer_buffer_; get_value then reads and decodes, set_value encodes and
 * writes, and both copy the raw bytes to shadow_image_ after a success. Scripts come in through
 * the natives of add_script_definitions, which use plain addresses with read_target and
 * write_target and leave the shadow image alone. Both ways are refused while the handler is
 * missing or busy.
 */
#include "diag/diag_if.h"

#include "base/timer_wheel.h"
#include "diag/diag_signal.h"
#include "diag/diag_value_codec.h"
#include "diag/masters/ecu_master.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/signal_registration.h"
#include "script/machine/script_call.h"

#include <QLoggingCategory>
#include <QThread>

namespace {

// Only warnings and above are on by default, so the debug lines below appear once this category is
// enabled.
Q_LOGGING_CATEGORY(diag_value_log, "zel.diag.values", QtWarningMsg)

constexpr std::string_view declarations = R"(
__pragma_internal;

int target_read_byte (int addr);
int target_read_word (int addr);
int target_read_long (int addr);
int target_write_byte (int addr, int val);
int target_write_word (int addr, int val);
int target_write_long (int addr, int val);
int diagReadMemory (int address, byte data [], int length);
int diagSendRequest (byte data [], int length);
)";

// Together about 101 * 10 = 1010 ms, the limit for get_value's wait on a handler that is still
// busy after a read.
constexpr int busy_wait_ms = 10;
constexpr int busy_wait_rounds = 101;

/// A value's bytes as the script sees them: the first byte most significant.
uint32_t big_endian_value(std::span<const uint8_t> bytes)
{
    // Each step moves the earlier bytes up by eight bits: 0x12, 0x34 gives 0x12, then 0x1234. No
    // sign is extended, so a single 0xff gives 255.
    uint32_t value = 0;
    for (uint8_t byte : bytes)
        value = value << 8 | byte;
    return value;
}

template <std::size_t size>
std::array<uint8_t, size> big_endian_bytes(uint32_t value)
{
    // Filled from the last byte backwards; high bits that do not fit are dropped, so 0x12345 in
    // two bytes gives 0x23, 0x45.
    std::array<uint8_t, size> bytes{};
    for (std::size_t index = 0; index < size; ++index)
        bytes[size - 1 - index] = uint8_t(value >> (8 * index));
    return bytes;
}

} // namespace

bool ZelDiagIf::handler_ready() const
{
    return handler_ && !handler_->is_busy();
}

int ZelDiagIf::read_signal_value(ZelSignalRegistration& registration, ZelSignalValue& value)
{
    return get_value(registration, value);
}

int ZelDiagIf::write_signal_value(ZelSignalRegistration& registration, const ZelSignalValue& value)
{
    return set_value(registration, value);
}

// A timeout uses up one of value_retries_ and is reported as "no value yet"; only with none left
// does it become communication_timeout. With two left, two timeouts are passed over and the third
// is reported. Other results leave the counter alone.
int ZelDiagIf::transfer_result(int master_result, const ZelSignal& signal, bool writing)
{
    if (master_result == ecu_status::timeout) {
        if (value_retries_ >= 1) {
            --value_retries_;
            if (writing)
                log_warning(tr("Writing signal '%1' timed out.").arg(signal.name()));
            return communication_no_value_yet;
        }
        return communication_timeout;
    }
    return map_master_result(master_result);
}

/// One value's way to or from the ECU.
struct ZelDiagIf::Transfer {
    const DiagSignal& signal;
    DiagValueCodec codec;
    uint32_t address;
    uint32_t extension;
    // A view into transfer_buffer_, not a copy: the next transfer overwrites it.
    std::span<uint8_t> bytes;
};

// An empty result is not an error by itself: status holds what the caller has to return. The stop
// test comes first, so a stopping interface answers "no value yet" whatever the signal is.
std::optional<ZelDiagIf::Transfer> ZelDiagIf::prepare_transfer(ZelSignalRegistration& registration, int& status)
{
    status = communication_ok;
    // Null for a missing signal as well as for one of another class; both end as an internal
    // error.
    const auto* signal = dynamic_cast<const DiagSignal*>(registration.signal());
    if (is_stopping()) {
        status = communication_no_value_yet;
    } else if (!signal || !signal->is_defined()) {
        status = communication_internal_error;
    } else if (const PhEntity* entity = signal->entity(); entity && entity->address) {
        const DiagValueCodec codec(*entity, protocol_byte_order());
        if (!codec.is_valid())
            return std::nullopt;
        if (!handler_ready()) {
            status = communication_protocol_error;
            return std::nullopt;
        }
        const uint32_t extension = entity->address_extension ? uint32_t(entity->address_extension->to_int()) : 0;
        // The codec accepts up to 64 bits, so transfer_buffer_ must have room for eight bytes.
        return Transfer{*signal, codec, uint32_t(entity->address->to_int()), extension,
                        std::span(transfer_buffer_).first(codec.byte_count())};
    }
    return std::nullopt;
}

int ZelDiagIf::get_value(ZelSignalRegistration& registration, ZelSignalValue& value)
{
    int status = communication_ok;
    const std::optional<Transfer> transfer = prepare_transfer(registration, status);
    if (!transfer)
        return status;
    const int result = handler_->read_memory(transfer->address, transfer->extension, transfer->bytes);
    if (result != ecu_status::success)
        return transfer_result(result, transfer->signal, false);

    shadow_image_.write(transfer->address, transfer->bytes);
    // Without a timer wheel the value carries time 0.
    const int64_t now_ms = timer_wheel() ? int64_t(timer_wheel()->current_time()) : 0;
    value = transfer->codec.decode(transfer->bytes, ZelTimestamp::from_milliseconds(now_ms));
    // The value is already decoded here. The wait blocks the calling thread so that a following
    // transfer finds the handler free, and running out of rounds does not turn the read into a
    // failure.
    for (int round = 0; round < busy_wait_rounds && handler_->is_busy(); ++round)
        QThread::msleep(busy_wait_ms);
    return communication_ok;
}

int ZelDiagIf::set_value(ZelSignalRegistration& registration, const ZelSignalValue& value)
{
    if (const ZelSignal* signal = registration.signal(); signal && value.is_integer())
        qCDebug(diag_value_log, "ZelDiagIf::set_value, sig='%s', iv=%d", qUtf8Printable(signal->name()),
                value.to_int());
    else if (signal)
        qCDebug(diag_value_log, "ZelDiagIf::set_value, sig='%s', dv=%lf", qUtf8Printable(signal->name()),
                value.to_double());
    int status = communication_ok;
    const std::optional<Transfer> transfer = prepare_transfer(registration, status);
    if (!transfer)
        return status;
    // encode merges the new bits into what the buffer holds, so the ECU's present bytes must be in
    // it first. If this read fails, nothing is written.
    if (transfer->codec.is_partial()) {
        // Only the coding's bits change: the others are the ECU's and stay.
        const int result = handler_->read_memory(transfer->address, transfer->extension, transfer->bytes);
        if (result != ecu_status::success)
            return transfer_result(result, transfer->signal, true);
    }
    transfer->codec.encode(value, transfer->bytes);
    const int result = handler_->write_memory(transfer->address, transfer->extension, transfer->bytes);
    // Four bytes are printed whatever the length is; those beyond it do not belong to this value.
    qCDebug(diag_value_log, "write: address=%08x, length=%d, data=(%02x %02x %02x %02x)", transfer->address,
            int(transfer->bytes.size()), transfer_buffer_[0], transfer_buffer_[1], transfer_buffer_[2],
            transfer_buffer_[3]);
    if (result != ecu_status::success)
        return transfer_result(result, transfer->signal, true);
    // Reached only after the ECU took the bytes, so a failed write leaves the image as it was.
    shadow_image_.write(transfer->address, transfer->bytes);
    return communication_ok;
}

// Reduces the handler's results to 0 and -1, the codes that diagReadMemory hands to the script.
// The address extension is fixed at 0.
int ZelDiagIf::read_target(uint32_t address, std::span<uint8_t> bytes)
{
    if (!handler_ready())
        return -1;
    return handler_->read_memory(address, 0, bytes) == ecu_status::success ? 0 : -1;
}

int ZelDiagIf::write_target(uint32_t address, std::span<const uint8_t> bytes)
{
    if (!handler_ready())
        return -1;
    return handler_->write_memory(address, 0, bytes) == ecu_status::success ? 0 : -1;
}

void ZelDiagIf::read_memory_native(ScriptCall& call)
{
    const uint32_t address = uint32_t(call.get_int(0));
    const int32_t length = call.get_int(2);
    const std::span<uint8_t> data = call.bytes(1);
    qCDebug(diag_value_log, "diagReadMemory (): address=%08x, len=%d, data=%p", address, length,
            static_cast<void*>(data.data()));
    // A length that the array cannot hold would have the ECU's bytes overwrite other script data.
    if (length < 0 || std::size_t(length) > data.size()) {
        call.return_int(-1);
        return;
    }
    call.return_int(read_target(address, data.first(std::size_t(length))));
}

int ZelDiagIf::add_script_definitions()
{
    // The integral_constant argument carries the size as a type, which lets one lambda serve 1, 2
    // and 4 bytes. A failed read returns 0, which a script cannot tell from a stored 0.
    const auto read = [this]<std::size_t size>(ScriptCall& call, std::integral_constant<std::size_t, size>) {
        std::array<uint8_t, size> bytes{};
        call.return_int(read_target(uint32_t(call.get_int(0)), bytes) == 0 ? int32_t(big_endian_value(bytes)) : 0);
    };
    const auto write = [this]<std::size_t size>(ScriptCall& call, std::integral_constant<std::size_t, size>) {
        call.return_int(write_target(uint32_t(call.get_int(0)), big_endian_bytes<size>(uint32_t(call.get_int(1)))));
    };
    // Names must match those in declarations. The lambdas hold this, so the interface has to
    // outlive every script call made through them.
    const ScriptNativeBinding natives[] = {
        {"diagReadMemory", [this](ScriptCall& call) { read_memory_native(call); }},
        {"diagSendRequest", [](ScriptCall& call) { call.return_int(-1); }},
        {"target_write_byte", [write](ScriptCall& call) { write(call, std::integral_constant<std::size_t, 1>()); }},
        {"target_write_word", [write](ScriptCall& call) { write(call, std::integral_constant<std::size_t, 2>()); }},
        {"target_write_long", [write](ScriptCall& call) { write(call, std::integral_constant<std::size_t, 4>()); }},
        {"target_read_byte", [read](ScriptCall& call) { read(call, std::integral_constant<std::size_t, 1>()); }},
        {"target_read_word", [read](ScriptCall& call) { read(call, std::integral_constant<std::size_t, 2>()); }},
        {"target_read_long", [read](ScriptCall& call) { read(call, std::integral_constant<std::size_t, 4>()); }},
    };
    const int result = script_host().runtime().add_definitions(declarations, natives);
    if (result != 0)
        log_error(tr("ZelDiagIf:: r=%1").arg(result));
    return result;
}
