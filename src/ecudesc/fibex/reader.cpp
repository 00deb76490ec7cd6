#include "ecudesc/fibex/reader.h"

#include "ecudesc/fibex/names.h"
#include "ecudesc/fibex/project_reader.h"
#include "ecudesc/model/workspace.h"

using namespace fibex;

namespace {

/// One answer for the whole file, because exporters do not always tie their channels to the clusters.
bool counts_bits_monotonically(XmlNodeRef clusters)
{
    bool any = false;
    for (const XmlNodeRef cluster : clusters) {
        if (collect_text(cluster.find_child("fx:BIT-COUNTING-POLICY"_tag)) != "MONOTONE")
            return false;
        any = true;
    }
    return any;
}

} // namespace

FbxReader::FbxReader(std::string file_name)
    : XmlReader(std::move(file_name), {element_names, attribute_names, "fx:FIBEX"})
{
}

int FbxReader::read_document(PhWorkspace& workspace, XmlNodeRef document)
{
    if (!document.find_child("fx:ELEMENTS"_tag)) {
        listener().warning("File '%s' holds no <fx:ELEMENTS>.\n", file_name().c_str());
        return read_ok;
    }
    const auto layer = new_identified<PhLayer>(document.find_child("fx:PROJECT"_tag));
    layer->layer_type = PhLayerType::project;
    if (counts_bits_monotonically(document.find_child("fx:ELEMENTS"_tag, "fx:CLUSTERS"_tag)))
        layer->big_endian_start_bit = PhStartBit::most_significant_monotone;
    workspace.layers.append(layer);
    return ProjectReader(*this, *layer).read_project(document) ? read_ok : read_failed;
}
