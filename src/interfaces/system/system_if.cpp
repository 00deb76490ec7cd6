#include "interfaces/system/system_if.h"

#include "base/number_text.h"
#include "base/packet_source.h"
#include "config/config.h"
#include "interfaces/measurement_time.h"
#include "interfaces/notification.h"
#include "interfaces/runtime_events.h"
#include "interfaces/runtime_host.h"
#include "interfaces/scripting/env_var_list.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/signal_if_type.h"
#include "interfaces/signal_list.h"
#include "interfaces/signal_registration.h"
#include "interfaces/source_files.h"

namespace {

constexpr char type_key[] = "System";
constexpr QLatin1String signal_prefix("EnvVar.", 7);

/// Above the bus interfaces, so that their variables exist when this one starts.
constexpr int system_start_level = 100;

QString signal_name_of(const ZelEnvVar& variable)
{
    return signal_prefix + QString::fromStdString(variable.name());
}

void send_value(const ZelEnvVar& variable, const ZelSignal& signal)
{
    if (variable.type() == EnvVarType::integer)
        signal.notify_consumers(ZelSignalValue(variable.value_int(), get_measurement_time()));
    else if (variable.type() == EnvVarType::real)
        signal.notify_consumers(ZelSignalValue(variable.value_double(), get_measurement_time()));
}

const ZelPacketFormat& event_format()
{
    static const ZelPacketFormat format = [] {
        using Type = ZelPacketFormat::Type;
        ZelPacketFormat columns(4);
        columns.define_column(0, "Number", "Number of the Packet", Type::unsigned_integer);
        columns.define_column(1, "Name", "Name of Variable", Type::text);
        columns.define_column(2, "Value", "Length of the Packet", Type::integer);
        columns.define_column(3, "Data", "Contents of the Packet", Type::bytes);
        return columns;
    }();
    return format;
}

} // namespace

ZelSignalIfType ZelSystemIf::type()
{
    return {.name = type_key,
            .title = tr("System Interface"),
            .description = tr("System Interface"),
            .factory = make_interface<ZelSystemIf>};
}

void ZelSystemIf::read_configuration(const PnxConfigGroup& group)
{
    read_common_configuration(group);
    load_script(group.read_string("script_file"));
    set_config_file(group.read_string("config_file"));
}

ZelSystemIf* ZelSystemIf::first()
{
    return dynamic_cast<ZelSystemIf*>(find_by_type(type_key));
}

ZelSystemIf::ZelSystemIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification)
    : ZelSignalIf(type_key, host, notification), source_(this, "system"),
      packet_source_(std::make_unique<ZelPacketSource>("System Events", event_format()))
{
}

ZelSystemIf::~ZelSystemIf()
{
    release_variables();
}

ZelSystemIf::Settings ZelSystemIf::settings() const
{
    return {is_active(), script_file(), config_file_};
}

bool ZelSystemIf::apply_settings(const Settings& settings)
{
    if (settings == this->settings())
        return false;
    if (settings.script_file != script_file())
        load_script(settings.script_file);
    if (settings.config_file != config_file_)
        set_config_file(settings.config_file);
    set_active(settings.active);
    if (notification())
        notification()->emit_interface_configuration_changed(name());
    return true;
}

// Only the name is kept: no content is defined for the file.
void ZelSystemIf::set_config_file(const QString& path)
{
    config_file_ = path;
    if (!path.isEmpty())
        log_info(tr("Reading config file '%1' ...").arg(path));
}

int ZelSystemIf::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_common_configuration(config);
    group.write_string("script_file", script_file());
    group.write_string("config_file", config_file_);
    return 0;
}

bool ZelSystemIf::has_source_files() const
{
    return !config_file_.isEmpty() || ZelSignalIf::has_source_files();
}

int ZelSystemIf::check_files_changed()
{
    if (config_file_.isEmpty())
        log_warning(tr("Configuration file should be assigned to SystemIf module"));
    return ZelSignalIf::check_files_changed();
}

int ZelSystemIf::reload_files()
{
    map_environment_variables();
    create_show_triggers();
    if (script_file().isEmpty())
        return 0;
    const int result = ZelSignalIf::reload_files();
    announce_reloaded_signals(ZelSignal::from_envvar);
    return result;
}

void ZelSystemIf::rebase_file_paths(const QString& old_directory, const QString& new_directory)
{
    ZelSignalIf::rebase_file_paths(old_directory, new_directory);
    config_file_ = rebase_path(config_file_, old_directory, new_directory);
}

void ZelSystemIf::map_environment_variables()
{
    for (ZelSignal* signal : signal_list()) {
        if (signal->has_flag(ZelSignal::from_envvar)) {
            signal->clear_flags(ZelSignal::defined);
            signal->set_envvar_id(0);
        }
    }
    for (const auto& variable : global_env_vars().variables())
        map_environment_variable(*variable);
    discard_signal_selection();
}

void ZelSystemIf::map_environment_variable(const ZelEnvVar& variable)
{
    log_info(tr("Map EnvVar '%1'.").arg(QString::fromStdString(variable.name())));
    const QString signal_name = signal_name_of(variable);
    ZelSignal* signal = signal_list().find(signal_name);
    if (signal) {
        signal->set_flags(ZelSignal::changed);
    } else {
        signal = signal_list().at(signal_list().add(create_signal(signal_name, 0)));
        signal->set_owner(this);
        signal->set_flags(ZelSignal::created);
    }
    if (signal->has_flag(ZelSignal::predefined | ZelSignal::from_script))
        log_warning_printf("Signal [%s] is pre-defined\n", qUtf8Printable(signal_name));

    signal->set_flags(ZelSignal::from_envvar | ZelSignal::defined);
    signal->clear_flags(ZelSignal::placeholder);
    signal->set_characteristic(ZelSignalCharacteristic::sample);
    signal->set_mode(ZelSignalMode::event);
    signal->set_direction(ZelSignalDirection::input);
    signal->set_envvar_id(variable.id());
    signal->set_value_type(variable.type() == EnvVarType::real ? ZelSignalType::real : ZelSignalType::integer);

    if (signal->use_count() > 0 && notification())
        notification()->notify_signal_changed(name(), signal_name);
}

void ZelSystemIf::create_show_triggers()
{
    script_host().remove_script_triggers(script_trigger_kind::show_window);
    if (!host())
        return;
    for (const auto& [identifier, window] : host()->data_windows()) {
        if (identifier.isEmpty())
            continue;
        const std::string trigger_name = "SHOW(" + identifier.toStdString() + ")";
        // Only the GUI thread may follow the weak pointer; the address is merely logged.
        const auto address = reinterpret_cast<quintptr>(window.data());
        script_host()
            .add_script_trigger(script_trigger_kind::show_window, trigger_name, 0)
            .set_callback([this, window = window, address](int32_t argument) {
                log_info(
                    tr("SYSTEM/DATAWIN: activate trigger=%1, address=%2.").arg(argument).arg(hex_text(address, 8)));
                host()->post_event(std::make_unique<ZelShowWidgetEvent>(window));
            });
    }
}

int ZelSystemIf::read_signal_value(ZelSignalRegistration& registration, ZelSignalValue& value)
{
    ZelSignalIf::read_signal_value(registration, value);
    return communication_ok;
}

int ZelSystemIf::write_signal_value(ZelSignalRegistration& registration, const ZelSignalValue& value)
{
    const ZelSignal* signal = registration.signal();
    if (!signal || !signal->is_defined())
        return -1;
    if (signal->has_flag(ZelSignal::from_envvar))
        set_variable(*signal, value);
    if (signal->function() != 0)
        ZelSignalIf::write_signal_value(registration, value);
    return communication_ok;
}

// By name, because a script that is compiled again gives its variables new ids.
void ZelSystemIf::set_variable(const ZelSignal& signal, const ZelSignalValue& value)
{
    const QString variable_name = signal.name().mid(signal_prefix.size());
    const auto variable = global_env_vars().find(variable_name.toStdString());
    if (!variable)
        return;
    const QString line = tr("Set EnvVar %1, '%2' -> %3.").arg(variable->id()).arg(variable_name);
    if (value.is_integer()) {
        log_info(line.arg(value.to_int()));
        variable->set_value_int(value.to_int());
    } else {
        log_info(line.arg(value.to_double()));
        variable->set_value_double(value.to_double());
    }
}

ZelPacketSource* ZelSystemIf::packet_channel(int /*index*/)
{
    return packet_source_.get();
}

int ZelSystemIf::start_order() const
{
    return system_start_level;
}

int ZelSystemIf::start_measurement()
{
    ZelSignalIf::start_measurement();
    for (const auto& variable : global_env_vars().variables()) {
        const ZelSignal* signal = signal_list().find(signal_name_of(*variable));
        if (!signal)
            continue;
        ScriptTrigger& trigger = script_host().add_script_trigger(
            script_trigger_kind::variable_changed, variable->name(), static_cast<uint32_t>(variable->id()));
        // As a source of the variable, this interface keeps it alive for as long as the trigger.
        trigger.set_callback([watched = variable.get(), signal](int32_t) { send_value(*watched, *signal); });
        variable->add_hook(source_, trigger);
    }
    return 0;
}

int ZelSystemIf::stop()
{
    if (ZelSignalIf::stop() != 0)
        return -1;
    release_variables();
    return 0;
}

void ZelSystemIf::release_variables()
{
    script_host().remove_script_triggers(script_trigger_kind::variable_changed);
    global_env_vars().release_source(source_);
}
