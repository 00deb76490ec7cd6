#pragma once

#include "windows/panel/files/item_description.h"

#include <QSize>

#include <string>

/// What a panel file says about the window itself. It is not read back.
struct PanelFileHead {
    QString caption;
    QString object_name;
    QSize size;
};

/// The text of a panel file: 7-bit XML in the style of a designer form.
std::string panel_xml(const PanelFileHead& head, std::span<const PanelItemDescription> items);
