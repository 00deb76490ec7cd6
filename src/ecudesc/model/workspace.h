#pragma once

#include "ecudesc/model/layer.h"

#include <vector>

class PhLogListener;

/// The descriptions that have been loaded together. This header brings in the whole model.
class PhWorkspace : public PhElementOf<PhKind::workspace> {
public:
    ~PhWorkspace() override;

    /// Drops all layers. Unlike `layers.clear()` this also frees elements that refer to each other in a circle.
    void clear();

    /// Replaces placeholders with the elements they stand for, and gives a coding without unit its conversion's.
    /// A placeholder that names nothing stays where it is and is reported once to `log_listener`.
    void resolve();

    /// The layers at every depth, each before its children.
    std::vector<PhLayer*> all_layers() const;

    /// The first of `all_layers` with that short name or id, or null.
    PhLayer* find_layer_by_name(std::string_view key) const;
    PhLayer* find_layer_by_id(std::string_view key) const;

    PhList<PhLayer> layers;
    PhLogListener* log_listener = nullptr;
};
