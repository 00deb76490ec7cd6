/*
 * Turns names into distinct identifiers of at most 32 characters, remembering each one handed out
 * so that a later clash gets a numbered suffix.
 */
#include "netdb/dbc/name_scope.h"

#include "base/ascii.h"
#include "netdb/dbc/keywords.h"
#include "netdb/text_scanner.h"

#include <algorithm>

namespace dbc {

std::string NameScope::identifier_for(const std::string& name)
{
    constexpr size_t max_length = 32;
    std::string stem = name;
    std::ranges::replace_if(stem, std::not_fn(is_identifier_character), '_');
    if (stem.empty() || starts_with_digit(stem) || is_keyword(stem))
        stem.insert(stem.begin(), '_');

    std::string identifier = stem.substr(0, max_length);
    while (!taken_.insert(identifier).second) {
        const std::string suffix = '_' + std::to_string(next_suffix_++);
        // Cuts the stem, not the suffix, to stay within the limit: "_0" leaves room for 30
        // characters.
        identifier = stem.substr(0, max_length - suffix.size()) + suffix;
    }
    return identifier;
}

} // namespace dbc
