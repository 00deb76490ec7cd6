#pragma once

#include "ecudesc/model/element.h"

#include <vector>

/// One text in several languages, by language index.
class PhTextList {
public:
    /// Text 0 stands in for a language that has none. An index well past the last language gives an absent text.
    PhString text(int language) const;
    void set_text(PhString text, int language);

private:
    static constexpr std::size_t spare_languages = 5;

    std::vector<PhString> entries_;
    std::size_t capacity_ = spare_languages;
};

/// The names and texts of an element. Private to the model.
struct PhHeader {
    PhString id;
    PhString name;
    PhTextList descriptions;
    PhTextList long_names;
    PhRef<PhStringTable> languages;
    std::vector<std::weak_ptr<PhListIndex>> indexes; ///< those that must hear of a new name or id
};
