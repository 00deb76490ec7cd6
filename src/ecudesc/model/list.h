#pragma once

#include "ecudesc/model/element.h"

#include <iterator>
#include <list>

using PhListNodes = std::list<PhRef<PhElement>>;

/// What `PhList` does whatever the class of its elements.
class PhListBase {
public:
    PhListBase();
    PhListBase(PhListBase&&) noexcept;
    PhListBase& operator=(PhListBase&&) noexcept;
    ~PhListBase();

    /// A list is absent until `create` or the first insertion. An absent list reads as an empty one.
    bool exists() const { return content_ != nullptr; }
    void create();

    int count() const { return int(nodes().size()); }
    bool empty() const { return nodes().empty(); }
    void clear();

    /// From now on `find` answers the last of several elements of one name, and not the first.
    void build_name_index();

protected:
    const PhListNodes& nodes() const;
    void insert(PhElement* element, bool at_end);
    PhListNodes::const_iterator erase_node(PhListNodes::const_iterator node);
    PhElement* element_named(std::string_view name) const;
    PhElement* element_with_id(std::string_view id) const;

private:
    struct Content;

    void rebuild_index();

    std::unique_ptr<Content> content_;
};

/// Walks a list and yields plain pointers. It stays valid until its own element is removed.
template <class Element>
class PhListIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using difference_type = std::ptrdiff_t;
    using value_type = Element*;
    using reference = Element*;
    using pointer = void;

    PhListIterator() = default;
    explicit PhListIterator(PhListNodes::const_iterator node) : node_(node) {}

    Element* operator*() const { return static_cast<Element*>(node_->get()); }
    PhListIterator& operator++() { return *this = PhListIterator(std::next(node_)); }
    PhListIterator& operator--() { return *this = PhListIterator(std::prev(node_)); }
    PhListIterator operator++(int) { return PhListIterator(node_++); }
    PhListIterator operator--(int) { return PhListIterator(node_--); }
    bool operator==(const PhListIterator&) const = default;

    PhListNodes::const_iterator node() const { return node_; }

private:
    PhListNodes::const_iterator node_;
};

/// Counted references to elements, in order. Insertions and look-ups take constant time: a long list keeps a hash
/// index, which follows later changes of names and ids. Look-ups change and allocate nothing.
template <class Element>
class PhList : public PhListBase {
public:
    using Iterator = PhListIterator<Element>;

    Iterator begin() const { return Iterator(nodes().begin()); }
    Iterator end() const { return Iterator(nodes().end()); }

    /// Both ignore null.
    void append(Element* element) { insert(element, true); }
    void prepend(Element* element) { insert(element, false); }

    /// Appends a new element and returns it.
    Element& append_new()
    {
        append(ph_new<Element>());
        return *last_element();
    }

    /// Answers the position after the removed element.
    Iterator erase(Iterator position) { return Iterator(erase_node(position.node())); }

    void remove(const Element* element)
    {
        for (auto position = begin(); position != end(); ++position) {
            if (*position == element) {
                erase(position);
                return;
            }
        }
    }

    /// The first element with that short name or id, or null. An empty key finds nothing.
    Element* find(std::string_view name) const { return static_cast<Element*>(element_named(name)); }
    Element* find_by_id(std::string_view id) const { return static_cast<Element*>(element_with_id(id)); }

    /// Null where there is no such element. `at` walks from the head.
    Element* first_element() const { return empty() ? nullptr : *begin(); }
    Element* last_element() const { return empty() ? nullptr : *--end(); }
    Element* at(int index) const { return index < 0 || index >= count() ? nullptr : *std::next(begin(), index); }
};
