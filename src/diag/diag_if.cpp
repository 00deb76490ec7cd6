#include "diag/diag_if.h"

#include "config/config.h"
#include "diag/diag_frame_receiver.h"
#include "diag/diag_reader_log.h"
#include "diag/diag_setup_files.h"
#include "diag/diag_signal.h"
#include "diag/masters/ecu_master.h"
#include "interfaces/notification.h"
#include "interfaces/signal_list.h"
#include "interfaces/source_files.h"

#include <QLoggingCategory>
#include <QRegularExpression>

namespace {

Q_LOGGING_CATEGORY(diag_log, "zel.diag", QtWarningMsg)

constexpr int default_rate_ms = 1000;

} // namespace

ZelSignalIfType ZelDiagIf::type()
{
    return {.name = type_key,
            .title = tr("Diagnostic Interface"),
            .description = tr("Diagnostic Interface"),
            .factory = make_interface<ZelDiagIf>};
}

ZelDiagIf::ZelDiagIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification)
    : ZelSignalIf(type_key, host, notification), reader_log_(std::make_unique<DiagReaderLog>(this)),
      entity_refs_(std::make_shared<PhList<PhEntityRef>>())
{
    entity_refs_->create();
    entity_refs_->build_name_index();
}

ZelDiagIf::~ZelDiagIf()
{
    release_measurement();
}

// Configuration

int ZelDiagIf::read_configuration(const PnxConfigGroup& group)
{
    read_common_configuration(group);
    channel_name_ = group.read_string("channel_name", group.read_string("can_channel"));
    symbol_file_ = group.read_string("symbol_file");
    dll_file_ = group.read_string("dll_file");
    dbc_file_ = group.read_string("dbc_file");
    atab_file_ = group.read_string("atab_file");
    gen_suppl_file_ = group.read_string("gen_suppl_file");
    options_ = group.read_string("options");
    parse_options(options_);
    const QString script = group.read_string("script_file");
    use_seed_key_ = group.read_bool("use_seed_key", false);
    generate_output_files_ = group.read_bool("generate_output_files", false);
    set_reconnect_time(group.read_int("reconnect_time", 30));
    set_fail_action(ZelFailAction(std::clamp(group.read_int("fail_action", 0), 0, 2)));
    read_entity_refs(group);

    const int file_count = group.read_int("db_file_count", 1);
    for (int index = 0; index < file_count; ++index) {
        const QString path = group.read_string(QString("db_file_%1").arg(index).toStdString());
        if (!path.isEmpty())
            description_files_.push_back({path});
    }
    // The stored variant is chosen before the references are bound: bound against another variant, they would warn
    // of rasters that the stored one has.
    const QString group_name = group.read_string("group_name");
    if (file_count > 0)
        load_description_files(group_name.isEmpty() ? std::nullopt : std::optional(group_name));
    if (!symbol_file_.isEmpty()) {
        log_info(tr("Reading symbol file '%1' ...").arg(symbol_file_));
        read_symbol_file();
    }
    if (!script.isEmpty())
        load_script(script);
    return 0;
}

void ZelDiagIf::read_entity_refs(const PnxConfigGroup& group)
{
    for (const PnxConfigGroup* entry : group.groups_in("entity_ref_list")) {
        PhEntityRef& reference = entity_refs_->append_new();
        reference.set_name(entry->read_string("name").toStdString());
        reference.rate = ph_int(entry->read_int("rate", default_rate_ms));
        if (const QString raster = entry->read_string("raster"); !raster.isEmpty())
            reference.raster_name = ph_string(raster.toStdString());
    }
    entity_refs_->build_name_index();
}

int ZelDiagIf::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_common_configuration(config);
    group.write_string("channel_name", channel_name_);
    group.write_string_twice("options", options_);
    group.write_string("symbol_file", symbol_file_);
    group.write_string("dll_file", dll_file_);
    group.write_string("dbc_file", dbc_file_);
    group.write_string("atab_file", atab_file_);
    group.write_string("gen_script_file", atab_file_);
    group.write_string("gen_suppl_file", gen_suppl_file_);
    group.write_string("script_file", script_file());
    group.write_bool("use_seed_key", use_seed_key_);
    group.write_bool("generate_output_files", generate_output_files_);
    group.write_int("reconnect_time", reconnect_time());
    group.write_int("fail_action", int(fail_action()));
    if (const PhLayer* layer = selected_group(); layer && description_set_->workspace)
        group.write_string("group_name", QString::fromUtf8(layer->name().c_str()));
    group.write_int("db_file_count", int(description_files_.size()));
    for (std::size_t index = 0; index < description_files_.size(); ++index)
        group.write_string(QString("db_file_%1").arg(index).toStdString(), description_files_[index].path);
    write_entity_refs(group);
    return 0;
}

void ZelDiagIf::write_entity_refs(PnxConfigGroup& group) const
{
    PnxConfigGroup& list = *group.add_group("entity_ref_list");
    for (const PhEntityRef* reference : *entity_refs_) {
        PnxConfigGroup& entry = *list.add_group("");
        entry.write_string("name", QString::fromUtf8(reference->name().c_str()));
        if (reference->rate)
            entry.write_int("rate", reference->rate->to_int());
        if (reference->raster)
            entry.write_string("raster", QString::fromUtf8(reference->raster->name().c_str()));
        else if (reference->raster_name)
            entry.write_string("raster", QString::fromUtf8(reference->raster_name->string_value().c_str()));
    }
}

uint32_t ZelDiagIf::parse_option_number(const QString& text)
{
    bool ok = false;
    uint32_t value = 0;
    if (text.startsWith("0x"))
        value = text.mid(2).toUInt(&ok, 16);
    else if (text.startsWith('0') && text.endsWith('h'))
        value = text.chopped(1).toUInt(&ok, 16);
    else
        value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}

void ZelDiagIf::clear_options_protocol()
{
    if (description_set_ && options_protocol_ && description_set_->protocol == options_protocol_) {
        description_set_->protocol.reset();
        description_set_->transport.reset();
    }
    options_protocol_.reset();
}

void ZelDiagIf::set_options(const QString& options)
{
    options_ = options;
    parse_options(options_);
}

void ZelDiagIf::parse_options(const QString& options)
{
    clear_options_protocol();
    setup_interface_ = false;
    script_for_gateway_ = false;
    script_for_jovix_ = false;
    auto protocol = ph_new<PhProtocol>();
    auto transport = ph_new<PhTransport>();
    transport->set_name("CAN");
    transport->transport_type = PhTransportType::can;

    static const QRegularExpression separators("\n|\r|;");
    const QStringList parts = options.split(separators, Qt::SkipEmptyParts);
    for (int index = 0; index < parts.size(); ++index) {
        const QString& part = parts[index];
        const int equals = part.indexOf('=');
        const QString key = (equals < 0 ? part : part.left(equals)).toLower();
        const QString value = equals < 0 ? QString() : part.mid(equals + 1).toLower();
        log_info(QString("pline[%1]=%2, (%3), (%4)").arg(index).arg(part, key, value));
        if (key == "canrx_id") {
            transport->can_id_slave = ph_int(int32_t(parse_option_number(value)));
        } else if (key == "cantx_id") {
            transport->can_id_master = ph_int(int32_t(parse_option_number(value)));
        } else if (key == "protocol" && value.contains("kwp2000")) {
            protocol->set_name("KWP");
            protocol->protocol_type = PhProtocolType::kwp;
        } else if (key == "setup_interface") {
            setup_interface_ = true;
        } else if (key == "generate_script_for_tamberlo_gateway") {
            script_for_gateway_ = true;
        } else if (key == "generate_script_for_jovix") {
            script_for_jovix_ = true;
        }
    }
    if (protocol->protocol_type == PhProtocolType::kwp)
        protocol->transports.append(transport);
    options_protocol_ = std::move(protocol);
}

ZelDiagIf::Settings ZelDiagIf::settings() const
{
    return {.active = is_active(),
            .use_seed_key = use_seed_key_,
            .generate_output_files = generate_output_files_,
            .fail_action = fail_action(),
            .reconnect_time = reconnect_time(),
            .channel_name = channel_name_,
            .symbol_file = symbol_file_,
            .dll_file = dll_file_,
            .dbc_file = dbc_file_,
            .atab_file = atab_file_,
            .gen_suppl_file = gen_suppl_file_,
            .script_file = script_file(),
            .options = options_,
            .description_files = description_files()};
}

bool ZelDiagIf::apply_settings(const Settings& settings)
{
    bool changed = settings.channel_name != channel_name_;
    channel_name_ = settings.channel_name;

    const bool references_changed = settings.entity_refs && settings.entity_refs != entity_refs_;
    if (references_changed) {
        qCDebug(diag_log, "EntityRefList changed");
        entity_refs_ = settings.entity_refs;
        entity_refs_->build_name_index();
        changed = true;
    }
    if (settings.description_files != description_files()) {
        qCDebug(diag_log, "Decription Files changed");
        description_files_.clear();
        for (const QString& path : settings.description_files) {
            if (!path.isEmpty())
                description_files_.push_back({path});
        }
        changed = true;
        if (settings.description_set) {
            unbind_signals();
            set_description_set(std::make_unique<DiagDescriptionSet>(*settings.description_set));
            for (DescriptionFile& file : description_files_)
                file.modified = modification_time(file.path);
            descriptions_loaded_ = true;
            rebuild_memory_pages();
            bind_entity_refs();
        } else {
            load_description_files();
        }
    } else if (settings.group && settings.group.get() != selected_group()) {
        select_group(settings.group);
        changed = true;
    } else if (references_changed) {
        unbind_signals();
        bind_entity_refs();
    }

    if (settings.symbol_file != symbol_file_) {
        symbol_file_ = settings.symbol_file;
        changed = true;
        if (!symbol_file_.isEmpty()) {
            log_info(tr("Reading symbol file '%1' ...").arg(symbol_file_));
            read_symbol_file();
        }
    }
    if (settings.script_file != script_file()) {
        changed = true;
        if (!settings.script_file.isEmpty())
            log_info(tr("Reading script file '%1' ...").arg(settings.script_file));
        set_script_file(settings.script_file);
        reload_script();
    }
    const auto take = [&changed](QString& field, const QString& value) {
        changed |= field != value;
        field = value;
    };
    take(dll_file_, settings.dll_file);
    take(dbc_file_, settings.dbc_file);
    take(atab_file_, settings.atab_file);
    take(gen_suppl_file_, settings.gen_suppl_file);
    if (settings.options != options_) {
        take(options_, settings.options);
        parse_options(options_);
    }
    changed |= settings.active != is_active() || settings.reconnect_time != reconnect_time() ||
               settings.fail_action != fail_action() || settings.use_seed_key != use_seed_key_ ||
               settings.generate_output_files != generate_output_files_;
    set_active(settings.active);
    set_reconnect_time(settings.reconnect_time);
    set_fail_action(settings.fail_action);
    use_seed_key_ = settings.use_seed_key;
    generate_output_files_ = settings.generate_output_files;

    if (changed) {
        announce_configuration_changed();
        discard_signal_selection();
    }
    return changed;
}

void ZelDiagIf::set_output_files(const QString& dbc_file, const QString& atab_file, const QString& suppl_file)
{
    dbc_file_ = dbc_file;
    atab_file_ = atab_file;
    gen_suppl_file_ = suppl_file;
}

QStringList ZelDiagIf::description_files() const
{
    QStringList paths;
    for (const DescriptionFile& file : description_files_)
        paths.append(file.path);
    return paths;
}

int ZelDiagIf::set_description_files(const QStringList& paths)
{
    description_files_.clear();
    for (const QString& path : paths) {
        if (!path.isEmpty())
            description_files_.push_back({path});
    }
    return load_description_files();
}

void ZelDiagIf::set_entity_refs(PhList<PhEntityRef> references)
{
    entity_refs_ = std::make_shared<PhList<PhEntityRef>>(std::move(references));
    entity_refs_->create();
    entity_refs_->build_name_index();
    unbind_signals();
    bind_entity_refs();
}

PhLogListener* ZelDiagIf::reader_log() const
{
    return reader_log_.get();
}

bool ZelDiagIf::has_source_files() const
{
    return !symbol_file_.isEmpty() || !description_files_.empty() || !script_file().isEmpty();
}

int ZelDiagIf::reload_files()
{
    if (!description_files_.empty()) {
        if (const int result = load_description_files())
            return result;
    }
    if (!symbol_file_.isEmpty()) {
        if (const int result = read_symbol_file())
            return result;
    }
    return script_file().isEmpty() ? 0 : reload_script();
}

void ZelDiagIf::rebase_file_paths(const QString& old_directory, const QString& new_directory)
{
    ZelSignalIf::rebase_file_paths(old_directory, new_directory);
    if (!symbol_file_.isEmpty())
        symbol_file_ = rebase_path(symbol_file_, old_directory, new_directory);
    for (DescriptionFile& file : description_files_)
        file.path = rebase_path(file.path, old_directory, new_directory);
}

std::unique_ptr<ZelSignal> ZelDiagIf::create_signal(const QString& name, uint32_t flags)
{
    if (!(flags & ZelSignal::from_description))
        return ZelSignalIf::create_signal(name, flags);
    auto signal = std::make_unique<DiagSignal>(name);
    signal->set_flags(ZelSignal::from_description | (flags & (ZelSignal::predefined | ZelSignal::from_script)));
    return signal;
}

int ZelDiagIf::map_master_result(int result)
{
    switch (result) {
    case ecu_status::busy: return communication_device_busy;
    case ecu_status::not_connected:
    case ecu_status::protocol_error:
    case ecu_status::transmit_error: return communication_protocol_error;
    case ecu_status::timeout: return communication_timeout;
    case ecu_status::access_denied:
    case ecu_status::out_of_range: return result;
    default: return communication_ok;
    }
}

void ZelDiagIf::announce_configuration_changed()
{
    if (notification())
        notification()->emit_interface_configuration_changed(name());
}
