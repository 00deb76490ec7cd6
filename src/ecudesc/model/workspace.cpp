#include "ecudesc/model/workspace.h"

#include "ecudesc/model/cycles.h"
#include "ecudesc/model/resolver.h"

#include <algorithm>

namespace {

PhLayer* find_layer(const std::vector<PhLayer*>& layers, auto key_of, std::string_view key)
{
    const auto found = std::ranges::find_if(layers, [&](const PhLayer* layer) { return (layer->*key_of)() == key; });
    return found == layers.end() || key.empty() ? nullptr : *found;
}

/// Depth first, each layer before its children; siblings first to last, or last to first.
std::vector<PhLayer*> flattened(const PhList<PhLayer>& top_layers, bool backwards)
{
    std::vector<PhLayer*> waiting;
    const auto push = [&](const PhList<PhLayer>& siblings) {
        const auto first = waiting.insert(waiting.end(), siblings.begin(), siblings.end());
        if (!backwards)
            std::reverse(first, waiting.end());
    };

    std::vector<PhLayer*> layers;
    push(top_layers);
    while (!waiting.empty()) {
        layers.push_back(waiting.back());
        waiting.pop_back();
        push(layers.back()->children());
    }
    return layers;
}

} // namespace

PhWorkspace::~PhWorkspace()
{
    clear();
}

void PhWorkspace::clear()
{
    ph_break_cycles(all_layers());
    layers = {};
}

void PhWorkspace::resolve()
{
    std::vector<PhLayer*> children_first = flattened(layers, true);
    std::ranges::reverse(children_first);
    PhResolver resolver(log_listener);
    for (const PhLayer* layer : children_first)
        resolver.resolve_layer(*layer);
}

std::vector<PhLayer*> PhWorkspace::all_layers() const
{
    return flattened(layers, false);
}

PhLayer* PhWorkspace::find_layer_by_name(std::string_view key) const
{
    return find_layer(all_layers(), &PhElement::name, key);
}

PhLayer* PhWorkspace::find_layer_by_id(std::string_view key) const
{
    return find_layer(all_layers(), &PhElement::id, key);
}
