/*
 * Loads "WTclient" and fills one table with its entry points, which is handed out through a single
 * pointer. The table is all or nothing: one missing name discards it, so a caller that gets a
 * non-null pointer can use each entry without a check of its own. The outcome of the first
 * request, good or bad, is kept and returned by later ones.
 */
#include "targets/opc_library.h"

#include "targets/device_library.h"
#include "targets/targets_log.h"

#include <optional>

namespace {

// The type of `target` gives the cast its signature, so the declaration of the table entry must
// match the function exported under `name`.
template <class Function>
bool resolve(QLibrary& library, const char* name, Function& target)
{
    target = reinterpret_cast<Function>(library.resolve(name));
    if (!target)
        qCDebug(targets_log, "WTclient lacks %s", name);
    return target != nullptr;
}

std::optional<OpcClientLibrary> load()
{
    // Kept for the life of the program: the library may call back until it is told to stop.
    static std::unique_ptr<QLibrary> library = load_device_library("WTclient");
    if (!library)
        return std::nullopt;
    OpcClientLibrary entries{};
    QLibrary& l = *library;
    // The single `&` evaluates all operands, where `&&` would stop at the first failure; the log
    // thus names every missing entry point in one go.
    const bool complete =
        resolve(l, "WTclientRevision", entries.revision) & resolve(l, "WTclientCoInit", entries.co_init) &
        resolve(l, "WTclientCoUninit", entries.co_uninit) &
        resolve(l, "NumberOfOPCServers", entries.number_of_servers) &
        resolve(l, "GetOPCServerName", entries.server_name) & resolve(l, "ConnectOPC", entries.connect) &
        resolve(l, "AddOPCGroup", entries.add_group) & resolve(l, "AddOPCItem", entries.add_item) &
        resolve(l, "SetItemUpdateHandle", entries.set_item_update_handle) &
        resolve(l, "GetOPCItemType", entries.item_type) &
        resolve(l, "NumberOfItemProperties", entries.number_of_properties) &
        resolve(l, "GetItemPropertyDescription", entries.property_description) &
        resolve(l, "ReadPropertyValue", entries.read_property) &
        resolve(l, "EnableOPCNotification", entries.enable_notification) &
        resolve(l, "ReadOPCItemFromDevice", entries.read_item) & resolve(l, "WriteOPCItem", entries.write_item) &
        resolve(l, "NumberOfOPCItems", entries.number_of_items) & resolve(l, "GetOPCItemName", entries.item_name) &
        resolve(l, "RemoveOPCGroup", entries.remove_group) & resolve(l, "DisconnectOPC", entries.disconnect);
    if (!complete)
        return std::nullopt;
    return entries;
}

} // namespace

const OpcClientLibrary* OpcClientLibrary::get()
{
    // A function-local static is initialised once even when several threads arrive together. An
    // empty optional counts as initialised too, so a failed load is not repeated.
    static const std::optional<OpcClientLibrary> library = load();
    return library ? &*library : nullptr;
}
