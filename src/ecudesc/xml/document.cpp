/*
 * Answers questions about tree nodes, with a null handle giving null or empty results, and stores
 * the text of nodes. An element has one linked list, attributes first and children after them, and
 * the walks here depend on that order.
 */
#include "ecudesc/xml/document.h"

#include "ecudesc/model/text.h"
#include "ecudesc/xml/name_table.h"

int XmlNodeRef::tag() const
{
    if (!node_)
        return XmlNameTable::unknown;
    return is_element() ? node_->id : 0;
}

std::string_view XmlNodeRef::text() const
{
    return is_string() ? std::string_view(node_->text, node_->text_size) : std::string_view("");
}

XmlNodeRef XmlNodeRef::attribute(int id) const
{
    // The first node that is not an attribute ends the search, as only children follow.
    for (const XmlNode* node = node_ ? node_->first : nullptr; node && node->is_attribute; node = node->next) {
        if (node->id == id)
            return node;
    }
    return {};
}

XmlNodeRef XmlNodeRef::first_child() const
{
    return *begin();
}

XmlNodeRef XmlNodeRef::find_child(int tag) const
{
    for (const XmlNodeRef child : *this) {
        if (child.tag() == tag)
            return child;
    }
    return {};
}

XmlChildIterator XmlNodeRef::begin() const
{
    const XmlNode* node = node_ ? node_->first : nullptr;
    while (node && node->is_attribute)
        node = node->next;
    return XmlChildIterator(node);
}

XmlChildIterator XmlNodeRef::end() const
{
    return XmlChildIterator();
}

void XmlDocument::set_text(XmlNode& node, std::string_view part_of_source)
{
    // Valid UTF-8 is not copied but viewed in source_. Converted text lives in a deque because
    // appending to it does not move earlier strings, which nodes point into.
    const std::string_view text =
        ph_is_utf8(part_of_source) ? part_of_source : converted_texts_.emplace_back(PhString(part_of_source).view());
    node.text = text.data();
    node.text_size = uint32_t(text.size());
}
