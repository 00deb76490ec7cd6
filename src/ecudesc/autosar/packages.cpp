/*
 * Lists the elements of a file that can be read, each with the path that references to it use.
 * `walk_packages` chooses between two walks: one takes paths from the package names, for release 4
 * and for release 3 files in a free arrangement, the other puts fixed names in place of most of
 * them. Both append to the same list in `PackageWalk`, which is moved out at the end. Tables of
 * tags decide which elements are kept, which are dropped silently and which are logged.
 */
#include "ecudesc/autosar/packages.h"

#include "ecudesc/autosar/names.h"

#include <algorithm>

namespace autosar {
namespace {

/// Every element keeps a copy of its package's path.
constexpr std::size_t longest_path = 1024;

using Tags = std::vector<int>;

bool contains(const Tags& tags, int tag)
{
    return std::ranges::find(tags, tag) != tags.end();
}

void unhandled_tag(const XmlReader& reader, int tag, const char* place)
{
    reader.log("ERROR: Unhandled Tag: %d in %s\n", tag, place);
}

/// What a package may hold.
struct Content {
    const char* name; ///< in the message about anything else
    Tags read;
    // Known elements that are dropped without a message. A tag in neither list is reported.
    Tags skipped = {};
};

// One table serves every depth, since a release 4 package may mix elements of different kinds.
const Content v4_content{
    "ELEMENTS",
    {"UNIT"_tag, "SW-BASE-TYPE"_tag, "COMPU-METHOD"_tag, "SYSTEM-SIGNAL"_tag, "I-SIGNAL"_tag, "SYSTEM-SIGNAL-GROUP"_tag,
     "I-SIGNAL-GROUP"_tag, "I-SIGNAL-I-PDU"_tag, "MULTIPLEXED-I-PDU"_tag, "SECURED-I-PDU"_tag, "N-PDU"_tag,
     "NM-PDU"_tag, "CAN-FRAME"_tag, "FLEXRAY-FRAME"_tag, "ECU-INSTANCE"_tag, "CAN-CLUSTER"_tag, "FLEXRAY-CLUSTER"_tag},
    {"SYSTEM"_tag, "END-TO-END-PROTECTION-SET"_tag, "IMPLEMENTATION-DATA-TYPE"_tag, "DATA-CONSTR"_tag,
     "PHYSICAL-DIMENSION"_tag, "I-SIGNAL-I-PDU-GROUP"_tag, "MODE-DECLARATION-GROUP"_tag, "DCM-I-PDU"_tag,
     "APPLICATION-PRIMITIVE-DATA-TYPE"_tag, "DATA-TYPE-MAPPING-SET"_tag, "CONTAINER-I-PDU"_tag,
     "GENERAL-PURPOSE-I-PDU"_tag, "GENERAL-PURPOSE-PDU"_tag, "GLOBAL-TIME-DOMAIN"_tag, "DATA-TRANSFORMATION-SET"_tag,
     "NM-CONFIG"_tag, "CAN-TP-CONFIG"_tag, "DIAGNOSTIC-CONNECTION"_tag},
};

const Content v3_content{
    "ELEMENTS",
    {"UNIT"_tag, "SW-BASE-TYPE"_tag, "INTEGER-TYPE"_tag, "BOOLEAN-TYPE"_tag, "COMPU-METHOD"_tag, "SYSTEM-SIGNAL"_tag,
     "SYSTEM-SIGNAL-GROUP"_tag, "I-SIGNAL"_tag, "SIGNAL-I-PDU"_tag, "MULTIPLEXED-I-PDU"_tag, "N-PDU"_tag, "NM-PDU"_tag,
     "FRAME"_tag, "ECU-INSTANCE"_tag, "CAN-CLUSTER"_tag, "FLEXRAY-CLUSTER"_tag},
    {"CONSTANT-SPECIFICATION"_tag, "SYSTEM"_tag, "END-TO-END-PROTECTION-SET"_tag, "I-PDU-GROUP"_tag, "DCM-I-PDU"_tag,
     "USER-DEFINED-I-PDU"_tag},
};

/// A top-level package in the fixed arrangement of release 3.
struct PackageKind {
    const char* fixed_path; ///< null where the package's own name counts
    Content content;
};

// Chosen by the tag of a package's first element alone. No tag stands in two of the `read` lists,
// so the order of the rows does not matter. A package that starts with a COMPU-METHOD gets
// "/COMPUMETHODS", whatever its SHORT-NAME says.
const PackageKind top_level_kinds[] = {
    {"/UNITS", {"UNITS", {"UNIT"_tag}}},
    {"/BaseTypeGeneric", {"SW-BASE-TYPES", {"SW-BASE-TYPE"_tag}}},
    {"/DATA_TYPES", {"INTEGER-TYPES", {"INTEGER-TYPE"_tag, "BOOLEAN-TYPE"_tag}}},
    {"/COMPUMETHODS", {"COMPU-METHODS", {"COMPU-METHOD"_tag}}},
    {"/SYSTEM_SIGNALS", {"SYSTEM-SIGNALS", {"SYSTEM-SIGNAL"_tag, "SYSTEM-SIGNAL-GROUP"_tag}}},
    {nullptr, {"ECU-INSTANCES", {"ECU-INSTANCE"_tag}}},
    {nullptr, {"FLEXRAY-CLUSTERS", {"FLEXRAY-CLUSTER"_tag}}},
    {nullptr, {"CAN-CLUSTERS", {"CAN-CLUSTER"_tag}}},
};

const Content pdu_content{
    "SIGNAL-I-PDUS",
    {"SIGNAL-I-PDU"_tag, "MULTIPLEXED-I-PDU"_tag, "N-PDU"_tag, "NM-PDU"_tag},
    {"DCM-I-PDU"_tag, "USER-DEFINED-I-PDU"_tag},
};

const Content frame_content{"FRAMES", {"FRAME"_tag}};

/// Recursion is as deep as the document, which the parser bounds.
class PackageWalk {
public:
    explicit PackageWalk(const XmlReader& reader) : reader_(reader) {}

    // Empties the walk, so it comes last, once the packages have been read.
    std::vector<Entry> take_entries() { return std::move(entries_); }

    /// Packages of any name and content, whose elements get their real paths.
    void read_ar_packages(XmlNodeRef packages, const PhString& path, int nested_tag, const Content& content)
    {
        for (const XmlNodeRef package : packages) {
            if (!expect(package, "AR-PACKAGE"_tag, "AR-PACKAGES"))
                continue;
            const PhString package_path = path_below(path, short_name(package));
            // Nested packages go first, so their elements precede the package's own in the list.
            // From an empty root path, package A gives "/A" and B inside it "/A/B".
            read_ar_packages(package.find_child(nested_tag), package_path, nested_tag, content);
            read_elements(package.find_child("ELEMENTS"_tag), package_path, content);
        }
    }

    /// The fixed arrangement: a package's first element tells what it holds, and with that mostly its path.
    void read_top_level_packages(XmlNodeRef packages)
    {
        for (const XmlNodeRef package : packages) {
            if (!expect(package, "AR-PACKAGE"_tag, "toplevel"))
                continue;
            const PhString path = path_below("", short_name(package));
            read_top_level_elements(package.find_child("ELEMENTS"_tag), path);
            // Sub-packages are placed below the package's own name, even if its elements were just
            // given a fixed path.
            read_sub_packages(package.find_child("SUB-PACKAGES"_tag), path);
        }
    }

private:
    void read_top_level_elements(XmlNodeRef elements, const PhString& path)
    {
        const int first_tag = elements ? elements.first_child().tag() : 0;
        for (const PackageKind& kind : top_level_kinds) {
            if (contains(kind.content.read, first_tag)) {
                // The first element only selects the row. Each element is then checked against it,
                // so a signal in a package that starts with a UNIT is logged and left out.
                read_elements(elements, kind.fixed_path ? kind.fixed_path : path, kind.content);
                return;
            }
        }
        if (first_tag == "END-TO-END-PROTECTION-SET"_tag)
            reader_.log("INFO: Unhandled Tag: 'END-TO-END-PROTECTION-SET' in AR-PACKAGE - TODO ???\n");
        else if (first_tag != "CONSTANT-SPECIFICATION"_tag && first_tag != "SYSTEM"_tag)
            unhandled_tag(reader_, first_tag, "AR-PACKAGE");
    }

    void read_sub_packages(XmlNodeRef packages, const PhString& path)
    {
        for (const XmlNodeRef package : packages) {
            if (!expect(package, "AR-PACKAGE"_tag, "toplevel"))
                continue;
            const PhString name = short_name(package);
            const XmlNodeRef nested = package.find_child("SUB-PACKAGES"_tag);
            // Below I_SIGNALS the packages keep their real names in the path, because no fixed
            // name stands for them.
            if (name == "I_SIGNALS")
                read_isignal_packages(nested, path_below(path, name));
            else
                read_sub_packages(nested, path_below(path, name));
            // Passes the parent's path, since PDUS or FRAMES takes the place of this package's
            // name. A package "Messages" below "/Net" that starts with a FRAME yields entries at
            // "/Net/FRAMES".
            if (const XmlNodeRef elements = package.find_child("ELEMENTS"_tag))
                read_sub_package_elements(elements, path);
        }
    }

    void read_sub_package_elements(XmlNodeRef elements, const PhString& parent_path)
    {
        // The caller has made sure that ELEMENTS exists. As at the top level, the first element
        // speaks for the whole package, and a package that starts with an I-PDU-GROUP is dropped
        // silently.
        switch (const int first_tag = elements.first_child().tag()) {
        case "SIGNAL-I-PDU"_tag:
        case "DCM-I-PDU"_tag:
        case "MULTIPLEXED-I-PDU"_tag:
        case "N-PDU"_tag: read_elements(elements, path_below(parent_path, "PDUS"), pdu_content); break;
        case "FRAME"_tag: read_elements(elements, path_below(parent_path, "FRAMES"), frame_content); break;
        case "I-PDU-GROUP"_tag: break;
        default: unhandled_tag(reader_, first_tag, "SUB-PACKAGE");
        }
    }

    void read_isignal_packages(XmlNodeRef packages, const PhString& path)
    {
        constexpr const char* place = "SUB-PACKAGE (I-SIGNALS)";
        for (const XmlNodeRef package : packages) {
            if (!expect(package, "AR-PACKAGE"_tag, place))
                continue;
            const XmlNodeRef elements = package.find_child("ELEMENTS"_tag);
            // A package without elements is passed over silently. One that starts with anything
            // but an I-SIGNAL is logged once and skipped whole, while a stray element further on
            // costs only itself.
            if (!elements || !expect(elements.first_child(), "I-SIGNAL"_tag, place))
                continue;
            const PhString package_path = path_below(path, short_name(package));
            for (const XmlNodeRef element : elements) {
                if (expect(element, "I-SIGNAL"_tag, "I-SIGNAL"))
                    entries_.push_back({element, package_path});
            }
        }
    }

    void read_elements(XmlNodeRef elements, const PhString& path, const Content& content)
    {
        for (const XmlNodeRef element : elements) {
            if (contains(content.read, element.tag()))
                entries_.push_back({element, path});
            else if (!contains(content.skipped, element.tag()))
                reader_.invalid_element(content.name, element);
        }
    }

    bool expect(XmlNodeRef node, int tag, const char* place) const { return expect_tag(reader_, node, tag, place); }

    // Only a reference, so the reader must outlive the walk.
    const XmlReader& reader_;
    std::vector<Entry> entries_;
};

// Searches the whole tree below the node, in document order. It does not descend into a FRAME-REF,
// as the reference's text is all that is needed.
void collect_frame_references(XmlNodeRef node, std::vector<XmlNodeRef>& references)
{
    if (node.tag() == "FRAME-REF"_tag) {
        references.push_back(node);
        return;
    }
    for (const XmlNodeRef child : node)
        collect_frame_references(child, references);
}

/// False if the fixed paths would leave every triggering of the file without its frame.
bool has_fixed_arrangement(XmlNodeRef packages)
{
    std::vector<XmlNodeRef> references;
    collect_frame_references(packages, references);
    // A single reference such as "/Net/FRAMES/Msg" is enough, as it matches the paths that
    // `read_sub_package_elements` builds; "/Net/Frames/Msg" is not, because case counts. A file
    // without any frame reference is taken as fixed too.
    return references.empty() || std::ranges::any_of(references, [](XmlNodeRef reference) {
               return collect_text(reference).view().find("/FRAMES/") != std::string_view::npos;
           });
}

} // namespace

PhString short_name(XmlNodeRef node)
{
    return collect_text(node.find_child("SHORT-NAME"_tag));
}

PhString path_below(const PhString& path, std::string_view name)
{
    // Tests the parent's path before the name is added, so a result may exceed the limit by one
    // name, and the next level then throws. Without the limit, deep nesting with long names would
    // multiply in the copies that the entries keep.
    if (path.length() > longest_path)
        throw LimitExceeded("a reference path is too long");
    return path.str().append("/").append(name);
}

bool expect_tag(const XmlReader& reader, XmlNodeRef node, int tag, const char* place)
{
    if (node.tag() != tag)
        unhandled_tag(reader, node.tag(), place);
    return node.tag() == tag;
}

std::vector<Entry> walk_packages(const XmlReader& reader, XmlNodeRef packages, Layout layout)
{
    // The two free walks differ in the tag that nests packages, AR-PACKAGES in release 4 and
    // SUB-PACKAGES in release 3, and in the table of content.
    PackageWalk walk(reader);
    if (layout == Layout::v4)
        walk.read_ar_packages(packages, "", "AR-PACKAGES"_tag, v4_content);
    else if (has_fixed_arrangement(packages))
        walk.read_top_level_packages(packages);
    else
        walk.read_ar_packages(packages, "", "SUB-PACKAGES"_tag, v3_content);
    return walk.take_entries();
}

} // namespace autosar
