#pragma once

#include "windows/panel/files/item_description.h"

#include <optional>

/// The items of a panel file, as far as it could be read.
struct PanelXmlContent {
    struct Fault {
        int line = 0;
        QString reason;
    };

    std::vector<PanelItemDescription> items;
    std::optional<Fault> fault;
};

PanelXmlContent read_panel_xml(const QByteArray& content);
