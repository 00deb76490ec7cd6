#pragma once

// What is stored of a panel item. The file formats read and write these descriptions and know no widgets.

#include "windows/panel/signal_binding.h"

#include <QRect>
#include <QVariant>

#include <span>
#include <vector>

class ZelPanel;

struct PanelPropertyDescription {
    QString name;
    QVariant value; ///< a rectangle is the widget's geometry, whatever the name
};

struct PanelActionName {
    QString sif;   ///< the interface's unique name
    QString aname; ///< the action's name
};

struct PanelActionListDescription {
    QString name;
    std::vector<PanelActionName> actions = {};
};

struct PanelBindingDescription {
    int index = 0;
    ZelPanelBindingSettings settings = {};
};

struct PanelItemDescription {
    QString type_name;
    QString widget_class = {}; ///< only written
    std::vector<PanelPropertyDescription> properties = {};
    std::vector<PanelActionListDescription> action_lists = {};
    std::vector<PanelBindingDescription> bindings = {};
    /// False for the item in which a damaged file breaks off. It is made, but not shown.
    bool complete = true;
};

/// Calls `visit(name, setting)` for each of a binding's settings, in the order in which they are stored.
void for_each_binding_setting(auto& settings, auto visit)
{
    visit("sif", settings.sif);
    visit("sname", settings.sname);
    visit("override_range", settings.override_range);
    visit("override_range_min", settings.override_range_min);
    visit("override_range_max", settings.override_range_max);
    visit("default_value_valid", settings.default_value_valid);
    visit("default_value", settings.default_value);
    visit("active_value", settings.active_value);
    visit("inactive_value", settings.inactive_value);
}

/// A rectangle read from a file, limited to what a screen could show: gauges keep a picture of their whole size.
QRect stored_geometry(int left, int top, int width, int height);

std::vector<PanelItemDescription> describe_panel_items(const ZelPanel& panel);

/// Adds the items to the panel. Types, properties, action lists and bindings that do not exist are passed over.
void build_panel_items(ZelPanel& panel, std::span<const PanelItemDescription> items);
