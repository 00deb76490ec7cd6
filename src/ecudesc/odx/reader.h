#pragma once

#include "ecudesc/xml/reader.h"

#include <unordered_map>

class PhLayer;

/// Reads the diagnostic layers of an ODX file into a tree of `PhLayer`s. References are bound while reading, to what
/// the layer itself or one above it has defined before.
class OdxReader : public XmlReader {
public:
    explicit OdxReader(std::string file_name);

    const char* name() const override { return "ODX2"; }

private:
    int read_document(PhWorkspace& workspace, XmlNodeRef odx) override;
    void attach_layer(PhWorkspace& workspace, PhLayer& layer, XmlNodeRef parent_refs);
    PhLayer* find_parent(XmlNodeRef parent_refs) const;

    std::unordered_map<std::string, PhLayer*> layers_by_id_; ///< the workspace's, during `parse`
};
