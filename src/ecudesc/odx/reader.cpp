/*
 * Reads a DIAG-LAYER-CONTAINER into the workspace as a tree of layers. read_document goes through
 * the families in table order; for each layer, attach_layer finds the parent, hangs the layer
 * below it or at the root and registers its id, and only then does LayerReader fill it. That order
 * lets references inside a layer reach what its ancestors hold. layers_by_id_ carries the ids from
 * one layer to the next while a document is read.
 */
#include "ecudesc/odx/reader.h"

#include "ecudesc/model/workspace.h"
#include "ecudesc/odx/layer_reader.h"
#include "ecudesc/odx/names.h"

using namespace odx;

namespace {

struct LayerFamily {
    const char* list_name;
    int list_tag;
    int item_tag;
    PhLayerType type;
};

/// In the order of reading: a layer can only inherit from one that has been read.
constexpr LayerFamily layer_families[] = {
    {"ECU-SHARED-DATAS", "ECU-SHARED-DATAS"_tag, "ECU-SHARED-DATA"_tag, PhLayerType::library},
    {"PROTOCOLS", "PROTOCOLS"_tag, "PROTOCOL"_tag, PhLayerType::protocol},
    {"FUNCTIONAL-GROUPS", "FUNCTIONAL-GROUPS"_tag, "FUNCTIONAL-GROUP"_tag, PhLayerType::functional},
    {"BASE-VARIANTS", "BASE-VARIANTS"_tag, "BASE-VARIANT"_tag, PhLayerType::base_variant},
    {"ECU-VARIANTS", "ECU-VARIANTS"_tag, "ECU-VARIANT"_tag, PhLayerType::variant},
};

/// Every look-up climbs the ancestors, and real files have four at most.
constexpr int most_ancestors = 64;

// The layer itself is not counted, so one at the root gives 0.
int ancestor_count(const PhLayer& layer)
{
    int count = 0;
    for (const PhLayer* ancestor = layer.parent(); ancestor; ancestor = ancestor->parent())
        ++count;
    return count;
}

} // namespace

OdxReader::OdxReader(std::string file_name) : XmlReader(std::move(file_name), {element_names, attribute_names, "ODX"})
{
}

int OdxReader::read_document(PhWorkspace& workspace, XmlNodeRef odx)
{
    const XmlNodeRef container = odx.find_child("DIAG-LAYER-CONTAINER"_tag);
    if (!container) {
        listener().warning("File '%s' holds no <DIAG-LAYER-CONTAINER>.\n", file_name().c_str());
        return read_ok;
    }
    workspace.set_name(collect_text(container.find_child("SHORT-NAME"_tag)));
    workspace.set_long_name(collect_text(container.find_child("LONG-NAME"_tag)));
    workspace.set_description(collect_text(container.find_child("DESC"_tag)));

    // Layers already in the workspace can be parents too. If an id occurs twice, the layer
    // registered first keeps it.
    for (PhLayer* layer : workspace.all_layers())
        layers_by_id_.try_emplace(layer->id().str(), layer);
    for (const LayerFamily& family : layer_families) {
        for (const XmlNodeRef node : items(container.find_child(family.list_tag), family.item_tag, family.list_name)) {
            const auto layer = new_identified<PhLayer>(node);
            layer->layer_type = family.type;
            attach_layer(workspace, *layer, node.find_child("PARENT-REFS"_tag));
            LayerReader(*this, *layer).read_layer(node);
        }
    }
    // The map holds plain pointers that own nothing, so it is emptied before the workspace can
    // change elsewhere.
    layers_by_id_.clear();
    return read_ok;
}

void OdxReader::attach_layer(PhWorkspace& workspace, PhLayer& layer, XmlNodeRef parent_refs)
{
    PhLayer* parent = parent_refs ? find_parent(parent_refs) : nullptr;
    // A parent with 63 ancestors is accepted and gives the layer 64; one with 64 would give it 65
    // and is refused.
    if (parent && ancestor_count(*parent) == most_ancestors) {
        log("Warning: Layer '%s' has too many ancestors, insert into root\n", layer.name().c_str());
        parent = nullptr;
    }
    if (parent)
        parent->add_child(&layer);
    else
        workspace.layers.append(&layer);
    // Registered after the search for a parent, so that a layer cannot find itself under its own
    // id.
    layers_by_id_.try_emplace(layer.id().str(), &layer);
}

// The first reference that resolves decides, and later ones are not looked at. An id that is not
// registered is skipped without a message of its own.
PhLayer* OdxReader::find_parent(XmlNodeRef parent_refs) const
{
    for (const XmlNodeRef reference : items(parent_refs, "PARENT-REF"_tag, "PARENT-REFS")) {
        const PhString id = id_ref(reference);
        if (id.empty())
            log("Attribute 'ID-REF' missing within <PARENT-REF>\n");
        else if (const auto found = layers_by_id_.find(id.str()); found != layers_by_id_.end())
            return found->second;
    }
    log("No ID-REF found, insert into root\n");
    return nullptr;
}
