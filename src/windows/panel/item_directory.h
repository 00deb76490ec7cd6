#pragma once

// The items of all running panels, as scripts find them. Names are Latin-1.

#include <shared_mutex>
#include <string_view>

class ZelPanelItem;

/// Enters the item under its id, and under its widget's name unless an earlier item has that.
void register_panel_item(ZelPanelItem& item);
/// Waits until no script works on any item.
void unregister_panel_item(const ZelPanelItem& item);

/// Other threads than the GUI thread hold this from the look-up until they are done with the item.
[[nodiscard]] std::shared_lock<std::shared_mutex> lock_panel_items();

/// Null when no running item has the id or the name.
ZelPanelItem* find_panel_item_by_id(int id);
ZelPanelItem* find_panel_item_by_name(std::string_view name);
