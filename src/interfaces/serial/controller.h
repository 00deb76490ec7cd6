#pragma once

#include "interfaces/serial/serial_if.h"

class ZelControllerLink;

/// The interface "Serial": lets its script read and write an ECU's memory, and call its functions, through a monitor
/// program in that ECU. What the monitor prints appears in the message window.
class ZelController final : public ZelSerialIf {
public:
    static constexpr auto type_key = "Serial";

    ZelController(ZelRuntimeHost* host, ZelSignalIfNotification* notification);
    ~ZelController() override;

    int add_script_definitions() override;
    int bind_hooks(std::string_view /*hook_name*/, ZelSignalIfCompiler* /*compiler*/) override { return -1; }

    /// Without a script these do nothing, which is no failure of the connection.
    int read_signal_value(ZelSignalRegistration& registration, ZelSignalValue& value) override;
    int write_signal_value(ZelSignalRegistration& registration, const ZelSignalValue& value) override;

    /// A port that cannot be opened is logged, and the measurement starts all the same.
    int start_measurement() override;
    int stop() override;

private:
    void open_port();
    bool can_serve(const ZelSignalRegistration& registration) const;
    uint32_t read_target(uint32_t address, std::size_t size);
    void write_target(uint32_t address, std::size_t size, uint32_t value);

    std::unique_ptr<ZelControllerLink> link_; ///< during a measurement
    bool motorola_ = false;
};
