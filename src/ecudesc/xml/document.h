#pragma once

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

/// An element, a run of text or the value of an attribute. Readers use it through `XmlNodeRef`.
struct XmlNode {
    const char* text = nullptr; ///< null for an element
    XmlNode* first = nullptr;   ///< an element's attributes, and then its children
    XmlNode* next = nullptr;
    uint32_t text_size = 0;
    int16_t id = 0; ///< of an element's or attribute's name
    bool is_attribute = false;
};

class XmlChildIterator;

/// A node of a document, or none. As cheap as a pointer, and valid as long as the document. Every question may be put
/// to a null handle, so a path can be followed without checks on the way. A range-for walks the children.
class XmlNodeRef {
public:
    XmlNodeRef(const XmlNode* node = nullptr) : node_(node) {}

    explicit operator bool() const { return node_ != nullptr; }
    bool is_element() const { return node_ && !node_->text; }
    bool is_string() const { return node_ && node_->text; }

    /// The id of an element's name; -1 for an unknown name and for a null handle, 0 for a text.
    int tag() const;

    /// The UTF-8 of a text or an attribute value, else empty. See `collect_text` for the text in an element.
    std::string_view text() const;

    XmlNodeRef attribute(int id) const;
    XmlNodeRef first_child() const;

    /// The first child with the tag. Further tags lead further down.
    XmlNodeRef find_child(int tag) const;
    XmlNodeRef find_child(int tag, auto... below) const { return find_child(tag).find_child(below...); }

    XmlChildIterator begin() const;
    XmlChildIterator end() const;

private:
    const XmlNode* node_;
};

class XmlChildIterator {
public:
    explicit XmlChildIterator(const XmlNode* child = nullptr) : child_(child) {}

    XmlNodeRef operator*() const { return child_; }
    XmlChildIterator& operator++() { return *this = XmlChildIterator(child_->next); }
    bool operator==(const XmlChildIterator&) const = default;

private:
    const XmlNode* child_;
};

/// Owns a file's characters and the tree that points into them.
class XmlDocument {
public:
    explicit XmlDocument(QByteArray source) : source_(std::move(source)) {}
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    /// An element without a name whose children are the top-level elements.
    XmlNodeRef root() const { return &root_; }

private:
    friend class XmlParser;

    XmlNode& new_node() { return nodes_.emplace_back(); }
    XmlNode& new_attribute(int id) { return nodes_.emplace_back(XmlNode{.id = int16_t(id), .is_attribute = true}); }
    void set_text(XmlNode& node, std::string_view part_of_source);

    QByteArray source_;
    XmlNode root_;
    std::deque<XmlNode> nodes_;
    std::deque<std::string> converted_texts_; ///< those that the file has in Latin-1
};
