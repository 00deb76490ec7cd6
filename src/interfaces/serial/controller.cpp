#include "interfaces/serial/controller.h"

#include "base/byte_order.h"
#include "interfaces/notification.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/serial/controller_link.h"
#include "interfaces/signal_registration.h"
#include "script/machine/script_call.h"

namespace {

constexpr std::string_view declarations = R"(
int target_call (int addr);
int target_read_byte (int addr);
int target_read_word (int addr);
int target_read_long (int addr);
int target_write_byte (int addr, int val);
int target_write_word (int addr, int val);
int target_write_long (int addr, int val);
)";

} // namespace

ZelController::ZelController(ZelRuntimeHost* host, ZelSignalIfNotification* notification)
    : ZelSerialIf(type_key, SerialIfSettings::Target(), host, notification)
{
}

ZelController::~ZelController() = default;

int ZelController::add_script_definitions()
{
    const auto reader = [this](std::size_t size) {
        return [this, size](ScriptCall& call) { call.return_int(int32_t(read_target(call.get_int(0), size))); };
    };
    const auto writer = [this](std::size_t size) {
        return [this, size](ScriptCall& call) { write_target(call.get_int(0), size, call.get_int(1)); };
    };
    const auto caller = [this](ScriptCall& call) {
        if (link_)
            link_->call_function(call.get_int(0));
    };
    const ScriptNativeBinding natives[] = {
        {"target_write_byte", writer(1)}, {"target_write_word", writer(2)}, {"target_write_long", writer(4)},
        {"target_read_byte", reader(1)},  {"target_read_word", reader(2)},  {"target_read_long", reader(4)},
        {"target_call", caller},
    };
    return add_definitions("ZelController", declarations, natives);
}

int ZelController::read_signal_value(ZelSignalRegistration& registration, ZelSignalValue& value)
{
    return can_serve(registration) ? ZelSignalIf::read_signal_value(registration, value) : 0;
}

int ZelController::write_signal_value(ZelSignalRegistration& registration, const ZelSignalValue& value)
{
    return can_serve(registration) ? ZelSignalIf::write_signal_value(registration, value) : 0;
}

int ZelController::start_measurement()
{
    ZelSignalIf::start_measurement();
    open_port();
    link_->start_monitor();
    return 0;
}

int ZelController::stop()
{
    if (ZelSignalIf::stop() != 0)
        return -1;
    if (link_)
        link_->end_monitor();
    link_.reset();
    return 0;
}

void ZelController::open_port()
{
    using Patience = ZelControllerLink::Patience;
    const ZelControllerLink::Owner owner{
        .console_line =
            [this](const std::string& line) {
                if (notification())
                    notification()->log_info(QString::fromStdString(line) + '\n');
            },
        // The start request is made by the GUI thread, which a target that only prints must not freeze.
        .patience =
            [this] {
                return is_stopping() ? Patience::ending : is_thread_running() ? Patience::unlimited : Patience::brief;
            },
    };
    const SerialIfSettings chosen = settings();
    motorola_ = chosen.target->motorola;

    link_.reset();
    log_opening(chosen.line.port);
    link_ = std::make_unique<ZelControllerLink>(chosen.line, chosen.target->use_kline, owner);
    if (!link_->error_text().isEmpty())
        log_serial_error(link_->error_text());
}

bool ZelController::can_serve(const ZelSignalRegistration& registration) const
{
    return registration.signal() && script_host().has_program();
}

uint32_t ZelController::read_target(uint32_t address, std::size_t size)
{
    std::array<uint8_t, 4> word{};
    const auto bytes = std::span(word).first(size);
    if (link_)
        link_->read_memory(address, bytes);
    if (motorola_)
        std::ranges::reverse(bytes);
    return load_le<uint32_t>(&word);
}

void ZelController::write_target(uint32_t address, std::size_t size, uint32_t value)
{
    std::array<uint8_t, 4> word{};
    store_le<uint32_t>(&word, value);
    const auto bytes = std::span(word).first(size);
    if (motorola_)
        std::ranges::reverse(bytes);
    if (link_)
        link_->write_memory(address, bytes);
}
