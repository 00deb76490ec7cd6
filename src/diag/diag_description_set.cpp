#include "diag/diag_description_set.h"

namespace {

bool is_group(const PhLayer& layer)
{
    return layer.layer_type == PhLayerType::base_variant || layer.layer_type == PhLayerType::module;
}

PhLayer* first_group(const PhList<PhLayer>& layers)
{
    for (PhLayer* layer : layers) {
        if (is_group(*layer))
            return layer;
        if (PhLayer* below = first_group(layer->children()))
            return below;
    }
    return nullptr;
}

} // namespace

bool diag_is_measurement_protocol(PhProtocolType type)
{
    return type == PhProtocolType::ccp || type == PhProtocolType::xcp || type == PhProtocolType::kwp;
}

int diag_select_group(DiagDescriptionSet& set)
{
    set.group.reset();
    set.protocol.reset();
    set.transport.reset();
    if (!set.workspace || set.workspace->layers.empty())
        return -1;
    PhLayer* group = first_group(set.workspace->layers);
    set.group = group ? group : set.workspace->layers.first_element();
    for (PhProtocol* protocol : set.group->protocols) {
        if (diag_is_measurement_protocol(protocol->protocol_type)) {
            set.protocol = protocol;
            break;
        }
    }
    return 0;
}

PhLayer* diag_find_group(const DiagDescriptionSet& set, std::string_view name)
{
    return set.workspace && !name.empty() ? set.workspace->find_layer_by_name(name) : nullptr;
}
