#pragma once

#include "interfaces/serial/raw_serial_io.h"
#include "interfaces/serial/serial_if.h"

/// The interface "RawSerial": gives its script a plain serial port. Received bytes and changes of the modem lines run
/// hooks; the script queues bytes and sets RTS and DTR.
class ZelRawSerial final : public ZelSerialIf {
public:
    static constexpr auto type_key = "RawSerial";

    ZelRawSerial(ZelRuntimeHost* host, ZelSignalIfNotification* notification,
                 std::unique_ptr<platform::SerialPort> port = std::make_unique<platform::SerialPort>());

    int add_script_definitions() override;
    /// Accepts the hooks of other interface types too; those never run.
    int bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler) override;

    /// -1 when the port cannot be opened.
    int start_measurement() override;
    int stop() override;

protected:
    int rt_receive() override;

private:
    int send(std::span<const uint8_t> bytes);
    int receive_byte(int timeout_ms);
    int control_line(int value);
    void queue_line_event(SerialEvent event, bool level) const;

    ZelRawSerialIo io_;
};
