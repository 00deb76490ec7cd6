#include "interfaces/serial/serial_if.h"

#include "config/config.h"
#include "interfaces/notification.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/serial/controller.h"
#include "interfaces/serial/raw_serial.h"
#include "interfaces/source_files.h"

namespace {

constexpr int stored_default_bit_rate = 9600;

} // namespace

ZelSerialIf::ZelSerialIf(const QString& type_name, std::optional<SerialIfSettings::Target> target, ZelRuntimeHost* host,
                         ZelSignalIfNotification* notification)
    : ZelSignalIf(type_name, host, notification), target_(std::move(target))
{
}

bool ZelSerialIf::apply_settings(const SerialIfSettings& settings)
{
    if (settings == this->settings())
        return false;
    line_ = settings.line;
    if (target_ && settings.target)
        target_ = settings.target;
    if (settings.script_file != script_file())
        load_script(settings.script_file);
    set_active(settings.active);
    if (notification())
        notification()->emit_interface_configuration_changed(name());
    return true;
}

void ZelSerialIf::read_configuration(const PnxConfigGroup& group)
{
    read_common_configuration(group);
    const platform::SerialSettings defaults;
    line_ = {.port = group.read_string("port", defaults.port),
             .bit_rate = group.read_int("bitrate", stored_default_bit_rate),
             .stop_bits = group.read_int("stopbits", defaults.stop_bits),
             .character_size = group.read_int("charsize", defaults.character_size),
             .parity = group.read_int("parity", defaults.parity)};
    if (target_) {
        target_ = {.use_kline = group.read_bool("use_kline"),
                   .motorola = group.read_string("byteorder") == "Motorola",
                   .db_file = group.read_string("db_file"),
                   .map_file = group.read_string("map_file")};
    }
    load_stored_script(group);
}

int ZelSerialIf::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_common_configuration(config);
    group.write_string("port", line_.port);
    group.write_int("bitrate", line_.bit_rate);
    group.write_int("parity", line_.parity);
    group.write_int("stopbits", line_.stop_bits);
    group.write_int("charsize", line_.character_size);
    if (target_) {
        group.write_bool("use_kline", target_->use_kline);
        group.write_cstring("byteorder", target_->motorola ? "Motorola" : "Intel");
    }
    group.write_string("script_file", script_file());
    if (target_) {
        group.write_string("db_file", target_->db_file);
        group.write_string("map_file", target_->map_file);
    }
    return 0;
}

void ZelSerialIf::rebase_file_paths(const QString& old_directory, const QString& new_directory)
{
    ZelSignalIf::rebase_file_paths(old_directory, new_directory);
    if (!target_)
        return;
    for (QString* path : {&target_->db_file, &target_->map_file})
        *path = rebase_path(*path, old_directory, new_directory);
}

int ZelSerialIf::add_definitions(const char* class_name, std::string_view declarations,
                                 std::span<const ScriptNativeBinding> natives)
{
    const int result = script_host().runtime().add_definitions(declarations, natives);
    if (result != 0)
        log_error(QString("%1:: r=%2").arg(class_name).arg(result));
    return result;
}

void ZelSerialIf::log_opening(const QString& port) const
{
    log_info(tr("Opening port '%1' at %2 bit/s...").arg(port, QString::number(line_.bit_rate)));
}

void ZelSerialIf::log_serial_error(const QString& reason) const
{
    log_error(tr("Serial error '%1'.").arg(reason));
}

void register_serial_interface_types(ZelSignalIfRegistry& registry)
{
    registry.append({.name = ZelController::type_key,
                     .title = ZelSerialIf::tr("Serial Interface"),
                     .description = ZelSerialIf::tr("Serial k-line ECU-Interface"),
                     .factory = make_interface<ZelController>});
    registry.append({.name = ZelRawSerial::type_key,
                     .title = ZelSerialIf::tr("Raw Serial Interface"),
                     .description = ZelSerialIf::tr("Raw Serial Interface"),
                     .factory = make_interface<ZelRawSerial>});
}
