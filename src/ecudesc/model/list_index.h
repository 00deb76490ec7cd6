#pragma once

#include "ecudesc/model/list.h"

#include <unordered_map>

/// Finds the elements of a list by one key, the name or the id. Private to the model.
class PhKeyIndex {
public:
    using Key = const PhString& (PhElement::*)() const;

    PhKeyIndex(const PhListNodes& nodes, Key key_of, bool last_wins);

    PhElement* find(std::string_view key) const;

    /// Each is called after the change.
    void added(PhElement& element);
    void removed(const PhElement& element) { forget(element, (element.*key_of_)()); }
    void key_changed(PhElement& element, std::string_view old_key);

private:
    struct Entry {
        PhElement* element;
        bool contested = false; ///< other elements of the list have had the same key
    };

    void rebuild();
    void enter(PhElement& element, bool replace);
    void forget(const PhElement& element, std::string_view key);

    const PhListNodes& nodes_;
    Key key_of_;
    bool last_wins_;
    std::unordered_map<std::string_view, Entry> entries_; ///< a key views the text of its entry's element
};

/// Both indexes of a list. Its elements know it by weak pointers, so that it can go without a search in each of them:
/// one element may stand in any number of lists. Private to the model.
class PhListIndex : public std::enable_shared_from_this<PhListIndex> {
public:
    static std::shared_ptr<PhListIndex> create(const PhListNodes& nodes, bool last_name_wins);

    void added(PhElement& element);
    void removed(PhElement& element);

    PhKeyIndex names;
    PhKeyIndex ids;

private:
    PhListIndex(const PhListNodes& nodes, bool last_name_wins);

    void subscribe(PhElement& element);
};
