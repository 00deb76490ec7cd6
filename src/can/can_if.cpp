// ZelCanIf: its making, the CAN list, the settings and the source files.

#include "can/can_if.h"

#include "can/can_log.h"
#include "can/can_port.h"
#include "can/db_signal_feed.h"
#include "can/decode_routes.h"
#include "can/lin/lin_node.h"
#include "can/providers/hw_provider.h"
#include "can/script/script_binding.h"
#include "can/statistics.h"
#include "can/tp/script_transport.h"
#include "config/config_group.h"
#include "interfaces/hw_user_names.h"
#include "interfaces/notification.h"
#include "interfaces/scripting/env_var_list.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/triggers/frame_condition_table.h"

namespace {

bool providers_initialized = false;

const char* type_name_of(ZelCanIf::Kind kind)
{
    switch (kind) {
    case ZelCanIf::Kind::can_receive_only: return "CAN-RX";
    case ZelCanIf::Kind::lin: return "LIN";
    case ZelCanIf::Kind::can: break;
    }
    return "CAN";
}

} // namespace

ZelCanIf::ZelCanIf(Kind kind, const PnxConfigGroup* group, ZelRuntimeHost* host, ZelSignalIfNotification* notification)
    : ZelSignalIf(type_name_of(kind), host, notification), kind_(kind), notification_alive_(notification),
      settings_(CanSettings::defaults(bus())), statistics_(std::make_unique<CanStatistics>(*this)),
      port_(std::make_unique<CanPort>(*this, *statistics_)), signal_feed_(std::make_unique<DbSignalFeed>(*this)),
      decode_routes_(std::make_unique<CanDecodeRoutes>()), conditions_(std::make_unique<ZelFrameConditionTable>()),
      script_binding_(std::make_unique<CanScriptBinding>(*this)),
      transport_(std::make_unique<CanScriptTransport>(*this, *port_))
{
    if (is_lin())
        lin_node_ = std::make_unique<LinNode>(*port_);
    description_files_.before_load = [this] {
        global_env_vars().release_source(database_env_vars_);
        if (lin_node_)
            lin_node_->reset();
    };
    description_files_.after_load = [this] { declare_database_env_vars(); };

    set_active(true);
    if (group)
        read_configuration(*group);
}

ZelCanIf::~ZelCanIf()
{
    // Windows let go of the interface and its databases while both are whole.
    if (notification_alive_)
        notification()->emit_interface_removed(name());
    global_env_vars().release_source(database_env_vars_);
}

std::unique_ptr<ZelSignalIf> ZelCanIf::build(const PnxConfigGroup* group, ZelRuntimeHost* host,
                                             ZelSignalIfNotification* notification)
{
    return std::make_unique<ZelCanIf>(Kind::can, group, host, notification);
}

std::unique_ptr<ZelSignalIf> ZelCanIf::build_receive_only(const PnxConfigGroup* group, ZelRuntimeHost* host,
                                                          ZelSignalIfNotification* notification)
{
    return std::make_unique<ZelCanIf>(Kind::can_receive_only, group, host, notification);
}

std::unique_ptr<ZelSignalIf> ZelCanIf::build_lin(const PnxConfigGroup* group, ZelRuntimeHost* host,
                                                 ZelSignalIfNotification* notification)
{
    return std::make_unique<ZelCanIf>(Kind::lin, group, host, notification);
}

int ZelCanIf::global_init()
{
    if (!std::exchange(providers_initialized, true)) {
        CANhwProvider::initialize_all();
        CANhwProvider::enumerate_all();
    }
    return 0;
}

int ZelCanIf::global_exit()
{
    if (std::exchange(providers_initialized, false))
        CANhwProvider::deinitialize_all();
    return 0;
}

int ZelCanIf::enumerate()
{
    qCDebug(can_log, "ZelCanIf::enumerate ()");
    CANhwProvider::enumerate_all();
    return 0;
}

int ZelCanIf::list_hardware(HwUserNames& hardware)
{
    for (const CanChannelInfo& channel : CANhwProvider::channels()) {
        if (channel.serial_number != 0) {
            hardware.add_channel(bus_kind_name(channel.bus), channel.card_name,
                                 HwUserNames::serial_text(channel.serial_number), channel.channel_on_card);
        }
    }
    return 0;
}

std::vector<ZelCanIf*> ZelCanIf::can_interfaces()
{
    std::vector<ZelCanIf*> list;
    for (ZelSignalIf* interface : interfaces()) {
        if (auto* can = dynamic_cast<ZelCanIf*>(interface))
            list.push_back(can);
    }
    return list;
}

ZelCanIf* ZelCanIf::can_interface_at(int index)
{
    for (ZelSignalIf* interface : interfaces()) {
        if (auto* can = dynamic_cast<ZelCanIf*>(interface); can && index-- == 0)
            return can;
    }
    return nullptr;
}

int ZelCanIf::can_index() const
{
    const std::vector<ZelCanIf*> list = can_interfaces();
    return int(std::ranges::find(list, this) - list.begin());
}

ZelCanIf* ZelCanIf::connected_interface() const
{
    if (settings_.connect_to.isEmpty())
        return nullptr;
    auto* other = dynamic_cast<ZelCanIf*>(find_by_name(settings_.connect_to));
    return other && other->is_active() && other->settings_.connect_to.isEmpty() ? other : nullptr;
}

void ZelCanIf::resolve_channel()
{
    if (!settings_.channel.isEmpty())
        return;
    const std::vector<ZelCanIf*> others = can_interfaces();
    for (const CanChannelInfo& channel : CANhwProvider::channels()) {
        if (channel.bus == bus() && std::ranges::count(others, channel.name, &ZelCanIf::channel_name) == 0) {
            settings_.channel = channel.name;
            if (notification())
                notification()->emit_interface_configuration_changed(name());
            return;
        }
    }
}

void ZelCanIf::set_settings(const CanSettings& settings)
{
    if (settings.protocol != settings_.protocol)
        message_protocol_ = ScriptMessageProtocol::create(settings.protocol);
    settings_ = settings;
}

bool ZelCanIf::apply_configuration(bool active, const CanSettings& settings, const QStringList& database_files,
                                   const QString& script_file)
{
    bool changed = active != is_active() || settings != settings_ || script_file != this->script_file();
    set_active(active);
    set_settings(settings);

    const QStringList former_files = description_files_.paths();
    description_files_.set_paths(database_files);
    if (description_files_.paths() != former_files) {
        changed = true;
        description_files_.load_description_files();
    }
    if (script_file != this->script_file() || !script_host().is_loaded())
        load_script(script_file);

    if (changed && notification())
        notification()->emit_interface_configuration_changed(name());
    return changed;
}

bool ZelCanIf::configure()
{
    const bool accepted = ZelSignalIf::configure();
    discard_signal_selection();
    return accepted;
}

void ZelCanIf::read_configuration(const PnxConfigGroup& group)
{
    read_common_configuration(group);
    CanSettings settings = settings_;
    settings.read_configuration(group, bus());
    set_settings(settings);

    description_files_.read_configuration(group);
    description_files_.reload_files();
    load_stored_script(group);
}

int ZelCanIf::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_common_configuration(config);
    settings_.write_configuration(group, bus());
    group.write_string("script_file", script_file());
    description_files_.write_configuration(group);
    return 0;
}

void ZelCanIf::describe_html(QString& text) const
{
    ZelSignalIf::describe_html(text);
    text += "<ul>";
    text += tr("<li>%1 Channel Name: %2</li>").arg(bus_kind_name(bus()), settings_.channel.toHtmlEscaped());
    text += tr("<li>Bitrate: %1 Bit/s</li>").arg(settings_.bitrate);
    if (settings_.canfd)
        text += tr("<li>CAN FD Data Bitrate: %1 Bit/s</li>").arg(settings_.data_bitrate);
    if (is_lin())
        text += tr("<li>Operation Mode: %1</li>").arg(settings_.lin_master ? tr("LIN Master") : tr("LIN Slave"));
    if (const ZelCanIf* other = connected_interface())
        text += tr("<li>Connected to: %1</li>").arg(other->display_name().toHtmlEscaped());
    if (!settings_.protocol.isEmpty())
        text += tr("<li>Message Protocol: %1</li>").arg(settings_.protocol.toHtmlEscaped());
    text += description_files_.describe_html();
    text += tr("<li>Standard Identifier Filter:<ul>%1</ul></li>").arg(settings_.filter_std.describe_html());
    if (!is_lin())
        text += tr("<li>Extended Identifier Filter:<ul>%1</ul></li>").arg(settings_.filter_ext.describe_html());
    text += "</ul>";
}

QStringList ZelCanIf::message_names() const
{
    QStringList names;
    for (const CANdbMessage* message : databases().messages())
        names.append(QString::fromStdString(message->name()));
    return names;
}

int ZelCanIf::resolve_identifier(const QString& text, CanFrame& frame) const
{
    const std::string name = text.trimmed().toStdString();
    const CANdbMessage* message = databases().find_message_by_name(name);
    if (!message)
        return frame.parse_id_text(name);
    frame.id = message->key();
    frame.flags = 0;
    frame.dlc = uint8_t(std::min<std::size_t>(message->length, CAN_MAX_FD_LENGTH));
    return 0;
}

const CANdbMessage* ZelCanIf::find_message_by_protocol(const CanFrame& frame) const
{
    if (!message_protocol_ || !frame.is_extended() || databases().find_message(frame.key()))
        return nullptr;
    return databases().find_message_by_pgn(message_protocol_->lookup_key(frame));
}

void ZelCanIf::declare_database_env_vars()
{
    for (const auto& cluster : databases().clusters()) {
        for (const CANdbEnvVar& declared : cluster->env_vars) {
            const auto [variable, conflict] =
                global_env_vars().declare(EnvVarType::real, declared.name, database_env_vars_, false);
            if (conflict == ZelEnvVarList::Conflict::other_type)
                log_warning_printf("EnvVar '%s' already defined with different type.\n", declared.name.c_str());
            else if (conflict == ZelEnvVarList::Conflict::none)
                variable->set_value_double(declared.initial_value);
        }
    }
}

bool ZelCanIf::has_source_files() const
{
    return !description_files_.empty() || ZelSignalIf::has_source_files();
}

int ZelCanIf::check_files_changed()
{
    const int result = description_files_.check_files_changed();
    return result != 0 ? result : ZelSignalIf::check_files_changed();
}

int ZelCanIf::reload_files()
{
    const int result = description_files_.reload_files();
    return result != 0 ? result : ZelSignalIf::reload_files();
}

void ZelCanIf::rebase_file_paths(const QString& old_directory, const QString& new_directory)
{
    description_files_.rebase_file_paths(old_directory, new_directory);
    ZelSignalIf::rebase_file_paths(old_directory, new_directory);
}

int ZelCanIf::add_script_definitions()
{
    const int result = script_binding_->add_definitions();
    return result != 0 ? result : transport_->add_definitions();
}

int ZelCanIf::bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler)
{
    if (hook_name == CanScriptTransport::hook_name)
        return transport_->bind_hook(*compiler);
    return script_binding_->bind_hook(hook_name, *compiler);
}

void ZelCanIf::release_script_objects()
{
    script_binding_->release();
}
