#pragma once

#include "windows/panel/files/item_description.h"

#include <QSize>

#include <optional>

/// What a ".cnp" file says about a panel.
struct CnpPanel {
    std::optional<QString> caption;
    std::optional<QSize> size;
    std::vector<PanelItemDescription> items;
};

/// Never fails: records that are malformed or of an unknown kind are passed over.
CnpPanel read_cnp_file(QByteArray content);
