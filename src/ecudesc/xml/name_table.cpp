/*
 * Numbers names through id_after, as xml_name_id does, so both agree; a repeated name keeps its
 * first id.
 */
#include "ecudesc/xml/name_table.h"

XmlNameTable::XmlNameTable(std::span<const XmlName> names)
{
    int id = 0;
    for (const XmlName& name : names) {
        id = name.id_after(id);
        ids_.try_emplace(name.text, id);
    }
}

int XmlNameTable::lookup(std::string_view name) const
{
    const auto found = ids_.find(name);
    return found == ids_.end() ? unknown : found->second;
}
