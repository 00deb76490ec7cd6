#pragma once

// A panel without a file of its own keeps its items in the list "controls" of its configuration group.

#include "windows/panel/files/item_description.h"

class PnxConfigGroup;

void write_panel_controls(PnxConfigGroup& window_group, std::span<const PanelItemDescription> items);
std::vector<PanelItemDescription> read_panel_controls(const PnxConfigGroup& window_group);
