#pragma once

// The walk through a file's packages, which finds the elements and their paths but reads none of them.

#include "ecudesc/xml/reader.h"

#include <stdexcept>

namespace autosar {

enum class Layout { v3, v4 };

/// Ends the reading of a file that would take far more memory than its size suggests.
struct LimitExceeded : std::runtime_error {
    using runtime_error::runtime_error;
};

/// An element to be read, and the path of what holds it.
struct Entry {
    XmlNodeRef node;
    PhString path;
};

PhString short_name(XmlNodeRef node);

/// "path/name". Throws `LimitExceeded` for a length that no real file has.
PhString path_below(const PhString& path, std::string_view name);

/// Whether the node has the tag. If not, logs "ERROR: Unhandled Tag: %d in <place>".
bool expect_tag(const XmlReader& reader, XmlNodeRef node, int tag, const char* place);

/// The elements below TOP-LEVEL-PACKAGES or AR-PACKAGES that can be read. Unexpected ones are logged.
std::vector<Entry> walk_packages(const XmlReader& reader, XmlNodeRef packages, Layout layout);

} // namespace autosar
