/*
 * Connects measurement signals and scripts to the items of an OPC server through a client library
 * loaded at run time. start_measurement connects, adds a group and its items, gives the library
 * the address of each OpcItem record and then enables notification. From there data_changed routes
 * a change to deliver, which stores it in the record and passes it to the signal's consumers.
 * Scripts read stored values and write or refresh items by index. The gate guards the signal
 * pointers and shuts out changes outside a measurement; each record's mutex guards its stored
 * value.
 */
#include "targets/opc_if.h"

#include "base/numeric.h"
#include "base/time_base.h"
#include "config/config.h"
#include "interfaces/measurement_time.h"
#include "interfaces/scripting/native_arguments.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/scripting/signal_if_compiler.h"
#include "interfaces/signal_list.h"
#include "interfaces/signal_registration.h"
#include "script/machine/script_call.h"
#include "targets/channel_signals.h"
#include "targets/opc_library.h"
#include "targets/opc_variant.h"
#include "targets/target_settings.h"
#include "targets/targets_log.h"

#include <array>
#include <shared_mutex>
#include <thread>

namespace {

// The script's view of the native functions. Each opcItem name here has its counterpart in the
// table of add_script_definitions, whose lambdas fetch the arguments by position, so a changed
// name or parameter list has to change in both places.
constexpr std::string_view declarations = R"(
__pragma_internal;
struct OpcWtPacket { int  endpoint; int  length; int  reserved_0; int  reserved_1; int  reserved_2; int  reserved_3;
                     byte data [1024]; };
OpcWtPacket this_usb_packet;
int opcItemGetHandleByName (char name []);
int opcItemSetValueInt (int opcitem_id, int value);
int opcItemSetValueDouble (int opcitem_id, double value);
int opcItemSetValueString (int opcitem_id, char value []);
int opcItemGetValueInt (int opcitem_id);
double opcItemGetValueDouble (int opcitem_id);
int opcItemGetValueString (int opcitem_id, char dest [], int maxlen);
int opcItemUpdate (int opcitem_id);
)";

constexpr const char* group_name = "ZELRW";
constexpr uint32_t disconnect_event = 1001;
constexpr int32_t no_handle = -1;
// Counts the terminator, as the library does, which leaves 199 bytes of UTF-8 for a name.
constexpr int32_t name_buffer_size = 200;

/// Lets a change through only between the start and the stop of a measurement. A change holds it shared for as long
/// as it runs, so that the stop, which takes it alone, finds none still running once it has it.
struct NotificationGate {
    // Also taken alone wherever an item's signal pointer changes, since deliver reads that pointer
    // under the shared hold.
    std::shared_mutex mutex;
    bool accepted = false;
};

// One gate serves all interfaces in the process, because the library calls a static function and
// the gate has to be passed before the record, and through it the owner, may be touched.
NotificationGate& gate()
{
    static NotificationGate gate;
    return gate;
}

void set_accepting(bool accepted)
{
    // Waits until running changes are through. It must therefore not be called from a consumer
    // that data_changed is just notifying, as that thread already holds the mutex shared.
    const std::unique_lock lock(gate().mutex);
    gate().accepted = accepted;
}

QString buffer_text(const std::array<char, name_buffer_size>& buffer)
{
    // The search for the terminator stops at the end of the buffer, so a name that fills it
    // completely is still read within bounds.
    return QString::fromUtf8(buffer.data(), qsizetype(qstrnlen(buffer.data(), buffer.size())));
}

unsigned long long thread_number()
{
    return std::hash<std::thread::id>{}(std::this_thread::get_id());
}

/// The description (property 101) of an item, when the server gives it as text.
std::optional<QString> read_description(const OpcClientLibrary& library, int32_t server, const QByteArray& name)
{
    // A count of zero or below skips the loop. The listing only shows which properties exist; the
    // text comes from a second call by property number, and a value that is no BSTR lets the
    // search go on.
    const int32_t count = library.number_of_properties(server, name.constData());
    for (int32_t index = 0; index < count; ++index) {
        int32_t property = 0;
        uint16_t vt = 0;
        std::array<char, name_buffer_size> text{};
        if (!library.property_description(server, index, &property, &vt, text.data(), name_buffer_size) ||
            property != OPC_PROPERTY_DESCRIPTION)
            continue;
        OpcReceivedVariant value;
        if (library.read_property(server, name.constData(), OPC_PROPERTY_DESCRIPTION, value.out()) &&
            (*value).vt == OPC_VT_BSTR) {
            qCDebug(targets_log, "     -> '%s'", qUtf8Printable(variant_text(*value)));
            return variant_text(*value);
        }
    }
    return std::nullopt;
}

} // namespace

// library_ may be null. The interface can still be configured then, and the methods that need the
// library test the pointer first.
ZelOpcWtIf::ZelOpcWtIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification)
    : ZelSignalIf(type_key, host, notification), library_(OpcClientLibrary::get())
{
}

ZelOpcWtIf::~ZelOpcWtIf() = default;

int ZelOpcWtIf::global_init()
{
    if (const OpcClientLibrary* library = OpcClientLibrary::get()) {
        qCDebug(targets_log, "OPC INIT (%d)....", library->revision() & 0xffff);
        library->co_init();
    }
    return 0;
}

int ZelOpcWtIf::global_exit()
{
    if (const OpcClientLibrary* library = OpcClientLibrary::get()) {
        qCDebug(targets_log, "OPC-WT DE-INIT ....");
        library->co_uninit();
    }
    return 0;
}

QStringList ZelOpcWtIf::scan_servers(const QString& host)
{
    const OpcClientLibrary* library = OpcClientLibrary::get();
    if (!library)
        return {};
    const QByteArray machine = host.toUtf8();
    // A null host means this machine, so an empty name is turned into null and not passed on as an
    // empty text.
    const int32_t count = library->number_of_servers(1, host.isEmpty() ? nullptr : machine.constData());
    qCDebug(targets_log, "number_of_opc_servers = %d", count);
    QStringList servers;
    for (int32_t index = 0; index < count; ++index) {
        std::array<char, name_buffer_size> name{};
        const int32_t result = library->server_name(index, name.data(), name_buffer_size);
        qCDebug(targets_log, "Server #%d: '%s' -> %d", index, name.data(), result);
        if (result)
            servers.append(buffer_text(name));
    }
    return servers;
}

// Keeps every item whose name the server gave, with what it told of its type and description.
std::vector<OpcServerItem> ZelOpcWtIf::browse_items(const QString& host, const QString& server)
{
    const OpcClientLibrary* library = OpcClientLibrary::get();
    if (!library || server.isEmpty())
        return {};
    const QByteArray machine = host.toUtf8();
    // A connection of its own, apart from server_, so browsing needs no running measurement.
    // Between here and the disconnect below nothing may return early, or the connection would stay
    // open.
    const int32_t handle =
        library->connect(host.isEmpty() ? nullptr : machine.constData(), server.toUtf8().constData(), 0);
    qCDebug(targets_log, "Server: server_handle=%d(%8x), opc_connected=%d, name='%s'", handle, unsigned(handle),
            int(handle != no_handle), qUtf8Printable(server));
    if (handle == no_handle)
        return {};
    std::vector<OpcServerItem> items;
    const int32_t count = library->number_of_items(handle);
    qCDebug(targets_log, "number_of_opc_items = %d", count);
    for (int32_t index = 0; index < count; ++index) {
        std::array<char, name_buffer_size> buffer{};
        const int32_t result = library->item_name(handle, index, buffer.data(), name_buffer_size);
        qCDebug(targets_log, "  Item #%d: '%s' -> %d", index, buffer.data(), result);
        if (!result)
            continue;
        OpcServerItem item{.name = buffer_text(buffer)};
        const QByteArray name = item.name.toUtf8();
        OpcReceivedVariant type;
        if (library->read_property(handle, name.constData(), OPC_PROPERTY_DATA_TYPE, type.out())) {
            // The property's value is itself a type code. A value with vt 2 (a 16-bit integer) and
            // content 5 describes an item of type OPC_VT_R8, so the content is what counts and not
            // the vt.
            const auto vt = uint16_t(variant_to_int(*type));
            qCDebug(targets_log, "  Type '%s'   -> vt=%d, v=%d", name.constData(), (*type).vt, vt);
            item.type = vartype_name(vt);
        }
        item.description = read_description(*library, handle, name).value_or(QString());
        items.push_back(std::move(item));
    }
    library->disconnect(handle);
    return items;
}

OpcSettings ZelOpcWtIf::settings() const
{
    OpcSettings settings{.active = is_active(),
                         .script_file = script_file(),
                         .connect_to_remote_host = connect_to_remote_host_,
                         .host_name = host_name_,
                         .server_name = server_name_};
    for (const auto& item : items_)
        settings.item_names.append(item->name);
    return settings;
}

bool ZelOpcWtIf::apply_settings(const OpcSettings& settings, bool announce)
{
    const OpcSettings before = this->settings();
    if (settings == before)
        return false;
    connect_to_remote_host_ = settings.connect_to_remote_host;
    host_name_ = settings.host_name;
    server_name_ = settings.server_name;
    if (settings.script_file != script_file())
        load_script(settings.script_file);
    set_active(settings.active);
    // With unchanged names the records, their handles and their signals are left alone, so a new
    // host or script does not disturb the items.
    if (settings.item_names != before.item_names) {
        replace_items(settings.item_names);
        rebuild_item_signals(true);
    }
    if (announce && notification())
        notification()->emit_interface_configuration_changed(name());
    return true;
}

std::vector<std::pair<uint16_t, QString>> ZelOpcWtIf::item_details() const
{
    std::vector<std::pair<uint16_t, QString>> details;
    for (const auto& item : items_)
        details.emplace_back(item->type, item->description);
    return details;
}

// A new count makes new records; otherwise each keeps its type, description and handle and takes the new name. While
// connected, the library may still name the old records: they stay until the stop, but serve no signal.
void ZelOpcWtIf::replace_items(const QStringList& names)
{
    if (std::size_t(names.size()) != items_.size()) {
        {
            // A change that is being delivered may still use these pointers, and the lock waits
            // for it. It is released with its block, before the records move.
            const std::unique_lock lock(gate().mutex);
            for (auto& item : items_)
                item->signal = nullptr;
        }
        if (is_connected())
            std::ranges::move(items_, std::back_inserter(retired_items_));
        items_.clear();
        for (qsizetype index = 0; index < names.size(); ++index) {
            items_.push_back(std::make_unique<OpcItem>());
            // The index equals the position in items_, which handle_by_name and item() rely on.
            // Each record is allocated on its own, so growth of the vector does not change its
            // address.
            items_.back()->index = uint32_t(index);
            items_.back()->owner = this;
        }
    }
    for (std::size_t index = 0; index < items_.size(); ++index)
        items_[index]->name = names[qsizetype(index)];
}

void ZelOpcWtIf::read_configuration(const PnxConfigGroup& group)
{
    read_common_configuration(group);
    connect_to_remote_host_ = group.read_bool("connect_to_remote_host", false);
    host_name_ = group.read_string("host_name");
    server_name_ = group.read_string("server_name");
    if (group.get_group("items")) {
        const std::vector<const PnxConfigGroup*> stored = group.groups_in("items");
        // The stored count is capped at max_items but never falls below the number of stored
        // entries, because the loop further down indexes items_ by them. A count of 5 with 3
        // entries gives 5 items, the last two without a name.
        const int count = std::max(std::min(group.read_int("opc_item_count", 0), max_items), int(stored.size()));
        QStringList names;
        for (int index = 0; index < count; ++index)
            names.append(std::size_t(index) < stored.size() ? stored[index]->read_string("name") : QString());
        replace_items(names);
        for (std::size_t index = 0; index < stored.size(); ++index) {
            items_[index]->description = stored[index]->read_string("description");
            items_[index]->type = uint16_t(stored[index]->read_int("vartype", 0));
        }
    }
    // False leaves out only the closing announcement; a signal in use is still reported on its
    // own.
    rebuild_item_signals(false);
    load_stored_script(group);
}

int ZelOpcWtIf::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_common_configuration(config);
    group.write_bool("connect_to_remote_host", connect_to_remote_host_);
    group.write_string("host_name", host_name_);
    group.write_string("server_name", server_name_);
    group.write_string("script_file", script_file());
    group.write_int("opc_item_count", int(items_.size()));
    PnxConfigGroup& entries = *group.add_group("items");
    for (const auto& item : items_) {
        PnxConfigGroup& entry = *entries.add_group("");
        entry.write_string("name", item->name);
        entry.write_string("description", item->description);
        entry.write_int("vartype", item->type);
    }
    return 0;
}

void ZelOpcWtIf::rebuild_item_signals(bool notify)
{
    discard_signal_selection();
    // First the device signals all count as gone, then the loop over the items defines again those
    // that still have one. A signal whose item vanished stays in the list, undefined and with
    // channel number 0.
    for (ZelSignal* signal : signal_list()) {
        if (!signal->has_flag(ZelSignal::from_device))
            continue;
        signal->clear_flags(ZelSignal::defined);
        if (auto* item_signal = dynamic_cast<ZelChannelSignal*>(signal))
            item_signal->set_channel_number(0);
    }
    {
        const std::unique_lock lock(gate().mutex);
        for (auto& item : items_)
            item->signal = nullptr;
    }
    for (auto& item : items_) {
        const QString signal_name = signal_prefix + item->name;
        const bool existed = signal_list().find(signal_name) != nullptr;
        ZelChannelSignal& signal = device_signal(*this, signal_name);
        signal.clear_flags(ZelSignal::placeholder);
        signal.set_flags(ZelSignal::from_device | ZelSignal::defined);
        signal.set_direction(ZelSignalDirection::input_output);
        signal.set_mode(ZelSignalMode::event);
        signal.set_characteristic(ZelSignalCharacteristic::continuous);
        // Channel numbers start at 1, as 0 marks a signal without an item: item 0 gets channel 1.
        signal.set_channel_number(int(item->index) + 1);
        signal.set_value_type(ZelSignalType::real);
        if (existed && signal.use_count() > 0 && notification())
            notification()->notify_signal_changed(name(), signal_name);
        // The pointer is published last, when the signal is fully set up, and the lock covers this
        // one assignment, not the notification above.
        const std::unique_lock lock(gate().mutex);
        item->signal = &signal;
    }
    if (notify)
        announce_device_signal_changes(*this);
}

std::unique_ptr<ZelSignal> ZelOpcWtIf::create_signal(const QString& name, uint32_t flags)
{
    if (flags & ZelSignal::from_device)
        return create_channel_signal(name, flags);
    return ZelSignalIf::create_signal(name, flags);
}

int ZelOpcWtIf::add_script_definitions()
{
    // The lambdas keep this, so the object must outlive their use by the runtime. Failures reach
    // the script as -1, except in the two numeric reads, where an unknown id gives 0.
    // opcItemGetValueInt turns a stored 4294967295.0 into -1 and 2.9 into 2.
    const int result = script_host().runtime().add_definitions(
        declarations,
        {
            {"opcItemGetHandleByName",
             [this](ScriptCall& call) {
                 const auto name = text_argument(call, 0);
                 call.return_int(name ? handle_by_name(*name) : -1);
             }},
            {"opcItemSetValueInt",
             [this](ScriptCall& call) { call.return_int(set_number(call.get_int(0), false, call.get_int(1))); }},
            {"opcItemSetValueDouble",
             [this](ScriptCall& call) { call.return_int(set_number(call.get_int(0), true, call.get_double(1))); }},
            {"opcItemSetValueString",
             [this](ScriptCall& call) {
                 const auto text = text_argument(call, 1);
                 // The OpcTextVariant is a temporary that lives until this whole expression is
                 // done, hence through the write, during which the library reads its text.
                 call.return_int(
                     text
                         ? set_value(call.get_int(0),
                                     OpcTextVariant(QString::fromUtf8(text->data(), qsizetype(text->size()))).variant())
                         : -1);
             }},
            {"opcItemGetValueInt",
             [this](ScriptCall& call) {
                 // Truncated toward zero and kept to its low 32 bits, so that an unsigned 32-bit item reads as
                 // the signed number of the same bits.
                 call.return_int(int32_t(uint32_t(saturating_cast<int64_t>(double_value(call.get_int(0))))));
             }},
            {"opcItemGetValueDouble", [this](ScriptCall& call) { call.return_double(double_value(call.get_int(0))); }},
            {"opcItemGetValueString", [this](ScriptCall& call) { call.return_int(get_string(call)); }},
            {"opcItemUpdate", [this](ScriptCall& call) { call.return_int(update(call.get_int(0))); }},
        });
    if (result != 0)
        log_error(QString("ZelOpcWtIf:: r=%1").arg(result));
    return result;
}

int ZelOpcWtIf::bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler)
{
    if (hook_name.empty())
        return -1;
    if (hook_name == "Disconnect") {
        compiler->add_hook(script_trigger_kind::event, "Disconnect", disconnect_event);
        compiler->define_this("this_value_i");
    }
    return 0;
}

int ZelOpcWtIf::run_init_hooks()
{
    // Cleared before the base class runs the init hooks, since clearing afterwards would wipe what
    // they had set.
    script_host().clear_data_segment();
    return ZelSignalIf::run_init_hooks();
}

int ZelOpcWtIf::run_start_hooks()
{
    if (library_) {
        qCDebug(targets_log, "run::p_WTclientCoInit (), threadid=%08llx", thread_number());
        // Done before the start hooks run and undone after the stop hooks, in run_stop_hooks, so
        // that both may use the library.
        library_->co_init();
    }
    return ZelSignalIf::run_start_hooks();
}

int ZelOpcWtIf::run_stop_hooks()
{
    const int result = ZelSignalIf::run_stop_hooks();
    if (library_) {
        qCDebug(targets_log, "run::p_WTclientCoUninit ()");
        library_->co_uninit();
    }
    return result;
}

int ZelOpcWtIf::start_measurement()
{
    ZelSignalIf::start_measurement();
    // Opened before notification is enabled, so that the first changes the server reports are not
    // turned away.
    set_accepting(true);
    // Reset ahead of the checks, so that no early return leaves a handle of an earlier run behind.
    server_ = no_handle;
    group_ = no_handle;
    // Each failure from here on is logged and still returns 0, so the measurement goes on without
    // OPC data. If only the group is refused, server_ stays connected until stop.
    if (!library_) {
        log_error(tr("The OPC client library libWTclient.so is not installed."));
        return 0;
    }
    const QByteArray machine = host_name_.left(100).toUtf8();
    if (connect_to_remote_host_) {
        scan_servers(host_name_);
        qCDebug(targets_log, "Connect to Remote Host '%s', Server '%s'", machine.constData(),
                qUtf8Printable(server_name_));
    }
    if (server_name_.isEmpty()) {
        log_error(tr("No OPC server is chosen."));
        return 0;
    }
    server_ = library_->connect(connect_to_remote_host_ ? machine.constData() : nullptr,
                                server_name_.toUtf8().constData(), 1);
    qCDebug(targets_log, "Server: server_handle=%d(%8x), opc_connected=%d", server_, unsigned(server_),
            int(is_connected()));
    if (!is_connected()) {
        log_error(tr("Cannot connect to the OPC server '%1'.").arg(server_name_));
        return 0;
    }
    int32_t rate = 0;
    float dead_band = 0;
    qCDebug(targets_log, "vor AddOPCGroup()");
    group_ = library_->add_group(server_, group_name, &rate, &dead_band);
    qCDebug(targets_log, "AddOPCGroup() ->%d, rate=%d, db=%lf", group_, rate, double(dead_band));
    if (group_ == no_handle) {
        log_error(tr("The OPC server '%1' refused the group %2.").arg(server_name_, group_name));
        return 0;
    }
    // Comes before notification is enabled, because a change can find its record only after
    // set_item_update_handle has given the library the address.
    connect_items();
    const int32_t enabled = library_->enable_notification(server_, &ZelOpcWtIf::data_changed);
    qCDebug(targets_log, "EnableOPCNotification() -> %d", enabled);
    qCDebug(targets_log, "startup::GetCurrentThreadId() -> %08llx", thread_number());
    return 0;
}

void ZelOpcWtIf::connect_items()
{
    for (auto& item : items_) {
        const QByteArray name = item->name.toUtf8();
        item->handle = library_->add_item(server_, group_, name.constData());
        qCDebug(targets_log, " %s, item_handle -> %d", name.constData(), item->handle);
        // A refused item keeps the handle -1, by which set_value and update turn it down later;
        // the other items go on.
        if (item->handle == no_handle) {
            log_error(tr("The OPC server '%1' refused the item '%2'.").arg(server_name_, item->name));
            continue;
        }
        // From here on the library holds the bare address, so the record must neither move nor be
        // destroyed before stop has disconnected.
        library_->set_item_update_handle(server_, group_, item->handle, item.get());
        uint16_t vt = 0;
        uint32_t rights = 0;
        // The server's type replaces the stored one, as set_number builds its values by it. Where
        // the server gives no type or description, the configured one stays.
        if (library_->item_type(server_, group_, name.constData(), &vt, &rights))
            item->type = vt;
        if (auto description = read_description(*library_, server_, name))
            item->description = std::move(*description);
    }
}

int ZelOpcWtIf::stop()
{
    // Comes first, so that no change is being delivered any more when the connection and the
    // records are taken down.
    set_accepting(false);
    qCDebug(targets_log, "OPC::stop() - 111");
    // A failure of the base class leaves the connection, the handles and the retired records in
    // place, so a later stop can still release them.
    if (ZelSignalIf::stop() != 0)
        return -1;
    qCDebug(targets_log, "OPC::stop() - 222");
    if (is_connected()) {
        if (group_ != no_handle) {
            qCDebug(targets_log, "OPC::RemoveOPCGroup (%d)", group_);
            library_->remove_group(server_, group_);
            group_ = no_handle;
        }
        qCDebug(targets_log, "OPC::DisconnectOPC (%d)", server_);
        library_->disconnect(server_);
        server_ = no_handle;
    }
    for (auto& item : items_)
        item->handle = no_handle;
    // Waits for the disconnect, after which the library no longer names these records.
    retired_items_.clear();
    return 0;
}

void ZelOpcWtIf::data_changed(int32_t group, void* item, const OpcVariant* value, uint32_t, uint32_t, uint32_t)
{
    // Held until deliver returns, which keeps the record's signal pointer in place and makes stop
    // wait for this change.
    const std::shared_lock lock(gate().mutex);
    if (!gate().accepted || !item || !value) {
        qCDebug(targets_log, "PENDING-CB: hg=%d, hi=%p, val=%d", group, item, value ? int(value->value.i4) : 0);
        return;
    }
    // The address is the one that connect_items handed over, and owner leads from this static
    // function back to the object.
    auto& record = *static_cast<OpcItem*>(item);
    record.owner->deliver(record, *value);
}

void ZelOpcWtIf::store(OpcItem& item, const OpcVariant& value)
{
    const double number = variant_to_double(value);
    const int32_t integer = variant_to_int(value);
    const bool is_text = value.vt == OPC_VT_BSTR;
    QString text = is_text ? variant_text(value) : QString();
    const std::scoped_lock lock(item.mutex);
    item.double_value = number;
    item.int_value = integer;
    // A number leaves the last text as it is: after the text "on" and then the number 5,
    // double_value is 5 while opcItemGetValueString still gives "on".
    if (is_text) {
        item.text_value = std::move(text);
        item.has_text = true;
    }
}

// The consumers get the value of this change, not what the record holds by then: a device read of the script may
// have stored another one in between.
void ZelOpcWtIf::deliver(OpcItem& item, const OpcVariant& value)
{
    const ZelTimestamp time = current_time() - measurement_start_time();
    store(item, value);
    // A record that is retired or whose signal is just being rebuilt has none; its value is stored
    // all the same.
    if (!item.signal)
        return;
    if (const ZelSignalRegistration* registration = item.signal->registration())
        registration->notify_consumers(ZelSignalValue(variant_to_double(value), time));
}

OpcItem* ZelOpcWtIf::item(int32_t id) const
{
    // The conversion to unsigned folds both range checks into one: -1 becomes 4294967295 and fails
    // like any index past the end.
    return uint32_t(id) < items_.size() ? items_[uint32_t(id)].get() : nullptr;
}

double ZelOpcWtIf::double_value(int32_t id) const
{
    OpcItem* found = item(id);
    if (!found)
        return 0.0;
    const std::scoped_lock lock(found->mutex);
    return found->double_value;
}

int ZelOpcWtIf::handle_by_name(std::string_view name) const
{
    const QString wanted = QString::fromUtf8(name.data(), qsizetype(name.size()));
    int found = -1;
    // Goes on after a match, so of several items with one name the last is found. The result is
    // the index in items_, not the library's handle.
    for (const auto& item : items_)
        if (item->name == wanted)
            found = int(item->index);
    return found;
}

int ZelOpcWtIf::set_value(int32_t id, const OpcVariant& value) const
{
    const OpcItem* found = item(id);
    if (!found || !is_connected() || found->handle == no_handle)
        return -1;
    // Turns the library's non-zero success into 0. The record is not changed here; it shows the
    // new value once a change or an update brings it in.
    return library_->write_item(server_, group_, found->handle, &value, 0) ? 0 : -1;
}

int ZelOpcWtIf::set_number(int32_t id, bool as_double, double number) const
{
    const OpcItem* found = item(id);
    // The value is built in the item's own type, so an item whose type is not numeric is refused
    // before any conversion.
    if (!found || !variant_is_numeric(found->type))
        return -1;
    OpcVariant value{};
    // An integer argument comes through the double parameter unchanged, as a double holds every
    // 32-bit integer exactly.
    if (as_double)
        variant_set_double(value, found->type, number);
    else
        variant_set_int(value, found->type, int32_t(number));
    return set_value(id, value);
}

int ZelOpcWtIf::get_string(ScriptCall& call)
{
    OpcItem* found = item(call.get_int(0));
    if (!found)
        return -1;
    const int32_t max_length = call.get_int(2);
    QByteArray text;
    bool has_text = false;
    {
        // Copied under the lock and written to the script afterwards, so that a change coming in
        // does not wait for the script's memory.
        const std::scoped_lock lock(found->mutex);
        has_text = found->has_text;
        text = found->text_value.toUtf8();
    }
    // The script's buffer is written even when no text has come yet; the result -1 alone tells
    // that.
    if (!write_text_argument(call, 1, std::string_view(text.constData(), std::size_t(text.size())), max_length))
        return -1;
    return has_text ? 0 : -1;
}

// The device is read before the lock is taken: the library may report a change while it reads, and that change takes
// the same lock.
int ZelOpcWtIf::update(int32_t id)
{
    OpcItem* found = item(id);
    if (!found || !is_connected() || found->handle == no_handle)
        return -1;
    OpcReceivedVariant value;
    int64_t stamp = 0;
    uint32_t quality = 0;
    if (!library_->read_item(server_, group_, found->handle, value.out(), &stamp, &quality))
        return -1;
    // Only the record is refreshed; the signal's consumers hear nothing of it, as deliver is not
    // involved.
    store(*found, *value);
    return 0;
}
