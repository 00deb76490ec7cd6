/*
 * Translates between the live widgets of a panel and the plain descriptions that the file formats
 * exchange. Describing walks the items and copies their properties, action entries and binding
 * settings, leaving out colours and fonts that are merely inherited. Building goes the other way:
 * it inserts an item by its type name and then fills it, step by step, in an order that matters.
 * What the new panel does not know is skipped, so one unknown part does not stop the rest.
 */
#include "windows/panel/files/item_description.h"

#include "windows/panel/files/value_codec.h"
#include "windows/panel/item_type.h"
#include "windows/panel/panel.h"
#include "windows/panel/panel_item.h"
#include "windows/panel/stored_property.h"

#include <algorithm>

namespace {

/// A colour or a font that the widget only has from the panel is not its own to store.
bool is_inherited(const QWidget& widget, const PanelPropertyDescription& property)
{
    // The foreground colour is recognized by its name, so other colour properties are stored
    // regardless. A font is recognized by its kind, whatever the property is called.
    if (property.name == "paletteForegroundColor")
        return !has_own_palette(widget);
    return stored_kind(property.value) == StoredKind::font && !has_own_font(widget);
}

PanelActionListDescription describe(const ZelScriptActivationList& list)
{
    PanelActionListDescription description{list.name()};
    for (const ZelScriptActivationEntry& entry : list.entries)
        description.actions.push_back({entry.interface_name(), entry.action_name()});
    return description;
}

PanelItemDescription describe(const ZelPanelItem& item)
{
    const QWidget& widget = *item.widget();
    PanelItemDescription description{item.type().name(), widget.metaObject()->className()};
    // The type decides which properties are stored and in what order, which is also the order in
    // which fill_item sets them.
    for (const QString& name : item.type().properties()) {
        const PanelPropertyDescription property{name, stored_property(widget, name)};
        if (!is_inherited(widget, property))
            description.properties.push_back(property);
    }
    if (ZelScriptActivationGroup* group = item.activation_group()) {
        for (const ZelScriptActivationList& list : *group)
            description.action_lists.push_back(describe(list));
    }
    for (const auto& binding : item.bindings())
        description.bindings.push_back({binding->index(), binding->settings()});
    return description;
}

void add_actions(ZelPanelItem& item, const PanelActionListDescription& description)
{
    ZelScriptActivationGroup* group = item.activation_group();
    // Both an item without an activation group and an unknown list name end up as a null list, and
    // the actions are dropped.
    ZelScriptActivationList* list = group ? group->find(description.name) : nullptr;
    if (!list)
        return;
    // The description holds no item id, so the entries take that of the newly made item.
    for (const PanelActionName& action : description.actions)
        list->entries.emplace_back(action.sif, action.aname, item.id());
}

void fill_item(ZelPanelItem& item, const PanelItemDescription& description)
{
    // The properties come before the actions, which setting a text or a check mark would start.
    QWidget& widget = *item.widget();
    for (const auto& [name, value] : description.properties) {
        if (stored_kind(value) == StoredKind::rect)
            widget.setGeometry(value.toRect());
        else
            set_stored_property(widget, name, value);
    }
    for (const PanelActionListDescription& list : description.action_lists)
        add_actions(item, list);
    for (const auto& [index, settings] : description.bindings) {
        if (ZelPanelSignalBinding* binding = item.binding(index)) {
            binding->settings() = settings;
            // Has to follow the assignment, so that the binding refreshes with the new settings.
            binding->refresh();
        }
    }
    widget.setVisible(description.complete);
}

} // namespace

QRect stored_geometry(int left, int top, int width, int height)
{
    constexpr int max_offset = 32767;
    constexpr int max_extent = 8192;
    // For example, (-40000, 10, 9000, -5) becomes left -32767, top 10, width 8192 and height 0.
    // The sum of the largest offset and extent is far below the int limit, so the right and bottom
    // edges cannot overflow.
    return {std::clamp(left, -max_offset, max_offset), std::clamp(top, -max_offset, max_offset),
            std::clamp(width, 0, max_extent), std::clamp(height, 0, max_extent)};
}

std::vector<PanelItemDescription> describe_panel_items(const ZelPanel& panel)
{
    std::vector<PanelItemDescription> items;
    for (const auto& item : panel.items())
        items.push_back(describe(*item));
    return items;
}

void build_panel_items(ZelPanel& panel, std::span<const PanelItemDescription> items)
{
    for (const PanelItemDescription& description : items) {
        if (ZelPanelItem* item = panel.insert_new_item(description.type_name))
            fill_item(*item, description);
    }
}
