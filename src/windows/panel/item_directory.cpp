/*
 * Keeps two maps under one shared mutex, so that running items can be found by id or by name.
 * Registering and unregistering take the mutex exclusively. The look-ups take no lock themselves:
 * a caller on another thread first gets the shared lock from lock_panel_items and keeps it while
 * it uses the item. The maps do not own the items, so each must be unregistered before it is
 * destroyed.
 */
#include "windows/panel/item_directory.h"

#include "windows/panel/panel_item.h"

#include <string>
#include <unordered_map>

namespace {

/// Lets a look-up by view do without a copy of the name.
struct NameHash : std::hash<std::string_view> {
    using is_transparent = void;
};

struct Directory {
    struct Entry {
        ZelPanelItem* item;
        std::string name; ///< as it was at the registration
    };

    std::shared_mutex mutex;
    std::unordered_map<int, Entry> by_id;
    std::unordered_map<std::string, ZelPanelItem*, NameHash, std::equal_to<>> by_name;
};

Directory& directory()
{
    static Directory instance;
    return instance;
}

} // namespace

void register_panel_item(ZelPanelItem& item)
{
    const std::string name = item.widget()->objectName().toLatin1().toStdString();
    const std::lock_guard lock(directory().mutex);
    if (directory().by_id.try_emplace(item.id(), Directory::Entry{&item, name}).second)
        directory().by_name.try_emplace(name, &item);
}

void unregister_panel_item(const ZelPanelItem& item)
{
    const std::lock_guard lock(directory().mutex);
    const auto entry = directory().by_id.extract(item.id());
    // The name goes only if it leads to this item. If two items are called "a", the name finds the
    // first; once that one leaves, "a" finds nothing, even while the second still runs. The
    // look-up works under the exclusive lock because it does not lock again.
    if (entry && find_panel_item_by_name(entry.mapped().name) == &item)
        directory().by_name.erase(entry.mapped().name);
}

std::shared_lock<std::shared_mutex> lock_panel_items()
{
    return std::shared_lock(directory().mutex);
}

ZelPanelItem* find_panel_item_by_id(int id)
{
    const auto found = directory().by_id.find(id);
    return found == directory().by_id.end() ? nullptr : found->second.item;
}

ZelPanelItem* find_panel_item_by_name(std::string_view name)
{
    const auto found = directory().by_name.find(name);
    return found == directory().by_name.end() ? nullptr : found->second;
}
