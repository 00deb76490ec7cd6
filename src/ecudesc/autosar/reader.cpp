/*
 * Tells the release from the tag of the package list, adds a project layer to the workspace, and
 * has `walk_packages` find the elements that `SystemReader` then reads into it.
 */
#include "ecudesc/autosar/reader.h"

#include "ecudesc/autosar/names.h"
#include "ecudesc/autosar/system_reader.h"
#include "ecudesc/model/workspace.h"

using namespace autosar;

ArxmlReader::ArxmlReader(std::string file_name)
    : XmlReader(std::move(file_name), {element_names, attribute_names, "AUTOSAR"})
{
}

int ArxmlReader::read_document(PhWorkspace& workspace, XmlNodeRef document)
{
    const XmlNodeRef v3_packages = document.find_child("TOP-LEVEL-PACKAGES"_tag);
    const XmlNodeRef packages = v3_packages ? v3_packages : document.find_child("AR-PACKAGES"_tag);
    // Checked before the layer is added, so a file without packages leaves the workspace
    // unchanged.
    if (!packages) {
        listener().error("File '%s' holds neither <TOP-LEVEL-PACKAGES> nor <AR-PACKAGES>.\n", file_name().c_str());
        return read_failed;
    }

    PhLayer& root = workspace.layers.append_new();
    root.layer_type = PhLayerType::project;
    root.big_endian_start_bit = PhStartBit::most_significant;
    root.set_name("ROOT");
    root.set_long_name("ROOT");
    root.set_description("AUTOSAR-ROOT");

    try {
        const Layout layout = v3_packages ? Layout::v3 : Layout::v4;
        SystemReader(*this, root, layout).read(walk_packages(*this, packages, layout));
    } catch (const LimitExceeded& limit) {
        // The layer is already in the workspace and stays there with whatever was read, although
        // the caller gets `read_failed`.
        listener().error("File '%s' was read only in part: %s.\n", file_name().c_str(), limit.what());
        return read_failed;
    }
    return read_ok;
}
