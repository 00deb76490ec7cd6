#pragma once

#include "ecudesc/model/element.h"

#include <vector>

/// The names of the languages in which elements have their texts.
class PhStringTable : public PhElementOf<PhKind::string_table> {
public:
    static constexpr int capacity = 20;

    int count() const { return int(entries_.size()); }

    /// The index of the text, or -1.
    int find(std::string_view text) const;

    /// The index of the text, which is added if it is new; a full table answers -1 for every text.
    int add(const PhString& text);

private:
    std::vector<PhString> entries_;
};
