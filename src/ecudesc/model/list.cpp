/*
 * Stores a list's elements and finds them by name or id. Storage is made on the first insertion,
 * and a list that grows past the scan limit gets a hash index, which insertions and removals then
 * keep up to date. Look-ups ask the index if there is one and scan the nodes otherwise.
 */
#include "ecudesc/model/list.h"

#include "ecudesc/model/list_index.h"

#include <algorithm>

namespace {

/// Up to this length a scan is as fast as a hash table.
constexpr std::size_t longest_unindexed_list = 24;

// Returns the first match in the direction of the iterators, so reverse iterators make the last
// duplicate win.
PhElement* scan(const auto& first, const auto& last, PhKeyIndex::Key key_of, std::string_view key)
{
    const auto found = std::find_if(first, last, [&](const PhElement* element) { return (element->*key_of)() == key; });
    return found == last ? nullptr : found->get();
}

} // namespace

struct PhListBase::Content {
    PhListNodes nodes;
    // Element headers hold only weak pointers to an index, so dropping it here ends their notices
    // of new keys.
    std::shared_ptr<PhListIndex> index;
    bool last_name_wins = false;
};

// These are defined here because destroying or moving the content needs its complete type.
PhListBase::PhListBase() = default;
PhListBase::PhListBase(PhListBase&&) noexcept = default;
PhListBase& PhListBase::operator=(PhListBase&&) noexcept = default;
PhListBase::~PhListBase() = default;

void PhListBase::create()
{
    if (!content_)
        content_ = std::make_unique<Content>();
}

void PhListBase::clear()
{
    // Fresh content also drops the index and the preference for the last name.
    if (content_)
        content_ = std::make_unique<Content>();
}

void PhListBase::build_name_index()
{
    create();
    // The preference holds for short lists too, where it sets the direction of the scan.
    content_->last_name_wins = true;
    rebuild_index();
}

void PhListBase::rebuild_index()
{
    content_->index.reset();
    if (content_->nodes.size() > longest_unindexed_list)
        content_->index = PhListIndex::create(content_->nodes, content_->last_name_wins);
}

const PhListNodes& PhListBase::nodes() const
{
    // Callers get a reference, so a list without content needs a lasting empty one to show.
    static const PhListNodes none;
    return content_ ? content_->nodes : none;
}

void PhListBase::insert(PhElement* element, bool at_end)
{
    if (!element)
        return;
    create();
    PhListNodes& nodes = content_->nodes;
    nodes.emplace(at_end ? nodes.end() : nodes.begin(), element);
    // Without an index, each insertion checks the length again: the 25th element is the first to
    // trigger building one.
    if (content_->index)
        content_->index->added(*element);
    else
        rebuild_index();
}

PhListNodes::const_iterator PhListBase::erase_node(PhListNodes::const_iterator node)
{
    // This reference keeps the element alive until the index has let go of it, even if the list
    // was its last holder.
    const PhRef<PhElement> element = *node;
    const auto next = content_->nodes.erase(node);
    if (content_->index)
        content_->index->removed(*element);
    return next;
}

PhElement* PhListBase::element_named(std::string_view name) const
{
    // An empty key finds nothing, even if the list has unnamed elements.
    if (!content_ || name.empty())
        return nullptr;
    if (content_->index)
        return content_->index->names.find(name);
    if (content_->last_name_wins)
        return scan(nodes().rbegin(), nodes().rend(), &PhElement::name, name);
    return scan(nodes().begin(), nodes().end(), &PhElement::name, name);
}

PhElement* PhListBase::element_with_id(std::string_view id) const
{
    if (!content_ || id.empty())
        return nullptr;
    if (content_->index)
        return content_->index->ids.find(id);
    // Ids are scanned from the front, whichever duplicate name wins.
    return scan(nodes().begin(), nodes().end(), &PhElement::id, id);
}
